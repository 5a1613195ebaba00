// Qt's own Japanese texts (file dialogs, standard buttons), so the whole interface speaks one language.
#include "QtCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace QtCatalogue {

QTranslator* InstallJapanese(QObject* owner) {
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the widgets' texts; "qt" is the meta catalogue some installs ship instead.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ja"), folder) &&
        !translator->load(QStringLiteral("qt_ja"), folder)) {
        return nullptr;
    }
    translator->setParent(owner);
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

}  // namespace QtCatalogue
