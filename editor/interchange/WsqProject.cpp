// Opening an old ".wsq" project.
#include "WsqProject.h"

#include "Conventions.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "SmfImport.h"
#include "SongModel.h"
#include "WindowHost.h"

namespace WsqProject {

void ApplyWsqLines(SongModel& song, const QStringList& lines, const VoiceIndexLoader& loadOtoIni) {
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
            song.Tempo = float(Conventions::Val(value));
        } else if (rest(line, QStringLiteral("@set oto="), value)) {
            song.VoiceDir = value;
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

void OpenWsqProject(SongModel& song, WindowHost& host, const QString& path,
                    const VoiceIndexLoader& loadOtoIni) {
    float fileTempo = 0;  // the file's tempo event; only a tempo line sets the project's tempo
    QStringList lines;
    qint32 n = 0;
    try {
        n = SmfImport::ReadWsqFile(fileTempo, lines, song.Lengs, song.Words, song.Notes, song.Datas, path);
    } catch (const RuntimeError& e) {
        song.ClearSong();
        // A number too large for its field can only come from the file.
        if (e.Number() != ErrBadFileFormat && e.Number() != ErrOverflow) throw;
        n = -1;
    } catch (...) {
        song.ClearSong();
        throw;
    }
    song.NoteCount = n;
    if (n > 0) {
        ApplyWsqLines(song, lines, loadOtoIni);
    } else if (n < 0) {
        host.MsgBox(QStringLiteral("ファイル形式が正しくありません"), MsgBoxStyle::OkOnly, QString());
        song.NoteCount = 0;
    }
}

}  // namespace WsqProject
