// The cross-fade, envelope and parameter-correction commands worked out on a copy of the song's
// records: the records after the command, the undo and redo texts of the notes whose "PROP" line
// changed, and the one step that commits them.
#include "EnvelopeCommands.h"

#include <algorithm>

#include "Conventions.h"
#include "NoteCorrection.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RenderCache.h"
#include "RuntimeError.h"
#include "SongModel.h"
#include "modCrossFade.h"

namespace EnvelopeCommands {

namespace {

// The kind of history line read on both sides of Compare, so each undo line and its redo line
// describe the same note in the same form.
const QString kProp = QStringLiteral("PROP");
const QString kCrLf = QStringLiteral("\r\n");

// An outcome holding the song's own records and no changed note, so Changed() is false and Commit
// leaves the song alone.
Outcome Unchanged(const SongModel& song) {
    Outcome out;
    out.Datas = song.Datas;
    return out;
}

// Runs change on a copy of the records of the selected notes and compares them from first - before.
Outcome OnSelection(const SongModel& song, qint32 before,
                    const std::function<void(const Range& range, QStringList& Datas)>& change) {
    const std::optional<Range> range = SelectedRange(song);
    // A selection starting past the last note runs no change at all.
    if (!range) return Unchanged(song);
    QStringList Datas = song.Datas;
    change(*range, Datas);
    // before widens the compared range backwards for commands that write the note ahead of the
    // selection, clamped at note 0; with before 1 a selection 3..5 is compared over 2..5, and one
    // of 0..2 over 0..2.
    return Compare(song, Datas, std::max(range->start - before, 0), range->end);
}

}  // namespace

// Example: SelStart 7 and SelEnd 2 with five notes give start 2 and end min(7, 4) = 4. With no
// notes a start of 0 already counts as past the last note, so the nullopt test comes before the
// negative test.
std::optional<Range> SelectedRange(const SongModel& song) {
    const qint32 start = std::min(song.SelStart, song.SelEnd);
    if (start >= song.NoteCount) return std::nullopt;
    // A negative start is an error, not an empty selection.
    if (start < 0) throw RuntimeError(ErrSubscript);
    return Range{start, std::min(std::max(song.SelStart, song.SelEnd), song.NoteCount - 1)};
}

// Only first..last are compared, each by rebuilding its history line from Datas with the song's
// lengths, lyrics and pitches; identical lines are skipped, and since k rises, changed, undo and
// redo stay in ascending note order.
Outcome Compare(const SongModel& song, const QStringList& Datas, qint32 first, qint32 last) {
    Outcome out;
    out.Datas = Datas;
    for (qint32 k = first; k <= last; ++k) {
        const QString before = song.NoteHistoryLine(kProp, k);
        const QString after = SongModel::HistoryLine(kProp, k, song.Lengs, song.Words, song.Notes, Datas);
        if (after == before) continue;
        out.undo += before + kCrLf;
        out.redo += after + kCrLf;
        out.changed << k;
    }
    return out;
}

bool Commit(SongModel& song, const Outcome& outcome, const QString& label, bool deleteCaches, bool redraw) {
    // Returning before any step keeps an unchanged outcome from adding an empty undo step or
    // marking the song modified.
    if (!outcome.Changed()) return false;
    song.Datas = outcome.Datas;
    if (deleteCaches) {
        // Only notes whose history line differed lose their renders; the other selected notes keep
        // theirs.
        for (qint32 k : outcome.changed) RenderCache::DeleteNoteCache(song.CacheDir, k);
    }
    song.PushHistory(outcome.undo, outcome.redo, label);
    song.SetModified(true);
    if (redraw) song.RedrawAll();
    return true;
}

Outcome CrossFadeEnvelope(const SongModel& song) {
    return OnSelection(song, 1, [&](const Range& range, QStringList& Datas) {
        // Note 0 has no previous note, so the pairs start at (0, 1); selection 0..2 sets pairs (0,
        // 1) and (1, 2), and the before of 1 brings note i - 1 into the comparison.
        for (qint32 i = std::max(range.start, 1); i <= range.end; ++i) {
            modCrossFade::SetCrossFadeEnvelope(i - 1, song.Words, song.Notes, Datas);
        }
    });
}

Outcome CorrectCrossFade(const SongModel& song,
                         const std::function<void(qint32 done, qint32 total)>& progress) {
    return OnSelection(song, 0, [&](const Range& range, QStringList& Datas) {
        // total counts every selected note, but the pairs start at max(start, 1): selection 2..4
        // reports (0, 3), (1, 3), (2, 3), (3, 3), while selection 0..3 skips note 0 and reports
        // (0, 4), (2, 4), (3, 4), (4, 4).
        const qint32 total = range.end - range.start + 1;
        progress(0, total);
        for (qint32 i = std::max(range.start, 1); i <= range.end; ++i) {
            progress(i - range.start + 1, total);
            // The tempo is the one at the earlier note of the pair.
            modCrossFade::OptimizeCrossFade(song.CacheDir, song.GetTempo(i - 1), i - 1, song.Words,
                                            song.Notes, song.Lengs, Datas);
        }
    });
}

Outcome ResetEnvelope(const SongModel& song) {
    return OnSelection(song, 0, [](const Range& range, QStringList& Datas) {
        for (qint32 i = range.start; i <= range.end; ++i) {
            QString record = Datas[i];
            NoteMan::SetNoteOption(record, QStringLiteral("env"), QString());
            // A record without an envelope is not rewritten just to pad its fields.
            if (record != NoteMan::JoinRecord(NoteMan::SplitRecord(Datas[i]))) Datas[i] = record;
        }
    });
}

Outcome CorrectParams(const SongModel& song) {
    return OnSelection(song, 0, [&](const Range& range, QStringList& Datas) {
        // A note's own "tempo" option replaces the running tempo for it and every later note of
        // the loop: in notes 3..6 with only note 4 holding one, note 3 uses the song tempo at 3
        // and notes 4..6 use note 4's.
        float tempo = song.GetTempo(range.start);
        for (qint32 i = range.start; i <= range.end; ++i) {
            const QString own = NoteMan::GetNoteOption(Datas[i], QStringLiteral("tempo"));
            if (!own.isEmpty()) tempo = Conventions::CSng(Conventions::Val(own));
            NoteCorrection::AutoCorrectNote(i, tempo, song.Notes, song.Lengs, song.Words, Datas);
        }
    });
}

Outcome ForStretch(const SongModel& song) {
    return OnSelection(song, 0, [&](const Range& range, QStringList& Datas) {
        for (qint32 i = range.start; i <= range.end; ++i) {
            // A note whose frequency table cannot be read keeps its record, and the loop goes on.
            NoteCorrection::StretchNote(i, song.VoiceDir, song.Notes, song.Words, Datas);
        }
    });
}

Outcome EditEnvelope(const SongModel& song, const EnvelopeDialog& dialog) {
    const Outcome unchanged = Unchanged(song);
    const qint32 i = song.SelStart;
    // With more than one note selected, none, or a selection outside the notes, the dialog is
    // never shown.
    if (song.NoteCount <= 0 || i != song.SelEnd || i < 0 || i >= song.NoteCount) return unchanged;

    const QStringList parts = NoteMan::SplitRecord(song.Datas[i])[0].split(u':');
    // An empty part stays empty; any other is read as a number and written back in the program's
    // number text form.
    const auto number = [](const QString& part) {
        return part.isEmpty() ? QString() : Conventions::DoubleText(Conventions::Val(part));
    };
    QString pre = number(parts.value(0)), ovl = number(parts.value(1));
    float tempo = song.GetTempo(i);
    qint32 length = song.Lengs[i];
    QString env;
    float ownTempo = 0, stp = 0;
    // GetOptions fills all three values; only env is used afterwards.
    NoteMan::GetOptions(song.Datas[i], ownTempo, stp, env);
    float pre0 = 0, ovl0 = 0, pre1 = 0, ovl1 = 0;
    OtoSettings::GetOtoPreOverlap(song.Notes[i], song.Words[i], pre0, ovl0);
    // Without a next note pre1 and ovl1 stay 0.
    if (i + 1 < song.NoteCount) {
        OtoSettings::GetNotePreOverlap(song.Datas[i + 1], song.Notes[i + 1], song.Words[i + 1], pre1, ovl1);
    }
    // The dialog may change every argument; only env, pre and ovl are kept.
    if (!dialog(tempo, length, env, pre, ovl, pre0, ovl0, pre1, ovl1).toBool()) return unchanged;

    QStringList Datas = song.Datas;
    NoteCorrection::StoreEnvelope(Datas[i], env, pre, ovl);
    // Only note i is compared, since StoreEnvelope writes no other record.
    return Compare(song, Datas, i, i);
}

}  // namespace EnvelopeCommands
