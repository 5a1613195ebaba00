// The import and append commands: a new song from an SMF or VSQ file, another file's notes appended.
#include "ProjectImport.h"

#include <algorithm>

#include "BatchProject.h"
#include "Fs.h"
#include "MsgBoxStyle.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "SmfImport.h"
#include "SongLength.h"
#include "SongModel.h"
#include "SongScript.h"
#include "SongTempo.h"
#include "VSQ.h"
#include "WindowHost.h"

namespace ProjectImport {
namespace {

const QString kBadFormat = QStringLiteral("ファイル形式が正しくありません。");
const QString kNothingAdded = QStringLiteral("追加できるノートがありませんでした。");
const QString kNoNotesInTrack = QStringLiteral("選択したトラックにはノートがありません。");

// The tempo a file is played at before its first tempo event, as a player has it.
constexpr float kFileStartTempo = 120.0f;

// How a reader ended: with notes read (possibly none), cancelled by the user, or with the format
// message already shown.
enum class Outcome { Read, Cancelled, Refused };

Outcome Refuse(WindowHost& host) {
    host.MsgBox(kBadFormat, MsgBoxStyle::OkOnly, {});
    return Outcome::Refused;
}

// Reads the chosen track into target from its NoteCount on; tempo is the file's before its first
// tempo event and becomes the tempo the first new element is sung at. target is left alone unless
// the read succeeds.
Outcome ReadSmfTrack(WindowHost& host, const QString& path, const QString& extension,
                     const TrackChooser& chooseTrack, SongState& target, float& tempo) {
    QStringList tracks;
    int noteRow = 0;
    try {
        tracks = SmfImport::ListSmfTracks(path, &noteRow);
    } catch (const RuntimeError& e) {
        if (!SongLength::IsFormatError(e)) throw;
        return Refuse(host);
    }
    if (tracks.isEmpty()) return Refuse(host);
    const qint16 track = extension == u".wsq" ? 2 : chooseTrack(tracks, noteRow);
    if (track <= 0) return Outcome::Cancelled;
    SongState read = target;
    float readTempo = tempo;
    try {
        if (SmfImport::ReadSmfSong(path, track, read.NoteCount, readTempo, read.Lengs, read.Words, read.Notes,
                                   read.Datas) < 0) {
            return Refuse(host);
        }
    } catch (const RuntimeError& e) {
        if (!SongLength::IsFormatError(e)) throw;
        return Refuse(host);
    }
    target = std::move(read);
    tempo = readTempo;
    return Outcome::Read;
}

// Reads a VSQ file's voice track into target from element 0 (one or two tracks: track 2, more: the
// chosen one); tempo becomes the file's. target is left alone unless the read succeeds.
Outcome ReadVsqTrack(WindowHost& host, const QString& path, const TrackChooser& chooseTrack,
                     SongState& target, float& tempo) {
    try {
        int noteRow = 0;
        const QStringList tracks = SmfImport::ListSmfTracks(path, &noteRow);
        if (tracks.isEmpty()) return Refuse(host);
        // A VSQ's voices keep their notes as text, not note-ons; the first voice is row 2, and the reader
        // takes the conductor's row for it too.
        qint16 track = tracks.size() <= 2 ? 2 : chooseTrack(tracks, std::max(noteRow, 1));
        if (track <= 0) return Outcome::Cancelled;
        SongState read{{0}, {0}, {}, {QString()}, 0};
        float readTempo = tempo;
        const qint32 n =
            VSQ::ReadVsqSong(path, readTempo, read.Lengs, read.Words, read.Notes, read.Datas, track);
        if (n < 0) return Refuse(host);
        read.NoteCount = n;
        target = std::move(read);
        tempo = readTempo;
        return Outcome::Read;
    } catch (const RuntimeError& e) {
        if (!SongLength::IsFormatError(e)) throw;
        return Refuse(host);
    }
}

void ShowSongTempo(SongModel& song, WindowHost& host, float tempo) {
    song.Tempo = tempo;
    host.ShowTempo(tempo);
}

// The song keeps its tempo and its notes: the new elements carry the tempo they are sung at, the first
// of them always, so they come at the file's times after the song's end.
Outcome LoadSmf(SongModel& song, WindowHost& host, const QString& path, const QString& extension,
                const TrackChooser& chooseTrack) {
    SongState state = song.Snapshot();
    float tempo = kFileStartTempo;
    const Outcome outcome = ReadSmfTrack(host, path, extension, chooseTrack, state, tempo);
    if (outcome == Outcome::Read) song.Restore(state);
    return outcome;
}

// The text from the last "." on, lower-cased; "" without one.
QString ExtensionOf(const QString& text) {
    const qsizetype dot = text.lastIndexOf(u'.');
    return dot < 0 ? QString() : text.mid(dot).toLower();
}

}  // namespace

void ImportSequence(SongModel& song, WindowHost& host, const QString& path, const TrackChooser& chooseTrack,
                    const std::function<void()>& resetProject) {
    QString name = Fs::FileName(path);
    const QString extension = ExtensionOf(name);
    name.chop(extension.size());

    // The new song is read into a song of its own first, at the tempo a reset project has.
    SongState imported{{0}, {0}, {}, {QString()}, 0};
    float tempo = kFileStartTempo;
    Outcome outcome = Outcome::Read;
    if (extension == u".smf" || extension == u".mid") {
        outcome = ReadSmfTrack(host, path, extension, chooseTrack, imported, tempo);
    } else if (extension == u".vsq") {
        outcome = ReadVsqTrack(host, path, chooseTrack, imported, tempo);
    } else {
        // A name typed with another extension ("x.midi"): nothing to read it with, and the song stays.
        outcome = Refuse(host);
    }
    if (outcome != Outcome::Read) return;
    // A track of rests alone (a voice holding only its singer) is no song either.
    const bool holdsANote = std::any_of(imported.Words.cbegin(), imported.Words.cbegin() + imported.NoteCount,
                                        [](const QString& word) { return !NoteMan::IsRest(word); });
    if (!holdsANote) {
        host.MsgBox(kNoNotesInTrack, MsgBoxStyle::OkOnly, {});
        return;
    }

    resetProject();
    if (!song.VoiceDir.isEmpty()) {
        OtoSettings::LoadOtoIni(song.VoiceDir);
        OtoSettings::LoadPrefixMap(song.VoiceDir);
    }
    ShowSongTempo(song, host, tempo);
    song.Restore(imported);
    song.ProjectName = song.OutFile = name;
    song.RedrawAll();
    song.SetModified(true);
}

void AppendFile(SongModel& song, WindowHost& host, const QString& path, const TrackChooser& chooseTrack) {
    const QString extension = ExtensionOf(path);
    const qint32 first = song.NoteCount;
    Outcome outcome = Outcome::Read;
    if (extension == u".vos") {
        try {
            AppendSongScript(song, path);
        } catch (const RuntimeError& e) {
            if (!SongLength::IsFormatError(e)) throw;
            outcome = Refuse(host);
        }
    } else if (extension == u".mid" || extension == u".wsq" || extension == u".smf") {
        outcome = LoadSmf(song, host, path, extension, chooseTrack);
    } else if (!BatchProject::AppendBatchProject(song, host, path)) {
        outcome = Outcome::Refused;
    }

    const qint32 last = song.NoteCount - 1;
    if (last >= first) {
        QString redo;
        for (qint32 i = first; i <= last; ++i)
            redo += QStringLiteral("\r\n") + song.NoteHistoryLine(QStringLiteral("INS"), i);
        song.PushHistory(QStringLiteral("DEL\t%1\t%2").arg(first).arg(last), redo,
                         QStringLiteral("追加で読込"));
        song.SelStart = first;
        song.SelEnd = last;
    }
    song.RedrawAll();
    if (last >= first) {
        song.SetModified(true);
    } else if (outcome == Outcome::Read) {
        host.MsgBox(kNothingAdded, MsgBoxStyle::OkOnly, {});
    }
}

void AppendSongScript(SongModel& song, const QString& path) {
    QString projectName, voiceDir, outFile, cacheDir, tool1, tool2, flags;
    // The tempo the script is sung at when opened: its own, else that of a new project.
    float tempo = kFileStartTempo;
    bool mode2 = false;
    SongState state = song.Snapshot();
    const qint32 first = state.NoteCount;
    qint32 start = first;
    state.NoteCount =
        NoteMan::ReadSongScript(path, projectName, voiceDir, outFile, cacheDir, tool1, tool2, flags, tempo,
                                mode2, start, state.Lengs, state.Words, state.Notes, state.Datas);
    if (!SongLength::FitsTheRoll(state.Lengs, state.NoteCount)) throw SongLength::BadFormat();
    // The first new element carries that tempo unless it has its own, so the notes come at the script's
    // times after the song's end, not at the tempo the song ends at.
    if (state.NoteCount > first &&
        NoteMan::GetNoteOption(state.Datas[first], QStringLiteral("tempo")).isEmpty()) {
        NoteMan::SetNoteOption(state.Datas[first], QStringLiteral("tempo"),
                               Conventions::FloatText(float(SongTempo::Kept(tempo))));
    }
    song.Restore(state);
}

void LoadSmfTrack(SongModel& song, WindowHost& host, const QString& path, const QString& extension,
                  const TrackChooser& chooseTrack) {
    LoadSmf(song, host, path, extension, chooseTrack);
}

}  // namespace ProjectImport
