// Child processes and their waits, the temporary-file hand-over, short paths and media commands.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Module1 {

// 1: the user stopped waiting for the render batch. Cleared by WaitProcess, set by the running window.
inline qint16 ProcessWaitCancel = 0;
// Non-zero ends RunOnTempFile's wait. The plug-in running window clears and sets it.
inline qint16 PluginWaitCancel = 0;

// Waits for the process, dispatching events, until it ends or ProcessWaitCancel becomes 1 (the process
// then runs on). The wait wakes when the process ends; only where the kernel cannot signal that is the
// process looked at every slice ms. False at once when no such process exists.
bool WaitProcess(qint32 processId, qint32 slice);

// Dispatches events, sleeping while there are none, until done() or ProcessWaitCancel becomes 1. What
// makes done() true must also wake the wait with an event (a socket notifier, a timer). Without an
// application object there are no events: done() is then looked at every 5 ms.
void DispatchUntil(const std::function<bool()>& done);

// Starts the command line (a ".bat" runs in the command interpreter) and waits for its end without
// dispatching events. A program that cannot be started raises its RuntimeError. The window style
// (1 normal, 2 minimised) means nothing to the console programs it starts here.
void ShellAndWait(const QString& commandLine, qint32 windowStyle);
// The same for a program and its arguments as they are, with folder as the child's current folder
// (empty keeps ours): nothing in an argument can split it or start anything else. Returns the program's
// exit code (128 + the signal that ended it; -1 when it cannot be told).
// Both give the program the null device as its standard input, output and error: the render's and the
// voice-bank tools' programs show nothing, and no terminal the editor was started from may stop them.
int ShellAndWait(const QStringList& argv, const QString& folder);

// The most of a plug-in's answer that is read back.
inline constexpr qint64 kMaxAnswerBytes = 256LL << 20;

// Writes text to a new temporary file in the work folder, runs program on it in folder (program gets
// quoted in the caller's variable unless it starts with a double quote), waits while dispatching
// events until it ends or PluginWaitCancel is set, then reads the file back (every line followed by
// CR LF) and deletes it. Returns what was read, or "" when it equals text as written (in CP932,
// where a character it has not is "?"). A program that cannot be
// started raises its RuntimeError (the temporary file is deleted first), as do file errors. A program
// ended by a signal raises RuntimeError 5; what is at the path is read only when it is a regular file,
// not a link, of at most kMaxAnswerBytes (else RuntimeError 75).
QString RunOnTempFile(QString& program, const QString& text, const QString& folder);

// Plays a WAV file once in the background, replacing a sound still playing.
void PlaySoundAsync(const QString& file);

// The media alias of a path: its file name without the part from the last ".".
QString MciAlias(const QString& path);
// Media commands on the alias of path; their failures are ignored. An alias holds one file: opening
// a file whose alias another file holds closes that one first, and play, pause, close and status of
// a path whose alias holds another file leave that file alone.
void MciOpen(const QString& path);
void MciClose(const QString& path);
void MciPlay(const QString& path);
void MciPause(const QString& path);
// "playing", "paused", "stopped", ..., or "NG:" and the media layer's error text.
QString MciStatusMode(const QString& path);

// The path itself when it exists (Linux has no short names), else "".
QString GetShortPath(const QString& path);

}  // namespace Module1
