// Whether files of a voice bank exist, each folder listed once, so thousands of samples are looked
// at without listing the folder again for every name that is missing.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class FolderFiles {
public:
    // Whether path names a file; letters compare without case, as the file system's own
    // look-ups do. A folder's listing is taken the first time one of its names is asked for.
    bool Contains(const QString& path);

private:
    QHash<QString, QSet<QString>> folders_;
};
