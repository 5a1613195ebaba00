// The per-instance work folder: private to the user, never a folder someone else planted.
#pragma once

#include <QString>

namespace WorkFolder {

// Makes path a folder of mode 0700 and returns it. A folder left behind by this user is used again
// (it may hold a crash-recovery file). When the name is taken by anything else (another user's
// folder, a link, a file), a fresh private folder path + "-XXXXXX" is made and returned instead.
// When nothing can be made, path is returned unchanged: callers find out on their first write.
QString MakePrivate(const QString& path);

// True when path is a folder (not a link) owned by this user that no one else can enter.
bool IsPrivate(const QString& path);

// Removes the private folder path with everything in it, also folders a program left there read-only
// and files written while it is being removed; links are removed, never followed. A folder that is
// not private is left alone. True when path is gone afterwards.
bool RemoveWhole(const QString& path);

}  // namespace WorkFolder
