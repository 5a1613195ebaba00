// Running a render: the render batch run and waited for, the render of the song and of a selection.
#pragma once

#include <QString>

class RenderControls;
class SongModel;
class ToolConsent;
class WindowHost;

namespace RenderRun {

// Folder of a batch or project path: the text before its last "\" or "/", without it.
QString FolderOf(const QString& path);
// path as found from folder: kept when absolute ("/", "\" or a drive), else folder, "\", path.
QString InFolder(const QString& folder, const QString& path);

// Deletes output's ".whd" and ".dat" parts, so that a render never appends to what an earlier,
// failed render left.
void DeletePartFiles(const QString& output);

// Runs the batch with the batch interpreter in the batch's folder and waits, dispatching events,
// with the window disabled and the running window shown; once the user stops waiting the window is
// usable again but the render commands stay disabled until the batch has ended. True when output
// (taken from the batch's folder unless absolute) exists afterwards. Errors are trapped (unless
// DebugMode) and give false; the commands and the window are enabled again on every way out.
bool RunBatchAndWait(WindowHost& host, RenderControls& controls, const QString& batch, const QString& output);

}  // namespace RenderRun
