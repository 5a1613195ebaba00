// The plug-in command around a runner: the range, the undo and redo texts, the selection and the caches.
#include "PluginCommand.h"

#include <algorithm>

#include "RenderCache.h"
#include "SongLength.h"
#include "SongModel.h"

namespace PluginCommand {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString DelRecord(qint32 from, qint32 to) {
    return QStringLiteral("DEL\t%1\t%2").arg(from).arg(to) + kCrLf;
}

// The records of notes first..last that exist, then those of the neighbours of the range.
QString RangeRecords(const SongModel& song, qint32 first, qint32 last) {
    QString text;
    for (qint32 k = first; k <= last && k < song.NoteCount; ++k) {
        text += song.NoteHistoryLine(QStringLiteral("INS"), k) + kCrLf;
    }
    if (first > 0 && first - 1 < song.NoteCount) {
        text += song.NoteHistoryLine(QStringLiteral("PROP"), first - 1) + kCrLf;
    }
    if (last < song.NoteCount - 1) text += song.NoteHistoryLine(QStringLiteral("PROP"), last + 1) + kCrLf;
    return text;
}

}  // namespace

bool RunPlugin(SongModel& song, const QString& name, const NoteMan::PluginRunner& go, const Exchange& exchange) {
    const qint32 start = std::min({song.SelStart, song.SelEnd, song.NoteCount});
    const qint32 end = std::min(std::max(song.SelStart, song.SelEnd), song.NoteCount);
    const QString before = RangeRecords(song, start, end);
    const float tempo = song.GetTempo(start);
    qint32 last = end;
    QList<qint32> lengs = song.Lengs, notes = song.Notes;
    QStringList words = song.Words, datas = song.Datas;
    const QString result = exchange(go, name, song.VoiceDir, song.CacheDir, start, last, tempo, lengs, words,
                                    notes, datas);
    if (result.isEmpty()) return false;
    // An answer that takes the song past what the roll shows would leave a song that can be neither
    // drawn nor opened again once saved.
    if (!SongLength::FitsTheRoll(lengs, qint32(words.size()))) throw SongLength::TooLong();

    song.Lengs = lengs;
    song.Words = words;
    song.Notes = notes;
    song.Datas = datas;
    song.NoteCount = qint32(song.Words.size());
    const QString redo = DelRecord(start, end) + RangeRecords(song, start, last);
    song.SetModified(true);
    song.PushHistory(DelRecord(start, last) + before, redo, QStringLiteral("プラグインの実行"));
    if (start <= last) {
        song.SelStart = start;
        song.SelEnd = last;
    } else {
        song.SelStart = song.NoteCount;
        song.SelEnd = song.NoteCount;
    }
    for (qint32 k = std::max(start - 1, 0); k <= std::min(last + 1, song.NoteCount - 1); ++k) {
        RenderCache::DeleteNoteCache(song.CacheDir, k);
    }
    return true;
}

}  // namespace PluginCommand
