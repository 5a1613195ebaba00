// A render batch read back as a project: its project fields and the notes its lines carry.
#pragma once

#include <QString>

#include "PitchCodec.h"

class SongModel;
class WindowHost;

namespace BatchProject {

// Reads the batch into the freshly reset project: header fields, tempo, voice bank index and notes
// from index 0 on. A RuntimeError (an unreadable file, a millisecond length before any tempo) puts
// the song's notes back as they were and is passed on; the caller redraws and sets the state. A batch
// that cannot become a song raises the format error: a tempo the song would not keep (it would be
// lost between saving and opening), a note longer than a song script holds, or a song longer than
// the piano roll can show. The decoded pitch lists share pointBudget points (a test may make it small);
// once it is spent, a list keeps its first point.
void OpenBatchProject(SongModel& song, WindowHost& host, const QString& path,
                      qint32 pointBudget = PitchCodec::kMaxFilePitchPoints);

// Reads the batch as OpenBatchProject would, into a song of its own, so that the open project stays
// until the batch is known to become a song: raises what opening it would raise, the format error
// among them. Neither the tempo box nor the voice bank index changes.
void CheckBatchProject(WindowHost& host, const QString& path);

// Appends the batch's notes after the last note with the current voice bank index and the prefix map
// of the current voice folder. A RuntimeError is reported (unless DebugMode) and leaves the song as
// it was; false then. A batch that cannot become part of the song (see OpenBatchProject) shows the
// format message instead.
bool AppendBatchProject(SongModel& song, WindowHost& host, const QString& path);

}  // namespace BatchProject
