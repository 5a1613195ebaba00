// The edit pattern shared by the note tools: the range, the before and after records, the caches, the
// undo step and the redraw around one tool call.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class SongModel;

namespace NoteToolCommand {

enum class UndoRange {
    Selection,     // st..en
    WithPrevious,  // st - 1..en when st > 0
    // the selection with the previous note, or the whole song when the tool answers 1
    SelectionOrSong,
};

struct Rules {
    QString label;
    UndoRange range = UndoRange::Selection;
    // A run whose after records equal its before records records nothing and keeps the caches.
    bool skipWhenUnchanged = false;
};

// The tool's dialog on the song arrays: 0 when cancelled, else the tool ran (1: over the whole song
// for SelectionOrSong). tempo is the tempo at st.
using Tool = std::function<qint16(float& tempo, qint32 st, qint32 en, QList<qint32>& Notes, QList<qint32>& Lengs,
                                  QStringList& Words, QStringList& Datas)>;

// Runs the tool on the selection (smaller end first, limited to existing notes; nothing when the song
// has no note at its start). The tool works on copies of the arrays, which become the song only when
// it answered without error; the undo step, the deleted caches and the redraw follow. True when a
// step was recorded.
bool Run(SongModel& song, const Rules& rules, const Tool& tool);

}  // namespace NoteToolCommand
