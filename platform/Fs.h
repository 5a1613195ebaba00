// The editor's only way to the file system: Windows-style paths mapped onto Linux.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace Fs {

// "\" becomes "/"; a component that does not exist as written is looked up ignoring letter case
// (a UTF-8 name before one stored in CP932 bytes, then the first match in sorted order). Components that
// exist in no case stay as written.
QString Native(const QString& path);

bool Exists(const QString& path);
bool IsFile(const QString& path);
bool IsDir(const QString& path);

// Names only (no folder), matching pattern ("*" and "?", any letter case; "*.*" is everything),
// files or, with dirs, folders without "." and "..". Sorted ignoring case.
QStringList List(const QString& folder, const QString& pattern, bool dirs = false);
// Whether a name matches such a pattern, as List matches it.
bool Matches(const QString& name, const QString& pattern);

bool Remove(const QString& path);                     // a file
bool RemoveDir(const QString& path);                  // an empty folder
bool MakeDir(const QString& path);                    // with missing parents; true when it exists afterwards
bool Copy(const QString& from, const QString& to);    // overwrites to
bool Rename(const QString& from, const QString& to);  // fails when to exists (a case-only rename is fine)

QByteArray ReadAll(const QString& path);  // RuntimeError 53 when missing, 75 when unreadable
// The bytes of a file someone else may have replaced: only a regular file, not through a link, without
// waiting on a FIFO or a device, and at most maxBytes of it. RuntimeError 53 when missing, 75 (the
// reason in the description) when it is anything else, unreadable or larger.
QByteArray ReadRegularFile(const QString& path, qint64 maxBytes);

// The editor's one writer. The bytes go to an unnamed file in the target's folder that then replaces
// the target in one rename: the target's name exists at every instant, and a failed or killed write
// leaves the old file whole and no temporary file behind (a name left by a kill between the last two
// steps is removed by the next write to that folder). A symbolic link is written through to the file
// it names and stays a link; a file without write permission is refused, as is a folder; a device is
// written in place. With a backup name, an existing target is kept under it (an older file of that name
// replaced) before the new bytes take the target's name.
// RuntimeError 76 when the folder is missing, 75 when the file or folder may not be written, 57 when the
// bytes cannot be stored (a full disk).
void WriteAllAtomic(const QString& path, const QByteArray& bytes, const QString& backup = {});
// The same writer.
inline void WriteAll(const QString& path, const QByteArray& bytes) { WriteAllAtomic(path, bytes); }

// The steps of a write, for tests: the hook sees each step before it runs and returns 0 to let it run
// or an errno that the step then fails with (a full disk, a read-only folder). An empty hook removes it.
enum class WriteStep { Create, Write, Sync, Link, Backup, Replace };
void SetWriteFaultHook(std::function<int(WriteStep)> hook);

// Creates folder/prefixXXXXXX exclusively (mode 0600) and returns its path; RuntimeError 75 on failure.
QString MakeTempFile(const QString& folder, const QString& prefix);

qint64 Size(const QString& path);         // -1 when missing
QDateTime Modified(const QString& path);  // invalid when missing

// Split on "\" or "/", keeping the path's own separators: FolderOf("a\b\c.wav") is "a\b".
QString FileName(const QString& path);
QString FolderOf(const QString& path);

}  // namespace Fs
