// Note-list edit commands of the main window: clipboard, rests, transposition, merge, quantize, rest
// removal, search, selection, undo and redo, and the context menu items that run them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "AppPaths.h"
#include "Conventions.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "Fs.h"
#include "InputBoxDialog.h"
#include "NoteMan.h"
#include "PictureBox.h"
#include "Process.h"
#include "Prompts.h"
#include "RuntimeError.h"
#include "ScrollBar.h"
#include "SongLength.h"

namespace {

// History lines are joined with CR LF when several changes make one undo step.
const QString kCrLf = QStringLiteral("\r\n");

// Joins the fields with tabs, so Del(3, 5) gives "DEL", "3" and "5" separated by tabs.
QString Tabbed(std::initializer_list<QString> fields) { return QStringList(fields).join(u'\t'); }

// An opener that fails does so at once; one still running after this long is showing the file.
constexpr int kOpenerWatchMs = 10000;
// The opener is polled every 100 ms, so a 10 s watch makes up to about 100 checks.
constexpr int kOpenerPollMs = 100;

QString NoOpener(const QString& file) { return file + QStringLiteral(" を開くプログラムが見つかりません。"); }
QString NotOpened(const QString& file) { return file + QStringLiteral(" を開けませんでした。"); }

void ReadmeMessage(const QString& text) {
    Prompts::Current().MsgBox(text, MsgBoxStyle::OkOnly | MsgBoxStyle::Exclamation, QString());
}

// A history line that removes notes from to to, both included; it undoes an insertion of the same
// notes.
QString Del(qint32 from, qint32 to) {
    return Tabbed({QStringLiteral("DEL"), QString::number(from), QString::number(to)});
}

}  // namespace

// A static, replaceable function object: it opens the file with the desktop's program and returns
// the opener's id, which WatchReadmeOpener later polls.
std::function<qint64(const QString&)> Form1::OpenDocument = [](const QString& path) {
    return Process::OpenWithDesktop(path);
};

// Menu actions go through OnTriggered; the insert button is a push button, so it is connected
// directly to its own handler.
void Form1::ConnectEditHandlers() {
    OnTriggered(mnCopy, &Form1::mnCopy_Click);
    OnTriggered(mnCut, &Form1::mnCut_Click);
    OnTriggered(mnDelete, &Form1::mnDelete_Click);
    OnTriggered(mnPaste, &Form1::mnPaste_Click);
    OnTriggered(mnInsert, &Form1::mnInsert_Click);
    OnTriggered(mnMoveUp, &Form1::mnMoveUp_Click);
    OnTriggered(mnMoveDown, &Form1::mnMoveDown_Click);
    OnTriggered(mnMoveNote, &Form1::mnMoveNote_Click);
    OnTriggered(mnNoteMerge, &Form1::mnNoteMerge_Click);
    OnTriggered(mnQuontize, &Form1::mnQuontize_Click);
    OnTriggered(mnRemoveR, &Form1::mnRemoveR_Click);
    OnTriggered(mnSearch, &Form1::mnSearch_Click);
    OnTriggered(mnSearchRev, &Form1::mnSearchRev_Click);
    OnTriggered(mnSelectAll, &Form1::mnSelectAll_Click);
    OnTriggered(mnUndo, &Form1::mnUndo_Click);
    OnTriggered(mnRedo, &Form1::mnRedo_Click);
    OnTriggered(mnToneCpy, &Form1::mnToneCpy_Click);
    OnTriggered(mnToneCut, &Form1::mnToneCut_Click);
    OnTriggered(mnTonePaste, &Form1::mnTonePaste_Click);
    OnTriggered(mnToneDel, &Form1::mnToneDel_Click);
    OnTriggered(mnWordList, &Form1::mnWordList_Click);
    OnTriggered(mnToneIns, &Form1::mnToneIns_Click);
    OnTriggered(mnSelectAll2, &Form1::mnSelectAll2_Click);
    OnTriggered(mnReleaseSelect, &Form1::mnReleaseSelect_Click);
    OnTriggered(mnShowReadme, &Form1::mnShowReadme_Click);
    connect(cmdInsR, &QPushButton::clicked, this, [this] { cmdInsR_Click(); });
}

