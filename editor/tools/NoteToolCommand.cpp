// The edit pattern shared by the note tools: the range, the before and after records, the caches, the
// undo step and the redraw around one tool call.
#include "NoteToolCommand.h"

#include <algorithm>

#include "RenderCache.h"
#include "SongModel.h"

namespace NoteToolCommand {

namespace {

// The same "PROP" lines, each ending in CR LF, as EnvelopeCommands::Compare writes, for notes
// first..last.
QString PropLines(const SongModel& song, qint32 first, qint32 last) {
    QString text;
    for (qint32 i = first; i <= last; ++i) text += song.NoteHistoryLine(QStringLiteral("PROP"), i) + "\r\n";
    return text;
}

}  // namespace

bool Run(SongModel& song, const Rules& rules, const Tool& tool) {
    const qint32 st = std::min(song.SelStart, song.SelEnd);
    if (st >= song.NoteCount) return false;
    const qint32 en = std::min(std::max(song.SelStart, song.SelEnd), song.NoteCount - 1);
    float tempo = song.GetTempo(st);
    // The previous note joins the range except under Selection or when the selection starts at
    // note 0.
    const qint32 from = rules.range == UndoRange::Selection || st == 0 ? st : st - 1;
    const QString before = PropLines(song, from, en);
    // The whole song's lines are read before the run, since only the tool's answer says whether
    // the step covers the whole song.
    const QString beforeAll =
        rules.range == UndoRange::SelectionOrSong ? PropLines(song, 0, song.NoteCount - 1) : QString();

    // The tool gets copies, so a cancelled or throwing tool leaves the song as it was.
    QList<qint32> notes = song.Notes, lengs = song.Lengs;
    QStringList words = song.Words, datas = song.Datas;
    const qint16 answer = tool(tempo, st, en, notes, lengs, words, datas);
    if (answer == 0) return false;

    // Any non-zero answer other than 1 keeps the range from..en.
    const bool whole = rules.range == UndoRange::SelectionOrSong && answer == 1;
    const qint32 first = whole ? 0 : from;
    const qint32 last = whole ? song.NoteCount - 1 : en;
    const QStringList savedWords = song.Words, savedDatas = song.Datas;
    const QList<qint32> savedNotes = song.Notes, savedLengs = song.Lengs;
    // NoteHistoryLine reads the song's own arrays, so the copies are put in place before the after
    // lines are built, and the saved arrays are restored if that throws.
    song.Notes = notes;
    song.Lengs = lengs;
    song.Words = words;
    song.Datas = datas;
    QString after;
    try {
        after = PropLines(song, first, last);
    } catch (...) {
        song.Notes = savedNotes;
        song.Lengs = savedLengs;
        song.Words = savedWords;
        song.Datas = savedDatas;
        throw;
    }
    const QString& undo = whole ? beforeAll : before;
    // Without skipWhenUnchanged a step is pushed even when nothing differs.
    if (rules.skipWhenUnchanged && after == undo) return false;

    // Every note of the range loses its cache, changed or not.
    for (qint32 i = first; i <= last; ++i) RenderCache::DeleteNoteCache(song.CacheDir, i);
    song.SetModified(true);
    song.PushHistory(undo, after, rules.label);
    song.RedrawAll();
    return true;
}

}  // namespace NoteToolCommand
