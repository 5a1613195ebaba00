// The cross-fade, envelope and parameter-correction commands worked out on a copy of the song's
// records: the records after the command, the undo and redo texts of the notes whose "PROP" line
// changed, and the one step that commits them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class SongModel;

namespace EnvelopeCommands {

struct Range {
    qint32 start = 0;
    qint32 end = -1;
};

// The selection, smaller end first, its end limited to the last note; nothing when it starts past the
// last note.
std::optional<Range> SelectedRange(const SongModel& song);

struct Outcome {
    QStringList Datas;      // every record after the command
    QString undo;           // the "PROP" lines, each with CR LF, of the changed notes before
    QString redo;           // and after
    QList<qint32> changed;  // those notes, ascending
    bool Changed() const { return !changed.isEmpty(); }
};

// Datas, a changed copy of the song's records, set against the song's over notes first..last.
Outcome Compare(const SongModel& song, const QStringList& Datas, qint32 first, qint32 last);

// Makes a changed outcome the song as one undo step labelled label: the records, the changed notes'
// cached renders deleted when deleteCaches, the step, the modified mark, and a full redraw when
// redraw. False, and nothing done, when nothing changed.
bool Commit(SongModel& song, const Outcome& outcome, const QString& label, bool deleteCaches, bool redraw);

// Cross-fade envelopes for the pairs (i - 1, i) of the selection.
Outcome CrossFadeEnvelope(const SongModel& song);
// Start points of the selection's notes lined up with the previous notes' cached renders, pair by
// pair; progress(done, total) is called before the first pair (done 0) and before each pair.
Outcome CorrectCrossFade(const SongModel& song,
                         const std::function<void(qint32 done, qint32 total)>& progress);
// The selection's "env" options removed.
Outcome ResetEnvelope(const SongModel& song);
// The automatic correction of each selected note; a "tempo" option holds for the notes after it.
Outcome CorrectParams(const SongModel& song);
// The bank's pre-utterance and overlap of each selected note stretched to its pitch.
Outcome ForStretch(const SongModel& song);

// The envelope dialog for the one selected note, with the arguments of frmNotePropEx::ShowDialog;
// it confirms by answering True.
using EnvelopeDialog =
    std::function<QVariant(float& Tempo, qint32& Length, QString& env, QString& pre, QString& ovl,
                           float& pre0, float& ovl0, float& pre1, float& ovl1)>;
// The note's envelope and pre-utterance and overlap as the dialog left them; unchanged (the dialog
// not shown) unless exactly one note is selected, and when the dialog was not confirmed.
Outcome EditEnvelope(const SongModel& song, const EnvelopeDialog& dialog);

}  // namespace EnvelopeCommands
