// The picture the FormIcon setting names, for the main window's icon and the About box.
#include "FormIconPicture.h"

#include <QImageReader>

#include "AppPaths.h"
#include "Fs.h"
#include "GlobalSettings.h"

namespace FormIconPicture {

QImage Read() {
    const QString name = GlobalSettings::App().FormIcon;
    if (name.isEmpty()) return {};
    QString path;
    if (Fs::IsFile(name)) {
        path = name;
    } else if (Fs::IsFile(AppPaths::ProgramFolder() + u'/' + name)) {
        path = AppPaths::ProgramFolder() + u'/' + name;
    } else {
        return {};
    }
    return QImageReader(Fs::Native(path)).read();
}

}  // namespace FormIconPicture
