// The main window's piano roll editing: navigation, positions and range selection, the mouse press and
// its drag tracking.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "LineControl.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "PictureBox.h"
#include "PopupMenus.h"
#include "RollEdit.h"
#include "RuntimeError.h"
#include "ScrollBar.h"
#include "Shape.h"
#include "SongLength.h"
#include "StatusBar.h"
#include "Twips.h"
#include "VbColor.h"

namespace {

// The button values that ButtonOf gives for left and right.
constexpr int kLeft = 1;
constexpr int kRight = 2;

// The same Shift 1, Ctrl 2, Alt 4 sum as the key handling, so Shift tests against 1, 2, 3 and 4 in
// this file mean Shift, Ctrl, Ctrl+Shift and Alt alone.
int ShiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) + (m & Qt::ControlModifier ? 2 : 0) +
           (m & Qt::AltModifier ? 4 : 0);
}

int ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

// A move reports every button held, summed, while press and release report only the one button
// that changed.
int ButtonsOf(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) + (b & Qt::RightButton ? 2 : 0) + (b & Qt::MiddleButton ? 4 : 0);
}

}  // namespace

// ---- Events ----

bool Form1::RollMouseEvent(QEvent* event) {
    // Press, release and move get twip coordinates and modifiers; returning true keeps them from
    // the widget's own handling. A double-click carries no position, because it uses CurrentNote
    // and InStrip set by the press before it.
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(event);
            // Pixels become twips once, here.
            const double X = Twips::FromPixels(int(m->position().x()));
            const double Y = Twips::FromPixels(int(m->position().y()));
            const int shift = ShiftState(m->modifiers());
            if (event->type() == QEvent::MouseButtonPress) {
                Picture2_MouseDown(ButtonOf(m->button()), shift, X, Y);
            } else if (event->type() == QEvent::MouseButtonRelease) {
                Picture2_MouseUp(ButtonOf(m->button()), shift, X, Y);
            } else {
                Picture2_MouseMove(ButtonsOf(m->buttons()), shift, X, Y);
            }
            return true;
        }
        case QEvent::MouseButtonDblClick:
            Picture2_DblClick();
            return true;
        default:
            return false;
    }
}

void Form1::ConnectMouseHandlers() {
    // Tracking delivers moves with no button held, which MouseMoveSteps uses to set the hover
    // pointer.
    Picture2->setMouseTracking(true);
    Picture2->installEventFilter(this);
    OnTriggered(mnNoteNext, &Form1::mnNoteNext_Click);
    OnTriggered(mnNoteBack, &Form1::mnNoteBack_Click);
    OnTriggered(mnNoteTop, &Form1::mnNoteTop_Click);
    OnTriggered(mnNoteLast, &Form1::mnNoteLast_Click);
    OnTriggered(mnGotoTop, &Form1::mnGotoTop_Click);
    OnTriggered(mnGotoEnd, &Form1::mnGotoEnd_Click);
    OnTriggered(mnSelectNotes, &Form1::mnSelectNotes_Click);
    connect(cmdNoteTop, &QPushButton::clicked, this, [this] { cmdNoteTop_Click(); });
    connect(cmdNoteLast, &QPushButton::clicked, this, [this] { cmdNoteLast_Click(); });
    connect(cmdGoTop, &QPushButton::clicked, this, [this] { cmdGoTop_Click(); });
    connect(cmdGoEnd, &QPushButton::clicked, this, [this] { cmdGoEnd_Click(); });
    // The timer repeats, but its handler stops it on the first timeout, so each start gives one
    // note-off.
    tmrMidiNote->setSingleShot(false);
    connect(tmrMidiNote, &QTimer::timeout, this, [this] { tmrMidiNote_Timer(); });
}

// ---- Scrolling and navigation ----

double Form1::VisibleTicks() const {
    // A note of length L is drawn L / Zoom twips wide, so the free width times Zoom is the length
    // that fits. For example, 10000 twips wide with a 255-twip scroll bar at Zoom 2 gives
    // (10000-255-1650)*2 = 16190.
    return (Picture2->ScaleWidth() - Twips::Width(*VScroll1) - 1650) * Zoom;
}

// Each scroll step is 1920 length units. E is where note Index ends; with E = 20000 and 16190
// visible, ceil(3810/1920) = 2 steps. A negative result clamps to 0.
void Form1::NoteToRightEdge(qint32 Index) {
    double E = 0;
    for (qint32 k = 0; k <= Index; ++k) E += Song.Lengs.at(k);
    const double h = std::ceil((E - VisibleTicks()) / 1920);
    HScroll1->SetValue(Conventions::CInt(std::max(0.0, h)));
}

// Returns true only when it scrolled. A note counts as inside when it starts right of the left
// edge and ends before the visible width. Otherwise the step holding its start goes to the left;
// for example S = 5000 gives floor(5000/1920) = 2.
bool Form1::NoteToInSideWindow(qint32 Index) {
    if (Index < 0 || Index >= Song.NoteCount) return false;
    double S = 0;
    for (qint32 k = 0; k < Index; ++k) S += Song.Lengs.at(k);
    const double a = S - HScroll1->Value() * 1920.0;
    const double b = Conventions::RoundHalfEven(Song.Lengs.at(Index) + a);
    if (a > 0 && b < VisibleTicks()) return false;
    HScroll1->SetValue(Conventions::CInt(std::max(0.0, std::floor(S / 1920))));
    return true;
}

