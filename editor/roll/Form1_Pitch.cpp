// The main window's pitch editing of the caret note, with its undo step.
#include "Form1.h"
#include "Form2.h"
#include "RenderCache.h"

// Opens Form2 on the lower selection end. The note's PROP history line is compared before and
// after the dialog, so a cancelled or unchanged edit adds no undo step.
void Form1::EditNotePitch() {
    qint32 index = std::min(Song.SelStart, Song.SelEnd);
    if (index < 0 || index >= Song.NoteCount) return;
    const QString before = Song.NoteHistoryLine(QStringLiteral("PROP"), index);
    if (!Form2::ShowEditor(GetTempo(index), Song.VoiceDir, Song.CacheDir, index, Song.Notes, Song.Lengs, Song.Words,
                           Song.Datas, this))
        return;
    const QString after = Song.NoteHistoryLine(QStringLiteral("PROP"), index);
    if (after == before) return;
    // The note's cached render no longer matches its pitch, so it is dropped before the undo step
    // is pushed.
    RenderCache::DeleteNoteCache(Song.CacheDir, index);
    Song.PushHistory(before, after, QStringLiteral("ピッチの編集"));
    Song.SetModified(true);
    RedrawAll();
}
