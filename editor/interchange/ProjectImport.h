// The import and append commands: a new song from an SMF or VSQ file, another file's notes appended.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class SongModel;
class WindowHost;

namespace ProjectImport {

// The track list dialog over the main window, opened on row (counted from 0: the first track that
// holds a note, else the first): the chosen entry counted from 1, 0 with none chosen, -1 when cancelled.
using TrackChooser = std::function<qint16(const QStringList& tracks, int row)>;

// A new song from a ".smf", ".mid" or ".vsq" file, named after the file and marked modified, at the
// tempo its first element is sung at. The file is read before resetProject (the main window's project
// reset) runs, so a cancelled track choice, a file that cannot be read or a track without a note
// ("選択したトラックにはノートがありません。") leaves the open project as it was. Any other extension
// shows "ファイル形式が正しくありません。" and leaves the project as it was too.
void ImportSequence(SongModel& song, WindowHost& host, const QString& path, const TrackChooser& chooseTrack,
                    const std::function<void()>& resetProject);

// Appends the notes of a song script (".vos"), an SMF (".mid", ".smf"), an old project (".wsq") or a
// render batch (anything else) as one undo step and selects them. A file that adds nothing leaves the
// project unmodified and is reported, unless its reader has already said why or the user cancelled.
void AppendFile(SongModel& song, WindowHost& host, const QString& path, const TrackChooser& chooseTrack);

// The notes of a song script after the last note; its settings are not taken, but the first new element
// carries the tempo the script is sung at (120 where it names none) unless it has its own, so the notes
// come at the script's times whatever tempo the song ends at. A RuntimeError leaves
// the song as it was and is passed on, the format error among them when the song would then be longer
// than the piano roll can show.
void AppendSongScript(SongModel& song, const QString& path);

// One track of an SMF after the last note (of an old ".wsq" project its note track, without asking).
// The song's tempo and notes stay; the new elements carry the tempo they are sung at, so they come at
// the file's times. A file that cannot be read shows "ファイル形式が正しくありません。".
void LoadSmfTrack(SongModel& song, WindowHost& host, const QString& path, const QString& extension,
                  const TrackChooser& chooseTrack);

}  // namespace ProjectImport