void Form1::NoteToLeftEdge(qint32 Index) {
    double S = 0;
    for (qint32 k = 0; k < Index; ++k) S += Song.Lengs.at(k);
    // For example, S = 3840 at Zoom 2 gives floor(2 + 1.625) = 3.
    HScroll1->SetValue(Conventions::CInt(std::floor(S / 1920 + Zoom * 0.8125)));
}

// Finds the first sung note after the selection start; if none exists, nothing changes. d runs
// from the current box's right edge, adding each following length in twips, so it marks the
// candidate's right end. The view scrolls only when that end passes the picture width.
void Form1::mnNoteNext_Click() {
    TrapErrors([this] {
        const qint32 i = Song.SelStart;
        if (i >= Song.NoteCount) return;
        double d = double(NoteRect.at(size_t(i)).X) + NoteRect.at(size_t(i)).Width;
        for (qint32 j = i + 1; j < Song.NoteCount; ++j) {
            d += Song.Lengs.at(j) / double(Zoom);
            if (NoteMan::IsRest(Song.Words.at(j))) continue;
            if (d > Picture2->ScaleWidth()) {
                NoteToRightEdge(j);
                DrawRollBackground();
            }
            Song.SelStart = Song.SelEnd = CurrentNote = j;
            DrawNotes();
            return;
        }
    });
}

void Form1::mnNoteBack_Click() {
    TrapErrors([this] {
        const qint32 i = Song.SelStart;
        // Needs a selection start from 1 to NoteCount-1. The view scrolls only when the chosen
        // note's box begins left of the view.
        if (i <= 0 || i >= Song.NoteCount) return;
        for (qint32 j = i - 1; j >= 0; --j) {
            if (NoteMan::IsRest(Song.Words.at(j))) continue;
            if (NoteRect.at(size_t(j)).X < 0) {
                NoteToLeftEdge(j);
                DrawRollBackground();
            }
            Song.SelStart = Song.SelEnd = CurrentNote = j;
            DrawNotes();
            return;
        }
    });
}

void Form1::mnNoteTop_Click() {
    TrapErrors([this] {
        double S = 0;
        // The loop stops at the first sung note, so S sums only the rests before it, which is that
        // note's start.
        for (qint32 i = 0; i < Song.NoteCount; ++i) {
            if (NoteMan::IsRest(Song.Words.at(i))) {
                S += Song.Lengs.at(i);
                continue;
            }
            const double b = S / 1920 - 0.5;
            // Scrolls to half a step before the note, and never below 0. For example, S = 0 gives
            // -0.5, so the view stays at 0.
            HScroll1->SetValue(b > 0 ? Conventions::CInt(b) : 0);
            Song.SelStart = Song.SelEnd = CurrentNote = i;
            RedrawAll();
            return;
        }
    });
}

void Form1::mnNoteLast_Click() {
    TrapErrors([this] {
        for (qint32 i = Song.NoteCount - 1; i >= 0; --i) {
            if (NoteMan::IsRest(Song.Words.at(i))) continue;
            double S = 0;
            for (qint32 k = 0; k < i; ++k) S += Song.Lengs.at(k);
            // For example, S = 7680 gives floor(4 - 0.5) = 3.
            HScroll1->SetValue(Conventions::CInt(std::max(0.0, std::floor(S / 1920 - 0.5))));
            Song.SelStart = Song.SelEnd = CurrentNote = i;
            RedrawAll();
            return;
        }
    });
}

void Form1::cmdNoteTop_Click() {
    mnNoteTop_Click();
    // The buttons give the roll focus back, so arrow and letter keys reach the roll's key hook
    // again.
    Picture2->setFocus();
}

void Form1::cmdNoteLast_Click() {
    mnNoteLast_Click();
    Picture2->setFocus();
}

void Form1::mnGotoTop_Click() {
    // The two calls are guarded apart, so the redraw still runs when setting the scroll value
    // fails.
    IgnoreErrors([this] { HScroll1->SetValue(HScroll1->Min()); });
    IgnoreErrors([this] { RedrawAll(); });
}

void Form1::mnGotoEnd_Click() {
    IgnoreErrors([this] { HScroll1->SetValue(HScroll1->Max()); });
    IgnoreErrors([this] { RedrawAll(); });
}

void Form1::cmdGoTop_Click() {
    mnGotoTop_Click();
    Picture2->setFocus();
}

void Form1::cmdGoEnd_Click() {
    mnGotoEnd_Click();
    Picture2->setFocus();
}

// Selects from the first to the last sung note, with any rests between them included. An empty or
// all-rest song keeps its selection.
void Form1::mnSelectNotes_Click() {
    TrapErrors([this] {
        qint32 first = -1, last = -1;
        for (qint32 i = 0; i < Song.NoteCount; ++i) {
            if (NoteMan::IsRest(Song.Words.at(i))) continue;
            if (first < 0) first = i;
            last = i;
        }
        if (first < 0) return;
        Song.SelStart = first;
        Song.SelEnd = last;
        RedrawAll();
    });
}

// ---- Positions and range selection ----

qint32 Form1::InsertIndexAtX(float& x) { return RollEdit::InsertIndexAtX(NoteRect, Song.NoteCount, x); }

