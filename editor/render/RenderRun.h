// Running a render: the render batch run and waited for, the render of the song and of a selection.
#pragma once

#include <QString>

class PreRender;
class RenderControls;
class RenderLock;
class SongModel;
class ToolConsent;
class WindowHost;

namespace RenderRun {

// path as found from folder: kept when absolute (a root, a drive or a share), else folder, "\", path.
QString InFolder(const QString& folder, const QString& path);

// Deletes output's ".whd" and ".dat" parts, so that a render never appends to what an earlier,
// failed render left.
void DeletePartFiles(const QString& output);

// Deletes the parts and the output of an earlier render before a new one starts; false when the
// output is still there (a read-only folder), as a render must then fail instead of leaving the old
// file to pass for the new one.
bool DeleteOldOutput(const QString& output);

// Runs the batch with the batch interpreter in the batch's folder and waits, dispatching events,
// with the window disabled and the running window shown; once the user stops waiting the window is
// usable again but the render commands stay disabled until the batch has ended. True when the batch
// exited 0 and output (taken from the batch's folder unless absolute) exists afterwards; after a
// failure nothing is left at output. The batch leads a process group: once it has ended, any tool it left
// running is killed before the output is looked at. The render holds the locks of output and the batch (held,
// or taken here: a second render is refused with a message) and so does the batch process, also when it
// outlives the editor. Nothing runs when the older output
// cannot be deleted. Errors are trapped (unless DebugMode) and give false; the commands and the
// window are enabled again on every way out. ahead, when given, is started once the older output is gone
// and waited for in the same way before the batch starts.
bool RunBatchAndWait(WindowHost& host, RenderControls& controls, const QString& batch, const QString& output,
                     const RenderLock* held = nullptr, PreRender* ahead = nullptr);

// Deletes what the render batches still being waited for have made so far: the output's parts, the output,
// and the cached notes written since each began (a failed note may be among them). For a shut-down that
// has ended the batches and their tools and will not come back to the waits.
void DropUnfinished();

enum class Outcome { Done, Failed, Declined };

// The message of a render refused before anything was touched: "レンダリングできません: " and why.
QString CannotRender(const QString& why);

// Saves a project not kept as a song script: writes the render batch of path (see
// RenderBatch::WriteProjectBatch) and leaves its path in path. While a render of that batch or of its
// output runs, here or in another editor, nothing is written: false after saying so. Errors pass to
// the caller.
bool SaveProjectBatch(SongModel& song, WindowHost& host, QString& path);

// The whole song into OutFile, from the project at ProjectPath (the song in memory is rendered): with
// NonBatchMode directly, else through the project's render batch (a render-batch project keeps an
// output in its own folder relative to it); an OutFile whose name does not end in ".wav" (in any letter
// case) gets it either way. Declined when the user does not let the project's own tools run, or when another
// render of the same output is running (after saying so); nothing has run then. Cached renders cut short are
// made again; with the cache on, the notes not cached are made first, many at once, with the arguments the
// batch or the direct renderer would give them. Errors pass to the caller.
Outcome RenderSong(SongModel& song, WindowHost& host, RenderControls& controls, ToolConsent& consent);

// Notes first..last into "temp.wav" in the work folder through "temp.bat" there (or directly), with
// the failure messages of a selection render. Errors are trapped (unless DebugMode) under the title
// "予期せぬエラー(1)". True when the file was made.
bool RenderSelection(SongModel& song, WindowHost& host, RenderControls& controls, ToolConsent& consent,
                     qint32 first, qint32 last);

}  // namespace RenderRun
