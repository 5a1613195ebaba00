// Whether files of a voice bank exist, each folder listed once.
#include "FolderFiles.h"

#include "Fs.h"

bool FolderFiles::Contains(const QString& path) {
    const QString folder = Fs::FolderOf(path);
    auto it = folders_.find(folder);
    if (it == folders_.end()) {
        QSet<QString> names;
        for (const QString& name : Fs::List(folder, QStringLiteral("*"))) names.insert(name.toCaseFolded());
        it = folders_.insert(folder, names);
    }
    return it->contains(Fs::FileName(path).toCaseFolded());
}
