// Opening an old ".wsq" project.
#include "WsqProject.h"

#include "Conventions.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "SmfImport.h"
#include "SongModel.h"
#include "WindowHost.h"

namespace WsqProject {

// Lines are taken in order and each one that starts with a known key overwrites its field, so a
// later line of the same key wins; the match is case-sensitive and lines with no known key change
// nothing.
void ApplyWsqLines(SongModel& song, const QStringList& lines, const VoiceIndexLoader& loadOtoIni) {
    // value receives the text after key, so "@set tempo=120" with key "@set tempo=" gives "120";
    // when the line does not start with key, value is left as it was.
    const auto rest = [](const QString& line, const QString& key, QString& value) {
        if (!line.startsWith(key)) return false;
        value = line.mid(key.size());
        return true;
    };
    for (const QString& line : lines) {
        QString value;
        if (rest(line, QStringLiteral("@rem project="), value)) {
            song.ProjectName = value;
        } else if (rest(line, QStringLiteral("@set tempo="), value) ||
                   rest(line, QStringLiteral("@rem tempo="), value)) {
            // Both tempo keys write the same field, so whichever of them comes last sets the
            // tempo.
            song.Tempo = float(Conventions::Val(value));
        } else if (rest(line, QStringLiteral("@set oto="), value)) {
            song.VoiceDir = value;
            // An empty value still clears VoiceDir but loads no index; an empty loader falls back
            // to OtoSettings::LoadOtoIni.
            if (!value.isEmpty()) loadOtoIni ? loadOtoIni(value) : OtoSettings::LoadOtoIni(value);
        } else if (rest(line, QStringLiteral("@set tool="), value)) {
            song.Tool1 = value;
        } else if (rest(line, QStringLiteral("@set resamp="), value)) {
            song.Tool2 = value;
        } else if (rest(line, QStringLiteral("@set output="), value)) {
            song.OutFile = value;
        } else if (rest(line, QStringLiteral("@set flag="), value)) {
            song.Flags = value;
        }
    }
}

bool ReadWsqProject(WindowHost& host, const QString& path, WsqFile& file) {
    // Everything is read into this local first, so file stays untouched unless the read succeeds.
    WsqFile read;
    float fileTempo = 0;  // the file's tempo event; only a tempo line sets the project's tempo
    // It stays -1 when a format or overflow error is caught, which sends that case to the same
    // message as a negative count.
    qint32 n = -1;
    try {
        n = SmfImport::ReadWsqFile(fileTempo, read.lines, read.song.Lengs, read.song.Words, read.song.Notes,
                                   read.song.Datas, path);
    } catch (const RuntimeError& e) {
        // A number too large for its field can only come from the file.
        if (e.Number() != ErrBadFileFormat && e.Number() != ErrOverflow) throw;
    }
    // Either the reader returned a negative count or it raised one of the two swallowed errors.
    if (n < 0) {
        host.MsgBox(QStringLiteral("ファイル形式が正しくありません"), MsgBoxStyle::OkOnly, QString());
        return false;
    }
    read.song.NoteCount = n;
    // The move happens only after a successful read, so a failed read leaves the caller's file as
    // it was.
    file = std::move(read);
    return true;
}

void OpenWsqProject(SongModel& song, const WsqFile& file, const VoiceIndexLoader& loadOtoIni) {
    // With no notes, the song is not restored and none of the setting lines apply.
    if (file.song.NoteCount == 0) return;
    // The restore comes before the lines, so the lines' fields override what was restored.
    song.Restore(file.song);
    ApplyWsqLines(song, file.lines, loadOtoIni);
}

}  // namespace WsqProject