// ---- The text-box test ----

QLineEdit* Form1::FocusedTextBox() const {
    // Only the lyric, second text box and tempo boxes count; focus anywhere else gives null, so
    // the command acts on the notes instead.
    QWidget* focus = focusWidget();
    for (QLineEdit* box : {Text2, Text1, txtTempo}) {
        if (focus == box) return box;
    }
    return nullptr;
}

// Returns true when a focused text box took the command, and the caller then stops, so the same
// shortcut edits text in a box and notes elsewhere.
bool Form1::SendToTextBox(TextBoxKey key) {
    QLineEdit* box = FocusedTextBox();
    if (!box) return false;
    switch (key) {
        case TextBoxKey::Copy: box->copy(); break;
        case TextBoxKey::Cut: box->cut(); break;
        case TextBoxKey::Paste: box->paste(); break;
        case TextBoxKey::SelectAll: box->selectAll(); break;
    }
    return true;
}

// ---- Clipboard ----

void Form1::mnCopy_Click() {
    // A text box takes the copy first; the system clipboard is overwritten only when CopySelection
    // reports something was copied.
    TrapErrors([this] {
        if (SendToTextBox(TextBoxKey::Copy)) return;
        QString text;
        if (Song.CopySelection(text)) QApplication::clipboard()->setText(text);
    });
}

// Delete has no text-box test, so it always acts on the selected notes.
void Form1::mnDelete_Click() {
    TrapErrors([this] { Song.DeleteSelection(); });
}

// Copy and delete each trap their own errors, so the delete still runs after a copy that failed.
void Form1::mnCut_Click() {
    if (SendToTextBox(TextBoxKey::Cut)) return;
    mnCopy_Click();
    mnDelete_Click();
}

void Form1::mnPaste_Click() {
    TrapErrors([this] {
        // A caret past the end is pulled back to NoteCount, meaning append after the last note;
        // this runs even when a text box then takes the paste.
        if (Song.SelStart > Song.NoteCount) Song.SelStart = Song.NoteCount;
        if (SendToTextBox(TextBoxKey::Paste)) return;
        const NoteClipboard& c = Song.Clipboard;
        const qint32 n = c.Count;
        if (n == 0) return;
        const qint32 p = Song.SelStart;
        // Every clipboard array must hold at least Count entries, and the insertion point must not
        // be negative; otherwise a subscript error is raised before anything changes.
        if (p < 0 || c.Words.size() < n || c.Notes.size() < n || c.Lengs.size() < n || c.Datas.size() < n)
            throw RuntimeError(ErrSubscript);
        // Room for the total clipboard length is checked before the first insertion.
        SongLength::CheckRoom(Song.Lengs, Song.NoteCount, SongLength::Ticks(c.Lengs, n));
        QString redo;
        // The notes go in one by one at p + j and keep the clipboard's order: with p = 4 and n = 3
        // they land at 4, 5 and 6, the undo line is DEL 4 6, and SelEnd becomes 6.
        for (qint32 j = 0; j < n; ++j) {
            qint32 at = p + j;
            NoteMan::InsertNoteAt(at, Song.Lengs, Song.Words, Song.Notes, Song.Datas);
            Song.Notes[at] = c.Notes[j];
            Song.Lengs[at] = c.Lengs[j];
            Song.Words[at] = c.Words[j];
            Song.Datas[at] = c.Datas[j];
            ++Song.NoteCount;
            redo += Song.NoteHistoryLine(QStringLiteral("INS"), at) + kCrLf;
        }
        // SelStart stays at p, so the selection covers exactly the pasted notes.
        Song.SelEnd = p + n - 1;
        Song.SetModified(true);
        Song.PushHistory(Del(p, p + n - 1), redo, QStringLiteral("ノートの貼付け"));
        // The caret may lie past the song's end, out of view: the pasted notes are brought in.
        NoteToInSideWindow(p);
        RedrawAll();
    });
}

// ---- Inserting single notes ----

