// Opening Standard MIDI Files for import.
#include "SmfImport.h"

#include "Conventions.h"
#include "FileTimes.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SmfInput.h"
#include "SmfNoteTrack.h"
#include "SongTempo.h"

namespace SmfImport {
namespace {

struct SmfHeader {
    qint16 tracks = 0;
    qint16 division = 0;
};

bool ReadHeader(SmfInput& in, SmfHeader& header) {
    return SMF::ReadHeader(in, header.tracks, header.division);
}

// The tempo the first element read is sung at: its tempo option, or the file's own value where it
// starts when that reads the same at two decimals. A format-0 file's tempo events lie in the track read.
float StartTempo(const QStringList& tempos, qint16 division, const QString& firstData) {
    const float fileTempo = FileTimes::TempoMap(tempos, division).At(0).kept;
    const QString option = NoteMan::GetNoteOption(firstData, QStringLiteral("tempo"));
    if (option.isEmpty() || option == Conventions::Format(fileTempo, QStringLiteral("0.00")))
        return fileTempo;
    return float(Conventions::Val(option));
}

qint32 ReadChosenTrack(SmfInput& in, const SmfHeader& header, qint16 track, qint32& count, float& tempo,
                       QList<qint32>& Lengs, QStringList& Words, QList<qint32>& Notes, QStringList& Datas) {
    QStringList tempos;
    QStringList texts;
    for (int i = 1;; ++i) {
        if (i == track || i > header.tracks) {
            // Before the first tempo event the track plays at the current tempo (120 in a new project,
            // as a player has it).
            if (tempos.isEmpty() || SMF::TempoEntryTick(tempos.first()) > 0) {
                tempos.prepend(QStringLiteral("0 ") +
                               Conventions::DoubleText(Conventions::Divide(60000000.0, tempo)));
            }
            const qint32 first = count;
            const qint32 result =
                SmfNoteTrack::ReadNoteTrack(in, header.division, count, tempos, Lengs, Words, Notes, Datas);
            tempo = result > first ? StartTempo(tempos, header.division, Datas[first])
                                   : float(SongTempo::Kept(SMF::FirstTempoBpm(tempos)));
            return result;
        }
        if (i == 1) {
            SMF::ReadTrackChunk(in, tempos, texts);
            continue;
        }
        if (in.ReadBytes(4) != "MTrk") return -1;
        in.Skip(SMF::ReadLongBE(in));
    }
}

}  // namespace

QStringList ListSmfTracks(const QString& path, int* noteRow) {
    SmfInput in = SmfInput::Open(path);
    SmfHeader header;
    QStringList list;
    if (noteRow) *noteRow = 0;
    if (!ReadHeader(in, header)) return list;
    bool noteFound = false;
    for (int i = 1; i <= header.tracks; ++i) {
        QStringList tempos;
        QStringList texts;
        if (SMF::ReadTrackChunk(in, tempos, texts) == -1) break;
        if (SMF::TrackHoldsNote && !noteFound && noteRow) *noteRow = int(list.size());
        noteFound = noteFound || SMF::TrackHoldsNote;
        list.append(QString::number(i) + QStringLiteral(": ") + SMF::TrackName);
    }
    return list;
}

qint32 ReadSmfSong(const QString& path, qint16 track, qint32& count, float& tempo, QList<qint32>& Lengs,
                   QStringList& Words, QList<qint32>& Notes, QStringList& Datas) {
    const qint32 countBefore = count;
    const float tempoBefore = tempo;
    const QList<qint32> lengsBefore = Lengs;
    const QStringList wordsBefore = Words;
    const QList<qint32> notesBefore = Notes;
    const QStringList datasBefore = Datas;
    try {
        SmfInput in = SmfInput::Open(path);
        SmfHeader header;
        if (!ReadHeader(in, header)) return -1;
        return ReadChosenTrack(in, header, track, count, tempo, Lengs, Words, Notes, Datas);
    } catch (...) {
        // Half a track must not stay in the song: the caller counts its notes only on success.
        count = countBefore;
        tempo = tempoBefore;
        Lengs = lengsBefore;
        Words = wordsBefore;
        Notes = notesBefore;
        Datas = datasBefore;
        throw;
    }
}

qint32 ReadWsqFile(float& tempo, QStringList& lines, QList<qint32>& Lengs, QStringList& Words,
                   QList<qint32>& Notes, QStringList& Datas, const QString& path) {
    SmfInput in = SmfInput::Open(path);
    SmfHeader header;
    if (!ReadHeader(in, header)) return -1;
    QStringList tempos;
    if (SMF::ReadTrackChunk(in, tempos, lines) == -1) return 0;
    tempo = SMF::FirstTempoBpm(tempos);
    if (in.AtFileEnd()) return 0;
    if (header.tracks > 2 && (SMF::ReadTrackChunk(in, tempos, lines) == -1 || in.AtFileEnd())) return 0;
    qint32 n = 0;
    return SmfNoteTrack::ReadNoteTrack(in, header.division, n, tempos, Lengs, Words, Notes, Datas);
}

}  // namespace SmfImport
