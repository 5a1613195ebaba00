// Lyric entry of the main window: the lyric line, the inline lyric box and the alias menu.
#include <QAction>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "EventHook.h"
#include "Form1.h"
#include "LyricLineScan.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PictureBox.h"
#include "PopupMenus.h"
#include "RuntimeError.h"
#include "SongLength.h"
#include "Twips.h"
#include "frmEditBox.h"

namespace {

// Separates lines in undo and redo history text, and stands for word breaks while Text2 is being
// edited in the dialog.
const QString kCrLf = QStringLiteral("\r\n");
const QString kLyricChange = QStringLiteral("歌詞の変更");
// Enter and Esc use the same codes that Text1_KeyPress tests for.
constexpr qint16 kEnter = 13;
constexpr qint16 kEsc = 27;
constexpr qint16 kFalse = 0;

// Returns the note's PROP history line. Edits capture it before and after a change, and those two
// lines form the undo/redo pair.
QString Prop(const SongModel& song, qint32 index) { return song.NoteHistoryLine(QStringLiteral("PROP"), index); }

}  // namespace

void Form1::ConnectLyricHandlers() {
    connect(cmdLyricIns, &QPushButton::clicked, this, [this] { cmdLyricIns_Click(); });
    connect(cmdLyricRepl, &QPushButton::clicked, this, [this] { cmdLyricRepl_Click(); });
    connect(mnSetTempo, &QAction::triggered, this, [this] { mnSetTempo_Click(); });
    connect(mnW0[0], &QAction::triggered, this, [this] { mnW0_Click(0); });
    // Text1 is the inline lyric box. Only Enter and Esc reach Text1_KeyPress; any other key goes
    // on to the line edit untouched.
    EventHook::Install(*Text1, [this](QEvent& e) {
        if (e.type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent&>(e).key();
            qint16 ascii = key == Qt::Key_Return || key == Qt::Key_Enter ? kEnter : key == Qt::Key_Escape ? kEsc : 0;
            if (ascii == 0) return false;
            Text1_KeyPress(ascii);
            return ascii == 0;
        }
        if (e.type() == QEvent::FocusOut) {
            // A pop-up or another window taking the keyboard for a while does not leave the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent&>(e).reason();
            // Any other loss of focus, such as a click on the roll, commits the box through
            // Text1_LostFocus.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) Text1_LostFocus();
        }
        return false;
    });
    // The double-click is consumed, so the line edit does not also run its own word selection.
    EventHook::Install(*Text2, [this](QEvent& e) {
        if (e.type() != QEvent::MouseButtonDblClick) return false;
        Text2_DblClick();
        return true;
    });
    // A left release on the tempo box runs txtTempo_Click. Returning false still leaves the click
    // to the edit.
    EventHook::Install(*txtTempo, [this](QEvent& e) {
        if (e.type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent&>(e).button() == Qt::LeftButton) {
            txtTempo_Click();
        }
        return false;
    });
}

// ---- The lyric line ----