void Form1::mnInsert_Click() {
    // A failure ends the command without a message.
    IgnoreErrors([this] {
        // Room is checked for one note of the default length before the rest "R" is inserted at
        // the caret.
        SongLength::CheckRoom(Song.Lengs, Song.NoteCount, Song.DefaultLength);
        Song.InsertToneOrRaise(Song.SelStart, Song.DefaultLength, QStringLiteral("R"), 36, false);
        const qint32 s = Song.SelStart;
        Song.PushHistory(Del(s, s), Song.NoteHistoryLine(QStringLiteral("INS"), s), QStringLiteral("休符の挿入"));
        // The inserted note pushes the selected notes one place on, so both ends move up by one to
        // stay on them.
        ++Song.SelStart;
        ++Song.SelEnd;
        RedrawAll();
    });
}

// Focus goes back to the roll, so keys typed next reach it and not the button.
void Form1::cmdInsR_Click() {
    mnInsert_Click();
    Picture2->setFocus();
}

// The box offers "R"; Cancel ends the command with nothing changed.
void Form1::mnToneIns_Click() {
    QString text = QStringLiteral("R");
    QString caption = QStringLiteral("挿入する音を入力");
    if (!InputBoxDialog::InputBox(text, this, caption)) return;
    // A failed room check is reported by TrapErrors and stops the command before the insertion is
    // tried.
    if (!TrapErrors([this] { SongLength::CheckRoom(Song.Lengs, Song.NoteCount, Song.DefaultLength); }))
        return;
    // A note that could not be inserted gets no undo step.
    if (!Song.InsertTone(Song.SelStart, Song.DefaultLength, text, 36, true)) return;
    const qint32 s = Song.SelStart;
    // The undo step is recorded after the insertion, and an error while recording it is dropped
    // without a message.
    IgnoreErrors([&] {
        Song.PushHistory(Del(s, s), Song.NoteHistoryLine(QStringLiteral("INS"), s), QStringLiteral("ノートの挿入"));
    });
}

// ---- Transposition ----

void Form1::TransposeNotes(qint16 Delta, bool& NoHistory) { Song.TransposeNotes(Delta, NoHistory); }

// One semitone up; the down command below passes -1.
void Form1::mnMoveUp_Click() {
    bool noHistory = false;
    TransposeNotes(1, noHistory);
}

void Form1::mnMoveDown_Click() {
    bool noHistory = false;
    TransposeNotes(-1, noHistory);
}

void Form1::mnMoveNote_Click() {
    TrapErrors([this] {
        QString text = QStringLiteral("0");
        QString caption = QStringLiteral("移動量を半音単位で入力");
        if (!InputBoxDialog::InputBox(text, this, caption)) return;
        // The typed amount is in semitones, so "12" moves the selection an octave up; 0 leaves the
        // notes and the history untouched.
        const qint16 d = Conventions::CInt(Conventions::Val(text));
        bool noHistory = false;
        if (d != 0) TransposeNotes(d, noHistory);
    });
}

// ---- Merge ----

void Form1::mnNoteMerge_Click() {
    TrapErrors([this] {
        // A single selected note has nothing to merge with.
        if (Song.SelStart == Song.SelEnd) return;
        const qint32 first = std::min(Song.SelStart, Song.SelEnd);
        qint32 last = std::max(Song.SelStart, Song.SelEnd);
        // A selection ending at NoteCount reaches past the last note, so it is clamped: SelStart 2
        // with SelEnd 5 in a five-note song merges notes 2 to 4.
        if (last == Song.NoteCount) last = Song.NoteCount - 1;
        // After clamping the range can shrink to one note, for example 4 to 4 in a five-note song,
        // and then nothing is done.
        if (first >= last) return;
        Song.CheckNote(first);
        Song.CheckNote(last);
        // The merged note lasts as long as the notes it takes, also those sung at another tempo.
        const qint32 length = Song.AbsorbingLength(first + 1, last);
        // The first note's state is saved before its length and lyric change; the after line below
        // is taken once both are set.
        const QString before = Song.NoteHistoryLine(QStringLiteral("PROP"), first);
        Song.Lengs[first] = length;
        for (qint32 i = first + 1; i <= last; ++i) {
            // Rests add no lyric: "a", "R" and "i" merge into "ai".
            if (!NoteMan::IsRest(Song.Words[i])) Song.Words[first] += Song.Words[i];
        }
        // A rest that took sung lyrics becomes their note.
        QString& word = Song.Words[first];
        // Only the leading R goes, and only when something follows it: "R", "sa" and "ku" give
        // "Rsaku", which becomes "saku", while a lone "R" stays a rest.
        if (word.size() > 1 && word.startsWith(u'R')) word.remove(0, 1);
        const QString after = Song.NoteHistoryLine(QStringLiteral("PROP"), first);
        Song.SelEnd = Song.SelStart;
        // The absorbed notes' own undo and redo lines follow the first note's lines, so a single
        // undo step restores both the first note and the notes it took.
        const SongModel::HistoryLines absorbed = Song.AbsorbNotes(first + 1, last, true);
        Song.PushHistory(before + kCrLf + absorbed.undo, after + kCrLf + absorbed.redo,
                         QStringLiteral("ノート結合"));
    });
}

