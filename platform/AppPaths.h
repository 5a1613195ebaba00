// Where the editor's own files live: the program folder, its writable stand-in, home and temp.
#pragma once

#include <QString>

namespace AppPaths {

QString ProgramFolder();   // folder of the running executable
QString WritableFolder();  // ProgramFolder(), or ~/.config/voko (created) when that is not writable
QString ReadPath(const QString& name);   // WritableFolder()/name when it exists, else ProgramFolder()/name
QString WritePath(const QString& name);  // WritableFolder()/name
QString HomeFolder();                    // HOME
QString TempRoot();                      // TEMP, else $XDG_CACHE_HOME, else ~/.cache
void SetProgramFolderForTests(const QString& folder);  // empty restores the executable's folder

}  // namespace AppPaths
