// Qt's own Japanese texts (file dialogs, standard buttons), so the whole interface speaks one language.
#pragma once

class QObject;
class QTranslator;

namespace QtCatalogue {

// Installs Qt's Japanese catalogue whatever the locale; the translator lives as long as owner.
// nullptr (and nothing installed) when the catalogue is not present.
QTranslator* InstallJapanese(QObject* owner);

}  // namespace QtCatalogue