// ---- Quantize and rest removal ----

bool Form1::AskUnitRange(const QString& prompt, qint32& first, qint32& last, double& unit) {
    // With nothing selected, the caret being at or past the end, the range is the whole song, but
    // it stops one before the last index, since each note c in it is paired with c + 1.
    if (Song.SelStart >= Song.NoteCount && Song.SelEnd >= Song.NoteCount) {
        first = 0;
        last = Song.NoteCount - 2;
    } else {
        first = std::min(Song.SelStart, Song.SelEnd);
        // Otherwise the last selected note is left out for the same reason: a selection from 2 to
        // 6 gives first 2 and last 5.
        last = std::max(Song.SelStart, Song.SelEnd) - 1;
    }
    // An empty range, or one reaching the final note, cancels with no prompt; a one-note song
    // gives last -1 and is refused.
    if (last >= Song.NoteCount - 1 || first > last) return false;
    QString text = QStringLiteral("20");
    // The prompt comes back with the typed text until it parses as a number or the user cancels;
    // it starts at "20".
    for (;;) {
        QString caption = prompt;
        if (!InputBoxDialog::InputBox(text, this, caption)) return false;
        double typed = 0;
        if (Conventions::TryStrict(text, typed)) {
            // The unit is the typed value times four, rounded to single precision: 20 gives 80 and
            // 120 gives 480.
            unit = double(Conventions::CSng(typed * 4));
            return true;
        }
    }
}

void Form1::mnQuontize_Click() {
    TrapErrors([this] {
        qint32 first = 0, last = 0;
        double q = 0;
        if (!AskUnitRange(QStringLiteral("クォンタイズ単位の入力"), first, last, q)) return;
        // A unit of 0 is refused as the division it would be; one beyond 32 bits overflows.
        Conventions::Divide(1, q);
        Conventions::CLng(q);
        Song.CheckNote(first);
        // Rounds a length to the nearest multiple of q, halves going up: with q = 80, 100 gives
        // 80, 130 gives 160 and 30 gives 0.
        const auto quantized = [&](qint32 length) {
            return Conventions::CLng(q * Conventions::IntFloor(Conventions::Divide(length, q) + 0.5));
        };
        // Lengths a song script could not keep, or a song past the roll, are refused before any change.
        qint64 grown = 0;
        // A first pass only checks: no note changes until every new length has passed, and grown
        // sums the changes, so 100 becoming 80 adds -20.
        for (qint32 c = first; c <= last && c < Song.NoteCount; ++c) {
            const qint32 e = quantized(Song.Lengs[c]);
            if (e > SongLength::kLongestElement) throw SongLength::NoteTooLong();
            grown += e - Song.Lengs[c];
        }
        if (!SongLength::FitsTheRoll(Song.Lengs, Song.NoteCount, grown)) throw SongLength::TooLong();
        QString undo, redo;
        // The second pass applies the changes; a note that rounds to 0 is deleted, and last and
        // SelEnd move down by one with the notes that follow it.
        for (qint32 c = first; c <= last; ++c) {
            Song.CheckNote(c);
            const qint32 e = quantized(Song.Lengs[c]);
            if (e == 0) {
                // Undo lines are put in front and redo lines at the back, so undo replays the
                // changes in reverse order.
                undo = Song.NoteHistoryLine(QStringLiteral("INS"), c) + kCrLf + undo;
                Song.DeleteNotesOrRaise(c, c, false);
                redo += Del(c, c) + kCrLf;
                --last;
                --Song.SelEnd;
            } else if (e != Song.Lengs[c]) {
                undo = Song.NoteHistoryLine(QStringLiteral("PROP"), c) + kCrLf + undo;
                Song.Lengs[c] = e;
                redo += Song.NoteHistoryLine(QStringLiteral("PROP"), c) + kCrLf;
            }
        }
        // When no length changed, the song is not marked modified and no undo step is added.
        if (undo.isEmpty()) return;
        Song.SetModified(true);
        Song.PushHistory(undo, redo, QStringLiteral("クォンタイズ"));
        RedrawAll();
    });
}