float Form1::InsertPointX(float& x) { return float(RollEdit::InsertPointX(NoteRect, Song.NoteCount, x)); }

// Moves every note box to its place for the current scroll, paints it by selection, and totals the
// selected time into the status bar. Line1 is the anchor and Line2 the moving edge. Shift 1 adds
// to the existing selection. Only Commit stores the new range.
void Form1::SelectRange(qint16& ShiftState, bool Commit) {
    const AppSettings& s = GlobalSettings::App();
    const double W = Picture2->ScaleWidth();
    const double m = Line2->X1();
    for (NoteRectRecord& r : NoteRect) {
        if (!(r.X <= m && m <= double(r.X) + r.Width)) continue;
        // d is -1 when the box under the moving edge starts left of the view, +1 when it ends past
        // the width, and 0 when fully visible.
        const int d = r.X < 0 ? -1 : double(r.X) + r.Width > W ? 1 : 0;
        if (d != 0) {
            const int v = HScroll1->Value() + d;
            if (HScroll1->Min() <= v && v <= HScroll1->Max()) {
                HScroll1->SetValue(v);
                // The anchor moves by one step in twips, so it stays on the same note. At Zoom 2,
                // for example, scrolling right shifts Line1 960 twips left.
                const double shifted = Line1->X1() - d * 1920.0 / Zoom;
                Line1->SetX1(shifted);
                Line1->SetX2(shifted);
            }
        }
        break;
    }
    const double left = std::min(Line1->X1(), Line2->X1());
    const double right = std::max(Line1->X1(), Line2->X1());
    // When no note is selected, start and end stay at NoteCount, the caret after the last note.
    qint32 newStart = Song.NoteCount, newEnd = Song.NoteCount;
    const bool keep = ShiftState == 1;
    if (keep) {
        newStart = Song.SelStart;
        newEnd = Song.SelEnd;
    }
    bool first = false;
    double seconds = 0;
    // Notes begin 1560 twips in, less the scrolled steps converted to twips.
    double x0 = -HScroll1->Value() * 1920.0 / Zoom + 1560;
    const bool curveView = CurveView();
    for (qint32 i = 0; i < Song.Words.size(); ++i) {
        NoteRectRecord& r = NoteRect.at(size_t(i));
        const qint32 L = Song.Lengs.at(i);
        const float w = float(L / double(Zoom));
        // A zero tempo is filled from the song, or with 120 when the song has none. This keeps the
        // seconds sum below from dividing by zero.
        if (r.Tempo == 0) r.Tempo = Song.Tempo > 0 ? Song.Tempo : 120;
        r.X = float(x0);
        // The box is 15 twips wider than the note. Drawing subtracts the 15 again, and hit tests
        // use the wider box.
        r.Width = w + 15;
        // True when the note's span overlaps the area between the two lines.
        const bool inRange = x0 + w >= left && x0 <= right;
        const bool selected = inRange || (keep && NoteConv::InRange(Song.SelStart, i, Song.SelEnd, 0));
        const bool rest = NoteMan::IsRest(Song.Words.at(i));
        qint32 fill, text;
        // The first selected note gets the TOP colours and becomes the start; later selected notes
        // get the SEL colours.
        if (selected && !first) {
            fill = rest ? s.COLOR_NOTE_RTOP : s.COLOR_NOTE_TOP;
            text = s.COLOR_NOTE_TTOP;
            newStart = i;
            first = true;
        } else if (selected) {
            fill = rest ? s.COLOR_NOTE_RSEL : s.COLOR_NOTE_SEL;
            text = s.COLOR_NOTE_TSEL;
        } else {
            fill = rest ? s.COLOR_NOTE_RNOR : s.COLOR_NOTE_NOR;
            text = s.COLOR_NOTE_TNOR;
        }
        if (selected) {
            newEnd = i;
            // For example, length 480 at tempo 120 adds 480/120/32 = 0.125 seconds.
            seconds += L / double(r.Tempo) / 32;
        }
        // Positions are updated for every note, but only notes at least partly on screen are
        // painted.
        if (x0 + w > 0 && x0 < W) {
            if (!curveView) {
                const double rx = r.X + r.Width - 15, by = r.Y + r.Height - 15;
                Picture2->FilledBox(r.X, r.Y, rx, by, fill);
                Picture2->Box(r.X, r.Y, rx, by, text);
                Picture2->SetForeColor(text);
                Picture2->CurrentX = r.X + 15;
                Picture2->CurrentY = r.Y + 15;
                Picture2->Print(Song.Words.at(i));
            } else if (!rest) {
                Picture2->FilledBox(r.X, r.Y + RowHeight - 30, r.X + r.Width - 15, r.Y + RowHeight, fill);
            }
        }
        x0 += w;
    }
    Picture2->SetForeColor(s.COLOR_FORE);
    if (Commit) {
        Song.SelStart = newStart;
        Song.SelEnd = newEnd;
    }
    if (Song.NoteCount > 0 && Song.SelStart < Song.NoteCount) {
        txtTempo->setText(
            Conventions::Format(NoteRect.at(size_t(Song.SelStart)).Tempo, QStringLiteral("0.00")));
    }
    StatusBar1->SetPanelText(
        2, Conventions::Format(seconds, QStringLiteral("0.000000")) + QStringLiteral(" sec"));
}

// ---- Intensity and preview ----

