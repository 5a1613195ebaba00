// Opening Standard MIDI Files for import.
#include "SmfImport.h"

#include "Conventions.h"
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

bool ReadHeader(SmfInput& in, SmfHeader& header) { return SMF::ReadHeader(in, header.tracks, header.division); }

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
            const qint32 result =
                SmfNoteTrack::ReadNoteTrack(in, header.division, count, tempos, Lengs, Words, Notes, Datas);
            tempo = float(SongTempo::Kept(SMF::FirstTempoBpm(tempos)));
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

QStringList ListSmfTracks(const QString& path) {
    SmfInput in = SmfInput::Open(path);
    SmfHeader header;
    QStringList list;
    if (!ReadHeader(in, header)) return list;
    for (int i = 1; i <= header.tracks; ++i) {
        QStringList tempos;
        QStringList texts;
        if (SMF::ReadTrackChunk(in, tempos, texts) == -1) break;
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