void Form1::EnterLyricLine(bool& InsertMode) {
    // Scans Text2 into words. Each word is either inserted as a new note from the selection start,
    // or written over the lyrics of sung notes in the selection. The whole line becomes a single
    // history entry. InsertMode is only read here.
    TrapErrors([&] {
        if (Conventions::Trim(Text2->text()).isEmpty()) return;
        const std::vector<LyricLineScan::LyricWord> words =
            LyricLineScan::Scan(Text2->text(), Song.DefaultLength);
        // An empty song can only be inserted into, whichever button was used.
        const bool insert = InsertMode || Song.NoteCount == 0;
        const qint32 a = std::min(Song.SelStart, Song.SelEnd);
        qint32 b = std::max(Song.SelStart, Song.SelEnd);
        if (b == Song.NoteCount) b = 99999;  // the caret after the last note: no upper limit
        if (insert) {
            qint64 added = 0;
            for (const LyricLineScan::LyricWord& w : words) added += w.length;
            // The total length of all words is checked before any note is added, so a line that
            // does not fit adds nothing.
            SongLength::CheckRoom(Song.Lengs, Song.NoteCount, added);
        }
        Song.SelStart = a;
        qint32 k = a;
        QString undo, redo;
        for (const LyricLineScan::LyricWord& w : words) {
            if (insert) {
                Song.InsertToneOrRaise(k, w.length, w.word, w.note, false);
                const QString at = QString::number(k);
                // Undo lines are prepended, so undo deletes the last inserted note first. For
                // example, words placed at 3 and 4 give "DEL 4 4" before "DEL 3 3", with tabs
                // between the fields.
                undo = QStringLiteral("DEL\t") + at + u'\t' + at + kCrLf + undo;
                redo += Song.NoteHistoryLine(QStringLiteral("INS"), k) + kCrLf;
                ++k;
                continue;
            }
            // Replacing stops at the end of the song or after the selection end b; any words left
            // over are dropped.
            if (k >= Song.NoteCount || k > b) break;
            while (k < Song.NoteCount && NoteMan::IsRest(Song.Words.at(k))) ++k;
            if (k == Song.NoteCount) {
                k = Song.NoteCount + 1;  // no sung note left: the next word ends the scan
                continue;
            }
            undo += Prop(Song, k) + kCrLf;
            Song.SetLyric(k, w.word);
            redo += Prop(Song, k) + kCrLf;
            ++k;
        }
        // k is one past the last note handled. Inserting two words at 3, for example, leaves the
        // selection at 3..4.
        Song.SelEnd = k - 1;
        // When no note changed, the method skips the redraw, the modified flag and the history
        // entry.
        if (undo.isEmpty()) return;
        RedrawAll();
        Song.SetModified(true);
        Song.PushHistory(undo, redo, insert ? QStringLiteral("挿入") : QStringLiteral("歌詞の置換え"));
    });
}

void Form1::cmdLyricIns_Click() {
    bool insert = true;
    EnterLyricLine(insert);
    Picture2->setFocus();
}

void Form1::cmdLyricRepl_Click() {
    if (Song.NoteCount > 0) {
        bool insert = false;
        EnterLyricLine(insert);
    }
    Picture2->setFocus();
}

void Form1::Text2_DblClick() {
    TrapErrors([this] {
        QString t = Text2->text();
        // Each word becomes one line in the editor dialog. The result is joined back with spaces
        // for the single-line box.
        t.replace(u' ', kCrLf);
        frmEditBox::ShowDialog(t, this);
        t.replace(kCrLf, QStringLiteral(" "));
        Text2->setText(t);
    });
}

// ---- The inline lyric box ----

void Form1::ShowLyricBox(qint32 i) {
    // Puts Text1 over note i's rectangle, filled with its lyric and fully selected. It also makes
    // i the selection start, which CommitLyricBox and Text1_KeyPress later read as the note being
    // edited.
    TrapErrors([&] {
        Song.CheckNote(i);
        // NoteRect may hold fewer entries than the song, so an index past it raises a subscript
        // error instead of reading outside.
        if (size_t(i) >= NoteRect.size()) throw RuntimeError(ErrSubscript);
        const NoteRectRecord& r = NoteRect[size_t(i)];
        Twips::SetTop(*Text1, r.Y);
        // A note scrolled off the left (X below -1) gets the box at 0, so the box stays visible.
        Twips::SetLeft(*Text1, r.X < -1 ? 0 : r.X);
        Text1->setText(Song.Words.at(i));
        Text1->selectAll();
        Text1->show();
        Text1->raise();
        Text1->setFocus();
        Song.SelStart = i;
    });
}

// Returns true only when a visible box held text that differs from the note's lyric. A visible box
// is hidden in every case, whether or not anything changed.
bool Form1::CommitLyricBox() {
    if (Text1->isHidden()) return false;
    Text1->hide();
    const qint32 s = Song.SelStart;
    Song.CheckNote(s);
    // Unchanged text adds no history entry and does not mark the song modified.
    if (Text1->text() == Song.Words.at(s)) return false;
    const QString before = Prop(Song, s);
    Song.SetLyric(s, Text1->text());
    const QString after = Prop(Song, s);
    Song.SetModified(true);
    Song.PushHistory(before, after, kLyricChange);
    RedrawAll();
    return true;
}