qint32 Form1::GetIntensity(qint32 i) const {
    // The intensity is the second tab field. A missing or empty field gives 100, and "a\t80" gives
    // 80.
    const QStringList fields = Song.Datas.at(i).split(u'\t');
    if (fields.size() < 2 || fields[1].isEmpty()) return 100;
    return Conventions::CLng(Conventions::Val(fields[1]));
}

void Form1::SetIntensity(qint32 i, qint32 v) {
    QStringList fields = NoteMan::SplitRecord(Song.Datas.at(i));
    // Rewrites only field 1 and leaves the other fields as they were.
    fields[1] = QString::number(v);
    Song.Datas[i] = NoteMan::JoinRecord(fields);
}

bool Form1::PreviewNoteOn(qint32 note) { return Midi.PreviewNoteOn(qint16(note)); }

void Form1::PreviewNoteOff() { Midi.PreviewNoteOff(); }

void Form1::SpeakScale(qint32 note) { Midi.SpeakScale(note); }

void Form1::tmrMidiNote_Timer() {
    // Ends the preview note started when a pencil note was inserted.
    PreviewNoteOff();
    tmrMidiNote->stop();
}

// ---- Mouse press ----

void Form1::HideDragFeedback() {
    // Used when a mouse step throws, so no ghost shape or range line stays on screen.
    Shape1->hide();
    Line1->hide();
    Line2->hide();
}

void Form1::Picture2_MouseDown(int Button, int Shift, double X, double Y) {
    if (!TrapErrors([&] { MouseDownSteps(Button, Shift, X, Y); })) HideDragFeedback();
}

// Tries in order: Alt+right preview, pitch points, vibrato handles, note bodies, then empty space.
// Each stage runs only if none before it handled the press. An open lyric box is committed first,
// so the press never works on a stale lyric.
void Form1::MouseDownSteps(int Button, int Shift, double X, double Y) {
    const double R = RowHeight;
    const qint32 S = Song.SelStart;
    CommitLyricBox();
    CurrentNote = -1;
    PointIndex = -1;
    bool handled = false;
    bool pitchControl = false;

    if (Button == kRight && Shift == 4) {
        const int hit = RollEdit::HitTestNote(NoteRect, X, Y);
        if (hit < 0) {
            // The row under the pointer, counted with the scroll, gives the note number from 84
            // down. For example, 1.5 rows down at scroll 20 gives 84 - 21 = 63. MidiPreview makes
            // the release send the note-off.
            const qint32 n = 84 - qint32(std::floor(Y / R + VScroll1->Value()));
            PreviewNoteOn(n);
            MidiPreview = true;
        } else if (!NoteMan::IsRest(Song.Words.at(hit))) {
            qint32 first = hit, last = hit;
            PlaySelection(first, last);
        }
        handled = true;
    }

    if (!handled) {
        const int k = RollEdit::HitTestPoint(Mode2Points, X, Y);
        if (k >= 0) {
            handled = true;
            PointIndex = qint16(k);
            const HandleBox box = RollEdit::PointGrabBox(Mode2Points[size_t(k)]);
            if (Button == kLeft) {
                PitchPointDrag = true;
                DragX = Conventions::CLng(X);
                DragY = Conventions::CLng(Y);
                Twips::SetLeft(*shpHandle, box.Left);
                Twips::SetTop(*shpHandle, box.Top);
                shpHandle->show();
                // The previous note's line is captured as well, because CommitPitchPoint also
                // changes and uncaches note S-1.
                DragBefore = Song.NoteHistoryLine(QStringLiteral("PROP"), S);
                if (S > 0)
                    DragBefore +=
                        QStringLiteral("\r\n") + Song.NoteHistoryLine(QStringLiteral("PROP"), S - 1);
            } else if (Button == kRight && k == 0) {
                pitchControl = true;
            } else if (Button == kRight) {
                QStringList shapes =
                    NoteMan::GetNoteOption(Song.Datas.at(S), QStringLiteral("PBM")).split(u' ');
                // PBM has one entry per segment, and segment k-1 ends at point k. An empty entry
                // counts as " " (index 0), while "s", "r" and "j" give 1 to 3. An unknown entry
                // gives -1, so no item is checked.
                if (shapes.size() < k) shapes.resize(k);
                const int index = int(QStringLiteral(" srj").indexOf(
                    shapes[k - 1].isEmpty() ? QStringLiteral(" ") : shapes[k - 1]));
                for (size_t c = 0; c < mnCurve.size(); ++c) {
                    mnCurve[c]->setCheckable(true);
                    mnCurve[c]->setChecked(int(c) == index);
                }
                PopupMenus::Exec(*mnTest4, QCursor::pos());
            }
        }
    }

    // Reset before the handle test; MouseUpSteps treats -1 as "no handle pressed".
    HandleIndex = -1;
    if (!handled) {
        const int j = RollEdit::HitTestHandle(VibratoHandles, X, Y);
        if (j >= 0) {
            handled = true;
            HandleIndex = qint16(j);
            if (Button == kLeft) {
                VibratoHandleDrag = true;
                DragX = Conventions::CLng(X);
                DragY = Conventions::CLng(Y);
                DragBefore = Song.NoteHistoryLine(QStringLiteral("PROP"), S);
            } else if (Button == kRight) {
                pitchControl = true;
            }
        }
    }
    if (pitchControl) ShowPitchControl();

    // A body hit starts a drag. A hit in the band one row below a note only records it as
    // CurrentNote with InStrip set, for a double-click. The loop goes on after a band hit, so a
    // later body hit still wins.
    for (size_t i = 0; i < NoteRect.size() && !handled; ++i) {
        const NoteRectRecord& r = NoteRect[i];
        const double right = double(r.X) + r.Width;
        if (RollEdit::InBox(r.X, r.Y, right, double(r.Y) + r.Height, X, Y)) {
            CurrentNote = qint32(i);
            InStrip = false;
            BeginNoteDrag(qint32(i), Button, Shift, X - r.X, Y - r.Y);
            handled = true;
        } else if (RollEdit::InBox(r.X, double(r.Y) + R, right, double(r.Y) + r.Height + R, X, Y)) {
            CurrentNote = qint32(i);
            InStrip = true;
        }
    }
    if (handled) return;

    // A left press in empty space below the top row either shows a pencil ghost or starts a range
    // selection. The ghost snaps to the insert point and the row, with its width taken from
    // Combo1's length. The selection uses two lines one twip apart.
    if (Y > R && Button == kLeft) {
        PencilDrag = true;
        if (IsPencilMode(Shift)) {
            float x = float(X);
            Twips::Move(*Shape1, InsertPointX(x), std::floor(Y / R) * R,
                        Combo1->currentData().toInt() / double(Zoom), R);
            Shape1->show();
        } else {
            const double H = Picture2->ScaleHeight();
            Line1->SetPoints(X, R, X, H);
            Line2->SetPoints(X + 1, R, X + 1, H);
            Line1->show();
            Line2->show();
            qint16 shift = qint16(Shift);
            SelectRange(shift, false);
            if (Song.SelStart < Song.NoteCount) CurrentNote = Song.SelStart;
        }
    }
    DrawNotes();
}