void Form1::mnRemoveR_Click() {
    TrapErrors([this] {
        qint32 first = 0, last = 0;
        double t = 0;
        if (!AskUnitRange(QStringLiteral("入力値以下の休符を除去します"), first, last, t)) return;
        QString undo, redo;
        for (qint32 c = first; c <= last; ++c) {
            Song.CheckNote(c);
            Song.CheckNote(c + 1);
            // Only a rest that directly follows note c and lasts no more than the unit is removed:
            // with 20 typed, the unit is 80, so a rest of 60 is folded into note c.
            if (!NoteMan::IsRest(Song.Words[c + 1]) || Song.Lengs[c + 1] > t) continue;
            // A note a song script could not keep whole keeps its rest, as does one that would take the
            // song past the roll.
            qint32 length = 0;
            try {
                // A rest whose absorbing length cannot be worked out is skipped, and the rest of
                // the range is still processed.
                length = Song.AbsorbingLength(c + 1, c + 1);
            } catch (const RuntimeError&) {
                continue;
            }
            undo = Song.NoteHistoryLine(QStringLiteral("PROP"), c) + kCrLf + undo;
            Song.Lengs[c] = length;
            redo += Song.NoteHistoryLine(QStringLiteral("PROP"), c) + kCrLf;
            // The rest's removal lines are wrapped around the length change, so one undo puts back
            // both the rest and the note's old length.
            const SongModel::HistoryLines absorbed = Song.AbsorbNotes(c + 1, c + 1, false);
            undo = absorbed.undo + kCrLf + undo;
            redo += absorbed.redo + kCrLf;
            --Song.SelEnd;
            --last;
        }
        if (undo.isEmpty()) return;
        Song.SetModified(true);
        Song.PushHistory(undo, redo, QStringLiteral("休符の除去"));
        RedrawAll();
    });
}

// ---- Search ----

void Form1::SearchLyric(bool forward) {
    TrapErrors([&] {
        // The search text comes from Text2; when it is empty, focus moves there so the user can
        // type it and nothing is searched.
        const QString f = Text2->text();
        if (f.isEmpty()) {
            Text2->setFocus();
            return;
        }
        // The search starts from the lower end of the selection, and a caret past the end starts
        // it from 0.
        qint32 a = std::min(Song.SelStart, Song.SelEnd);
        if (a >= Song.NoteCount) a = 0;
        qint32 found = -1;
        // The search begins one note away from the start, so the current note is not found again;
        // it stops at either end of the song and does not wrap round.
        if (forward) {
            for (qint32 i = std::max(a + 1, 0); i < Song.NoteCount && found < 0; ++i) {
                // A note matches when its lyric contains the text anywhere, with letter case
                // counted.
                if (Song.Words[i].contains(f)) found = i;
            }
        } else {
            for (qint32 i = std::min(a - 1, Song.NoteCount - 1); i >= 0 && found < 0; --i) {
                if (Song.Words[i].contains(f)) found = i;
            }
        }
        if (found < 0) {
            Prompts::Current().MsgBox(QStringLiteral("見つかりませんでした。"), MsgBoxStyle::OkOnly, QString());
            return;
        }
        double ticks = 0;
        for (qint32 i = 0; i < found; ++i) ticks += Song.Lengs[i];
        // The view starts up to one beat before the note, within the scroll bar's range.
        const double beat = std::max(0.0, std::floor(ticks / 1920.0 - 0.5));
        HScroll1->SetValue(int(std::min<double>(beat, HScroll1->Max())));
        Song.SelStart = Song.SelEnd = found;
        RedrawAll();
    });
}