// Esc cancels without writing. Enter writes the lyric and steps to the next sung note. Setting
// KeyAscii to 0 marks the key as used.
void Form1::Text1_KeyPress(qint16& KeyAscii) {
    if (KeyAscii == kEsc) {
        KeyAscii = 0;
        // Clearing the guard lets the next Enter released on the roll open the box again.
        LyricBoxGuard = kFalse;
        Text1->hide();
        Picture2->setFocus();
        return;
    }
    if (KeyAscii != kEnter) return;
    KeyAscii = 0;
    TrapErrors([this] {
        Text1->hide();
        // With the caret after the last note there is no lyric to write; only the selection is
        // reset to that caret.
        if (Song.SelStart < Song.NoteCount) {
            const qint32 s = Song.SelStart;
            Song.CheckNote(s);
            if (Text1->text() != Song.Words.at(s)) {
                const QString before = Prop(Song, s);
                Song.SetLyric(s, Text1->text());
                Song.PushHistory(before, Prop(Song, s), kLyricChange);
            }
            // Steps through the same action as the Right arrow, which scrolls when needed and
            // skips rests.
            mnNoteNext->trigger();
            if (Song.SelStart < Song.NoteCount) CurrentNote = Song.SelStart;
            RedrawAll();
        } else {
            CurrentNote = -1;
            Song.SelStart = Song.SelEnd = Song.NoteCount;
        }
    });
    // Focus returns to the roll in both cases. The Enter release then reaches the roll without a
    // recorded press, and the key hook clears LyricBoxGuard.
    Picture2->setFocus();
}

void Form1::Text1_LostFocus() {
    TrapErrors([this] { CommitLyricBox(); });
}

// ---- The alias menu ----

void Form1::ShowAliasMenu(qint16& Index) {
    // Fills mnTest3 with the aliases that share the mora of the note's lyric and pops it up at the
    // pointer. An empty list shows no menu and leaves CurrentNote unchanged.
    Song.CheckNote(Index);
    const QStringList list = OtoSettings::ListSameMoraAliases(Song.Words.at(Index));
    if (list.isEmpty()) return;
    for (qsizetype j = 0; j < list.size(); ++j) {
        // Missing items are created on demand. Each captures its own index, so mnW0_Click knows
        // which entry was chosen.
        if (size_t(j) >= mnW0.size()) {
            QAction* item = mnTest3->addAction(QString());
            item->setObjectName(QStringLiteral("mnW0"));
            const int index = int(j);
            connect(item, &QAction::triggered, this, [this, index] { mnW0_Click(index); });
            mnW0.push_back(item);
        }
        // The alias itself is kept apart from the caption, where "&" marks a shortcut.
        QString caption = list[j];
        mnW0[size_t(j)]->setText(caption.replace(u'&', QStringLiteral("&&")));
        // The data holds the alias without the doubled ampersands, and mnW0_Click prefers it over
        // the caption.
        mnW0[size_t(j)]->setData(list[j]);
    }
    // Items left over from a longer earlier list are deleted, but at least one is always kept,
    // because mnW0[0] is wired once in ConnectLyricHandlers. For example, a list of 2 after one of
    // 5 deletes 3 items.
    while (mnW0.size() > size_t(std::max<qsizetype>(list.size(), 1))) {
        delete mnW0.back();
        mnW0.pop_back();
    }
    // Records which note the menu belongs to; mnW0_Click writes the chosen alias there.
    CurrentNote = Index;
    PopupMenus::Exec(*mnTest3, QCursor::pos());
}

void Form1::mnW0_Click(int Index) {
    TrapErrors([&] {
        if (CurrentNote < 0) return;
        Song.CheckNote(CurrentNote);
        const QString before = Prop(Song, CurrentNote);
        if (Index < 0 || size_t(Index) >= mnW0.size()) throw RuntimeError(ErrSubscript);
        const QAction* item = mnW0[size_t(Index)];
        // Set directly: a chosen alias copies no voice bank values.
        Song.Words[CurrentNote] = item->data().isValid() ? item->data().toString() : item->text();
        const QString after = Prop(Song, CurrentNote);
        // Choosing the alias the note already has leaves no history entry.
        if (after == before) return;
        Song.SetModified(true);
        Song.PushHistory(before, after, kLyricChange);
        RedrawAll();
    });
}