void Form1::BeginNoteDrag(qint32 i, int Button, int Shift, double dx, double dy) {
    const NoteRectRecord box = NoteRect.at(size_t(i));
    const double R = RowHeight;
    if (Button == kLeft) {
        IgnoreErrors([this] { CommitLyricBox(); });
        // Shift widens the selection to reach i, but never shrinks it.
        if (Shift == 1) {
            // Not a move of a selection: a drag with Shift is a copy of this note.
            MultiMoveCopy = false;
            if (i < Song.SelStart) {
                Song.SelStart = i;
            } else if (i > Song.SelEnd) {
                Song.SelEnd = i;
            }
        } else if (NoteConv::InRange(Song.SelStart, i, Song.SelEnd, 0) && Song.SelStart != Song.SelEnd) {
            // Pressing inside a selection of several notes keeps it. Whether the drag moves them
            // together is a setting.
            MultiMoveCopy = GlobalSettings::App().MultiMove;
        } else {
            MultiMoveCopy = false;
            Song.SelStart = Song.SelEnd = i;
            IgnoreErrors([&] { ShowTempo(box.Tempo); });
        }
        // The intensity is held in twips, 15 per unit; 100 becomes 1500. TrackNoteDrag clamps the
        // value to 0..3000, which is 0..200.
        IgnoreErrors([&] { DragIntensity = float(GetIntensity(i) * 15); });
        lbNumber->setText(RollEdit::IntensityCaption(DragIntensity));
        lbNumber->adjustSize();
        // In the curve view, a press away from the right edge and above the row's lower 60 twips
        // is an intensity drag and shows the value above the note. Anything else shows the ghost
        // shape over the note.
        if (CurveView() && dx <= box.Width - 60 && dy < R - 60) {
            lbNumber->setStyleSheet(QStringLiteral("color: ") +
                                    VbColor::ToQColor(GlobalSettings::App().COLOR_NOTE_SEL).name());
            Twips::SetTop(*lbNumber, box.Y - R + 30);
            Twips::SetLeft(*lbNumber, std::max(0.0, double(box.X) + 60));
            lbNumber->show();
            IgnoreErrors([&] { Twips::SetWidth(*Shape1, box.Width); });
        } else {
            IgnoreErrors([&] { Twips::Move(*Shape1, box.X, box.Y, box.Width, box.Height); });
            Shape1->show();
        }
        IgnoreErrors([this] { DrawNotes(); });
        NoteDrag = true;
        // The press offset inside the note decides the drag kind in TrackNoteDrag: within 60 twips
        // of the right edge it resizes, in the curve view's upper part it changes intensity, and
        // otherwise it moves.
        DragX = Conventions::CLng(dx);
        DragY = Conventions::CLng(dy);
    } else if (Button == kRight) {
        // A right press inside the selection keeps the selection for the menu shown on release.
        if (i < std::min(Song.SelStart, Song.SelEnd) || i > std::max(Song.SelStart, Song.SelEnd)) {
            Song.SelStart = Song.SelEnd = i;
            IgnoreErrors([&] { ShowTempo(box.Tempo); });
            IgnoreErrors([this] { DrawNotes(); });
        }
    }
}

void Form1::Picture2_DblClick() {
    if (CurrentNote < 0) return;
    if (InStrip) {
        // A double-click in the band below a note opens tone properties only in the curve view
        // with ParamView 1. Otherwise it opens the lyric box.
        if (CurveView() && ParamView == 1) mnToneProp_Click();
        return;
    }
    LyricBoxGuard = -1;
    ShowLyricBox(CurrentNote);
}