void Form1::mnSearch_Click() { SearchLyric(true); }

void Form1::mnSearchRev_Click() { SearchLyric(false); }

// ---- Selection, undo and redo ----

void Form1::mnSelectAll_Click() {
    TrapErrors([this] {
        if (SendToTextBox(TextBoxKey::SelectAll)) return;
        Song.SelStart = 0;
        // An empty song gives SelEnd -1.
        Song.SelEnd = Song.NoteCount - 1;
        DrawNotes();
    });
}

void Form1::mnReleaseSelect_Click() {
    TrapErrors([this] {
        // Both ends at NoteCount mean nothing is selected; AskUnitRange reads this as the whole
        // song.
        Song.SelStart = Song.SelEnd = Song.NoteCount;
        DrawNotes();
    });
}

void Form1::mnUndo_Click() {
    TrapErrors([this] { Song.Undo(); });
}

void Form1::mnRedo_Click() {
    TrapErrors([this] { Song.Redo(); });
}

// ---- Context menu items ----

void Form1::mnToneCpy_Click() { mnCopy_Click(); }

// The text-box test is made only inside the copy, as this calls the two handlers directly rather
// than mnCut_Click.
void Form1::mnToneCut_Click() {
    mnCopy_Click();
    mnDelete_Click();
}

void Form1::mnTonePaste_Click() { mnPaste_Click(); }

void Form1::mnToneDel_Click() { mnDelete_Click(); }

// Firing the View menu's action runs the same handler and the same trap as that menu item.
void Form1::mnWordList_Click() { mnInsertFrom->trigger(); }

void Form1::mnSelectAll2_Click() { mnSelectAll_Click(); }

// ---- Help ----

void Form1::mnShowReadme_Click() {
    IgnoreErrors([this] {
        // The file is looked for in the program's folder.
        const QString readme = AppPaths::ProgramFolder() + QStringLiteral("/readme.txt");
        // A Help command that does nothing looks broken: say what is missing.
        if (!Fs::IsFile(readme)) {
            ReadmeMessage(readme + QStringLiteral(" が見つかりません。"));
            return;
        }
        qint64 opener = -1;
        try {
            opener = OpenDocument(readme);
        } catch (const RuntimeError& e) {
            // ErrFileNotFound means no program was found to open the file; any other error is
            // reported as the file not opening.
            ReadmeMessage(e.Number() == ErrFileNotFound ? NoOpener(readme) : NotOpened(readme));
            return;
        }
        // A start that succeeded can still fail a little later, which shows only in the opener's
        // exit code, so the opener is watched.
        WatchReadmeOpener(readme, opener);
    });
}

void Form1::WatchReadmeOpener(const QString& readme, qint64 opener) {
    // The timer is owned by the window, so it goes away with the window even if the watch never
    // ends.
    auto* timer = new QTimer(this);
    // The watch window opens now and lasts 10 s.
    const QDeadlineTimer watched(kOpenerWatchMs);
    connect(timer, &QTimer::timeout, timer, [timer, watched, readme, opener] {
        // The opener's exit is collected first, so that TakeEnding can report it on this same
        // poll.
        Process::ReapIfOwnChild(opener);
        if (const std::optional<Process::Ending> ending = Process::TakeEnding(opener)) {
            timer->stop();  // the message below runs its own event loop
            timer->deleteLater();
            // An exit code of 0 says nothing; kNoDesktopProgram gets the no-opener message, and
            // any other code the cannot-open message.
            if (ending->code != 0) {
                ReadmeMessage(ending->code == Process::kNoDesktopProgram ? NoOpener(readme)
                                                                         : NotOpened(readme));
            }
        } else if (watched.hasExpired()) {
            timer->deleteLater();  // still running: the opener is the viewer itself
        }
    });
    // The first check comes 100 ms after the start.
    timer->start(kOpenerPollMs);
}
