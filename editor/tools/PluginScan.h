// The plug-ins under the program folder's "plugins": their plugin.txt, the process-wide list, the lookup.
#pragma once

#include <QString>
#include <QStringList>

namespace PluginScan {

// One entry per plug-in: name, execute command, type, setup and folder joined by TAB; the last element
// is the empty one the split leaves after the final line end.
inline QStringList PluginList;

// The program folder's "plugins" folder.
QString PluginsFolder();

// Rebuilds PluginList from the plug-in folders in name order; its upper bound: -1 for none, else the
// number of plug-ins.
qint32 ScanPlugins();

// Appends the entry of one plug-in folder and CR LF to text, or nothing when it holds no program.
void ReadPluginTxt(const QString& folder, QString& text);

// Whether a file of the folder can be a plug-in's program: a name ending ".exe", or an executable
// file that starts as a program does (an ELF image or "#!"); never plugin.txt or a dot-file.
bool IsPluginProgram(const QString& folder, const QString& name);

// The fields of the first entry of that name (compared exactly); empty when there is none.
QStringList FindPlugin(const QString& name);

// Runs the named plug-in on the text as Module1::RunOnTempFile does; "" when no plug-in has that name.
QString RunPluginByName(const QString& name, const QString& text);

}  // namespace PluginScan