// ---- Drag tracking ----

double Form1::SelectedMsTwips() const {
    // Twips per millisecond for the selected note's tempo and zoom, or 0 when that note has no
    // box.
    const qint32 S = Song.SelStart;
    if (S < 0 || size_t(S) >= NoteRect.size()) return 0;
    return RollGeometry::MsTwips(NoteRect[size_t(S)].Tempo, Zoom);
}

void Form1::Picture2_MouseMove(int Button, int Shift, double X, double Y) {
    if (!TrapErrors([&] { MouseMoveSteps(Button, Shift, X, Y); })) HideDragFeedback();
}

// The active drag is checked first, in the order vibrato, pitch point, pencil, note. Hover cursors
// apply only when no drag is active.
void Form1::MouseMoveSteps(int Button, int Shift, double X, double Y) {
    const double R = RowHeight;
    const qint32 S = Song.SelStart;
    const RollView view = View();
    if (VibratoHandleDrag) {
        const QStringList V = NoteMan::GetNoteOption(Song.Datas.at(S), QStringLiteral("VBR")).split(u' ');
        // A VBR option with fewer than 6 fields is left unchanged, but the drag origin still moves
        // on.
        if (V.size() >= 6) {
            const QStringList changed = RollEdit::DragVibratoHandle(
                V, HandleIndex, X - DragX, Y - DragY, NoteRect.at(size_t(S)).Width, SelectedMsTwips(), R);
            NoteMan::SetNoteOption(Song.Datas[S], QStringLiteral("VBR"), changed.join(u' '));
            RedrawAll();
        }
        // The origin advances with each move, so each call applies only the step since the last
        // one.
        DragX = Conventions::CLng(X);
        DragY = Conventions::CLng(Y);
        return;
    }
    if (PitchPointDrag) {
        const int i = PointIndex;
        // DragX is not advanced here, so the point moves by the whole offset since the press.
        double nx = Mode2Points.at(size_t(i)).Left + X - DragX;
        double ny = Mode2Points.at(size_t(i)).Top + Y - DragY;
        RollEdit::PointLimits l;
        l.index = i;
        l.points = Mode2Points;
        l.boxX = NoteRect.at(size_t(S)).X;
        l.boxWidth = NoteRect.at(size_t(S)).Width;
        l.base = RollGeometry::RowCentre(view, Song.Notes.at(S));
        l.rowHeight = R;
        l.zoom = Zoom;
        l.first = S == 0;
        if (S > 0) {
            // Before a later note, the pitch point's limit reaches back by the note's Pre value in
            // milliseconds, converted to twips.
            l.sampleStart = NoteRect.at(size_t(S)).X - SelectedMsTwips() * NoteRect.at(size_t(S)).Pre;
            l.previousRest = NoteMan::IsRest(Song.Words.at(S - 1));
            l.previousBase = RollGeometry::RowCentre(view, Song.Notes.at(S - 1));
            l.previousX = NoteRect.at(size_t(S) - 1).X;
        }
        RollEdit::LimitPoint(l, nx, ny);
        // The handle box is drawn 30 twips up and left of the point so it sits centred on it;
        // CommitPitchPoint adds the 30 back.
        Twips::SetLeft(*shpHandle, nx - 30);
        Twips::SetTop(*shpHandle, ny - 30);
        shpHandle->show();
        return;
    }
    if (PencilDrag) {
        if (IsPencilMode(Shift)) {
            // The ghost's width follows the pointer from the ghost's left edge, and its top snaps
            // to the row under the pointer.
            const double w = RollEdit::PencilWidth(X - Twips::Left(*Shape1), Zoom);
            Twips::SetTop(*Shape1, std::floor(Y / R) * R);
            Twips::SetWidth(*Shape1, w);
        } else {
            Line2->SetX1(X);
            Line2->SetX2(X);
            qint16 shift = qint16(Shift);
            SelectRange(shift, false);
        }
        return;
    }
    if (NoteDrag && CurrentNote >= 0 && size_t(CurrentNote) < NoteRect.size()) {
        const NoteRectRecord& box = NoteRect[size_t(CurrentNote)];
        TrackNoteDrag(CurrentNote, Button, Shift, X - box.X, Y - box.Y);
        return;
    }
    if (RollEdit::HitTestPoint(Mode2Points, X, Y) >= 0) {
        Picture2->setCursor(Qt::CrossCursor);
        return;
    }
    const int j = RollEdit::HitTestHandle(VibratoHandles, X, Y, true);
    if (j >= 0) {
        // Each of the eight handle indexes has its own cursor.
        static const Qt::CursorShape shapes[] = {Qt::SizeHorCursor, Qt::CrossCursor,   Qt::SizeVerCursor,
                                                 Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeHorCursor,
                                                 Qt::CrossCursor,   Qt::ArrowCursor};
        Picture2->setCursor(shapes[j]);
        return;
    }
    const int i = RollEdit::HitTestNote(NoteRect, X, Y);
    if (i >= 0) {
        TrackNoteDrag(i, Button, Shift, X - NoteRect[size_t(i)].X, Y - NoteRect[size_t(i)].Y);
    } else {
        // A hover only sets the pointer: the focus stays where the user is typing.
        SetRollPointer(IsPencilMode(Shift));
    }
}

