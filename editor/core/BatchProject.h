// A render batch read back as a project: its project fields and the notes its lines carry.
#pragma once

#include <QString>

class SongModel;
class WindowHost;

namespace BatchProject {

// Reads the batch into the freshly reset project: header fields, tempo, voice bank index and notes
// from index 0 on. A RuntimeError (an unreadable file, a millisecond length before any tempo) puts
// the song's notes back as they were and is passed on; the caller redraws and sets the state.
void OpenBatchProject(SongModel& song, WindowHost& host, const QString& path);

// Appends the batch's notes after the last note with the current voice bank index and the prefix map
// of the current voice folder. A RuntimeError is reported (unless DebugMode) and leaves the song as
// it was; false then.
bool AppendBatchProject(SongModel& song, WindowHost& host, const QString& path);

}  // namespace BatchProject