void Form1::TrackNoteDrag(qint32 i, int, int, double dx, double dy) {
    const NoteRectRecord box = NoteRect.at(size_t(i));
    const double R = RowHeight;
    if (NoteDrag) {
        // The width is accepted only in (40/Zoom, 30720/Zoom] twips; at Zoom 2 that is over 20 and
        // up to 15360.
        if (DragX > box.Width - 60) {
            if (40 / Zoom < dx && dx <= 30720 / Zoom) IgnoreErrors([&] { Twips::SetWidth(*Shape1, dx); });
        } else if (CurveView() && DragY < R - 60) {
            // Dragging up raises the value: a press offset of 200 that is now 50 adds 150 to
            // DragIntensity, clamped to 0..3000.
            const double v = std::clamp(double(DragIntensity) + (DragY - dy), 0.0, 3000.0);
            lbNumber->setText(RollEdit::IntensityCaption(v));
            lbNumber->adjustSize();
        } else {
            IgnoreErrors([&] { Twips::SetTop(*Shape1, std::floor((box.Y + dy) / R) * R); });
            // During a multi-note move the ghost changes only its row, not its position across.
            if (!MultiMoveCopy) {
                float x = float(box.X + dx);
                IgnoreErrors([&] { Twips::SetLeft(*Shape1, InsertPointX(x)); });
            }
        }
        return;
    }
    // Hover cursor: resize within 60 twips of the right edge, vertical in the curve view's upper
    // part, the default otherwise.
    if (dx > box.Width - 60) {
        Picture2->setCursor(Qt::SizeHorCursor);
    } else if (!CurveView() || dy >= R - 60) {
        Picture2->unsetCursor();
    } else {
        Picture2->setCursor(Qt::SizeVerCursor);
    }
}

// ---- Mouse release ----

void Form1::Picture2_MouseUp(int Button, int Shift, double X, double Y) {
    if (!TrapErrors([&] { MouseUpSteps(Button, Shift, X, Y); })) HideDragFeedback();
}

void Form1::MouseUpSteps(int Button, int Shift, double X, double Y) {
    const double R = RowHeight;
    const qint32 S = Song.SelStart;
    // The release that ends a preview does nothing else.
    if (MidiPreview) {
        PreviewNoteOff();
        MidiPreview = false;
        return;
    }
    if (VibratoHandleDrag) {
        VibratoHandleDrag = false;
        Song.PushHistory(DragBefore, Song.NoteHistoryLine(QStringLiteral("PROP"), S),
                         QString::fromUtf16(u"ビブラートの変更"));
        Song.SetModified(true);
        // The note's cache is dropped because its vibrato changed.
        services_.DeleteNoteCache(Song.CacheDir, S);
        RedrawAll();
        return;
    }
    if (PitchPointDrag) {
        CommitPitchPoint();
        return;
    }
    if (PencilDrag) {
        Shape1->hide();
        if (IsPencilMode(Shift)) {
            InsertPencilNote();
        } else {
            Line1->hide();
            Line2->hide();
            qint16 shift = qint16(Shift);
            // The release commits the range that earlier moves only drew.
            SelectRange(shift, true);
            if (Song.SelStart < Song.NoteCount) CurrentNote = Song.SelStart;
        }
        PencilDrag = false;
        RedrawAll();
        const qint32 s = Song.SelStart;
        // After a pencil insert the new note is selected, so its tempo is shown and it becomes
        // current.
        if (IsPencilMode(Shift) && s < Song.NoteCount) {
            ShowTempo(NoteRect.at(size_t(s)).Tempo);
            CurrentNote = s;
        }
        return;
    }
    if (NoteDrag) {
        const NoteRectRecord& box = NoteRect.at(size_t(CurrentNote));
        ApplyNoteDrag(CurrentNote, Button, Shift, X - box.X, Y - box.Y);
        return;
    }
    // Only a right release with no handle or point pressed reaches the note action or the context
    // menus.
    if (Button != kRight || HandleIndex != -1 || PointIndex != -1) return;
    const int i = RollEdit::HitTestNote(NoteRect, X, Y);
    if (i >= 0) {
        ApplyNoteDrag(i, Button, Shift, X - NoteRect[size_t(i)].X, Y - NoteRect[size_t(i)].Y);
        return;
    }
    // A release in the top row opens no menu.
    if (Y <= R) return;
    // Ctrl opens note tools and Ctrl+Shift opens the plugin menu; any other state opens mnTest2.
    if (Shift == 2) {
        PopupMenus::Exec(*mnNoteTools, QCursor::pos());
    } else if (Shift == 3) {
        PopupMenus::Exec(*mnPluginParent, QCursor::pos());
    } else {
        PopupMenus::Exec(*mnTest2, QCursor::pos());
    }
}

// Turns the dragged handle's centre into note S's PBS, PBW and PBY options, measured in
// milliseconds from the note box's left edge. It then stores one history entry that covers S and
// S-1.
void Form1::CommitPitchPoint() {
    using Conventions::Val;
    const qint32 S = Song.SelStart;
    const int i = PointIndex;
    const double R = RowHeight;
    const double kms = SelectedMsTwips();
    QString& data = Song.Datas[S];
    // a is the start offset from before the change, the first field of PBS.
    const double a =
        Conventions::CLng(Val(NoteMan::GetNoteOption(data, QStringLiteral("PBS")).section(u';', 0, 0)));
    const QString pbw = NoteMan::GetNoteOption(data, QStringLiteral("PBW"));
    // With no PBW the note has one segment of width "1"; PBY is then padded or cut to the same
    // count.
    QStringList W = pbw.isEmpty() ? QStringList{QStringLiteral("1")} : pbw.split(u' ');
    QStringList Y = NoteMan::GetNoteOption(data, QStringLiteral("PBY")).split(u' ');
    Y.resize(W.size());
    const double nx = Twips::Left(*shpHandle) + 30, ny = Twips::Top(*shpHandle) + 30;
    const double c = RollGeometry::RowCentre(View(), Song.Notes.at(S));
    const double boxX = NoteRect.at(size_t(S)).X;
    // Height above the row centre, floored to a tenth: half a row above gives floor(50)/10 = 5.
    const auto height = [&] { return std::floor((c - ny) / R * 100) / 10; };
    if (i == 0) {
        const double x = std::floor(Conventions::Divide(nx - boxX, kms));
        const qint32 y = Conventions::CLng(height());
        NoteMan::SetNoteOption(data, QStringLiteral("PBS"),
                               QString::number(qint64(x)) + u';' + QString::number(y));
        // The first width absorbs the shift, so later points stay put. For example, a = -50, x =
        // -80 and width 40 give 40 + 80 - 50 = 70, never below 1.
        W[0] = QString::number(std::max(1, Conventions::CLng(Val(W[0]) - x + a)));
        NoteMan::SetNoteOption(data, QStringLiteral("PBW"), W.join(u' '));
    } else {
        const qint32 wOld = Conventions::CLng(Val(W.value(i - 1)));
        double t = a;
        // t is the time of point i-1: the start plus the widths before it.
        for (int k = 0; k <= i - 2; ++k) t = Conventions::CLng(t + Val(W[k]));
        const qint32 wNew = qint32(std::floor((nx - boxX) / kms - t));
        if (W.size() < i) W.resize(i);
        W[i - 1] = QString::number(wNew);
        // The end point has no following width, and its height is not written.
        const bool last = i >= W.size();
        if (!last) {
            // The next width changes by the opposite amount, so point i+1 keeps its time.
            W[i] = Conventions::DoubleText(Val(W[i]) - wNew + wOld);
            Y[i - 1] = Conventions::DoubleText(height());
        }
        NoteMan::SetNoteOption(data, QStringLiteral("PBW"), W.join(u' '));
        if (!last) NoteMan::SetNoteOption(data, QStringLiteral("PBY"), Y.join(u' '));
    }
    shpHandle->hide();
    PitchPointDrag = false;
    QString after = Song.NoteHistoryLine(QStringLiteral("PROP"), S);
    if (S > 0) after += QStringLiteral("\r\n") + Song.NoteHistoryLine(QStringLiteral("PROP"), S - 1);
    Song.PushHistory(DragBefore, after, QString::fromUtf16(u"ピッチベンドの変更"));
    Song.SetModified(true);
    // Point 0 changes the previous note's pitch as well, so both caches are dropped.
    if (S > 0) services_.DeleteNoteCache(Song.CacheDir, S - 1);
    services_.DeleteNoteCache(Song.CacheDir, S);
    RedrawAll();
}

void Form1::InsertPencilNote() {
    const qint32 q = cmbQuntize->currentData().toInt();
    // The ghost width becomes a length floored to the quantize step, with a minimum of 60. For
    // example, 500 twips at Zoom 2 with step 240 gives 960.
    qint32 length = qint32(std::floor(Twips::Width(*Shape1) * Zoom / q)) * q;
    if (length < 60) length = 60;
    // A failed room check adds no note and takes no lyric.
    if (!TrapErrors([&] { SongLength::CheckRoom(Song.Lengs, Song.NoteCount, length); })) return;
    QString redo, undo;
    // Any history text that TakeNextLyric fills in is placed before this insert's own lines in the
    // one entry.
    const QString lyric = Song.TakeNextLyric(redo, undo);
    float left = float(Twips::Left(*Shape1));
    qint32 index = InsertIndexAtX(left);
    // Held within the 84 rows, so a ghost above or below them still makes a named note.
    const qint32 n =
        std::clamp(84 - qint32(std::floor(Twips::Top(*Shape1) / RowHeight + VScroll1->Value())), 0, 83);
    Song.InsertToneOrRaise(index, length, lyric, n, false);
    if (GlobalSettings::App().MidiSendNote && PreviewNoteOn(n)) {
        tmrMidiNote->stop();
        // The preview lasts length * 31.25 / tempo milliseconds; for example, 480 at tempo 120
        // lasts 125. Restarting the timer cuts off a preview still running.
        tmrMidiNote->setInterval(Conventions::CLng(length * 31.25 / Song.GetTempo(index)));
        tmrMidiNote->start();
    }
    Song.SelStart = Song.SelEnd = index;
    const QString crlf = QStringLiteral("\r\n");
    const QString undoText = (undo.isEmpty() ? QString() : undo + crlf) + DeleteLine(index);
    const QString redoText =
        (redo.isEmpty() ? QString() : redo + crlf) + Song.NoteHistoryLine(QStringLiteral("INS"), index);
    Song.PushHistory(undoText, redoText, QString::fromUtf16(u"ノートの挿入"));
}
