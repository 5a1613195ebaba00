// The roll driven by real Qt key and mouse events on the shown main window: which presses, releases,
// repeats, modifiers, buttons and moves reach the roll's commands, and what a hover leaves alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <vector>

#include "Form1.h"
#include "PictureBox.h"
#include "PopupMenus.h"
#include "RollFixture.h"
#include "ScrollBar.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// One key event: to the roll, or to the lyric line (a press that went elsewhere); FocusOut: the roll
// loses the focus.
struct KeyStep {
    QEvent::Type type;
    int key = 0;
    Qt::KeyboardModifiers mods = kNone;
    bool repeat = false;
    bool elsewhere = false;
};

KeyStep Press(int key, Qt::KeyboardModifiers mods = kNone) { return {QEvent::KeyPress, key, mods}; }
KeyStep Release(int key, Qt::KeyboardModifiers mods = kNone) { return {QEvent::KeyRelease, key, mods}; }
KeyStep Repeat(QEvent::Type type, int key) { return {type, key, kNone, true}; }
KeyStep PressElsewhere(int key, Qt::KeyboardModifiers mods = kNone) {
    return {QEvent::KeyPress, key, mods, false, true};
}

// What the keys of the roll change.
struct RollState {
    qint32 caret;
    bool paramView;
    bool lyricBox;
    bool operator==(const RollState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RollState& s) {
    return out << "caret " << s.caret << (s.paramView ? ", P on" : ", P off")
               << (s.lyricBox ? ", lyric box open" : "");
}

class Form1EventsTest : public RollFixture {
protected:
    void SetUp() override {
        RollFixture::SetUp();
        form->VScroll1->SetValue(30);
        Build({{U(u"あ"), 960, 40}, {"R", 960, 40}, {U(u"い"), 960, 40}, {U(u"う"), 960, 40}});
        form->show();
        form->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(form->isActiveWindow());
    }
    void TearDown() override {
        form->hide();
        RollFixture::TearDown();
    }
    // The caret on the first note, the parameter view off, the focus on the roll.
    void Reset() {
        form->Text1->hide();
        form->LyricBoxGuard = 0;
        form->chkView->setChecked(false);
        Select(0, 0);
        form->CurrentNote = 0;
        form->RedrawAll();
        form->Picture2->setFocus();
        ASSERT_EQ(form->focusWidget(), form->Picture2);
    }
    RollState State() { return {Song().SelStart, form->chkView->isChecked(), form->Text1->isVisible()}; }
    void Send(const KeyStep& s) {
        QWidget* target = s.elsewhere ? static_cast<QWidget*>(form->Text2) : form->Picture2;
        if (s.type == QEvent::FocusOut) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(target, &out);
            return;
        }
        QKeyEvent e(s.type, s.key, s.mods, QString(), s.repeat);
        QApplication::sendEvent(target, &e);
    }
    // Pixels of the roll: x 300 lies right of the four notes, y 203 in the row of NoteNumber 40.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods, QPoint at = {300, 203}) {
        QMouseEvent e(type, QPointF(at), form->Picture2->mapToGlobal(QPointF(at)), button, buttons, mods);
        QApplication::sendEvent(form->Picture2, &e);
    }
    bool PencilPointer() { return form->Picture2->cursor().shape() == Qt::BitmapCursor; }

    std::vector<QMenu*> popped;
    PopupMenus::ScopedHook popups{[this](QMenu& menu) -> QAction* {
        popped.push_back(&menu);
        return nullptr;
    }};
};

// A key acts once, when it is let go, and only when the roll also had its press: a release whose
// press answered a dialog, went to a menu shortcut or to another box runs nothing.
TEST_F(Form1EventsTest, KeysActOnTheReleaseOfAPressTheRollReceived) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        std::vector<KeyStep> steps;
        RollState after;
    } cases[] = {
        {"Right pressed and released", {Press(Qt::Key_Right), Release(Qt::Key_Right)}, {2, false, false}},
        {"Right held: the repeats do nothing, the release moves once",
         {Press(Qt::Key_Right), Repeat(QEvent::KeyRelease, Qt::Key_Right),
          Repeat(QEvent::KeyPress, Qt::Key_Right), Repeat(QEvent::KeyRelease, Qt::Key_Right),
          Repeat(QEvent::KeyPress, Qt::Key_Right), Release(Qt::Key_Right)},
         {2, false, false}},
        {"Right released without its press", {Release(Qt::Key_Right)}, {0, false, false}},
        {"Shift+Right",
         {Press(Qt::Key_Right, Qt::ShiftModifier), Release(Qt::Key_Right, Qt::ShiftModifier)},
         {0, false, false}},
        {"Alt+Right",
         {Press(Qt::Key_Right, Qt::AltModifier), Release(Qt::Key_Right, Qt::AltModifier)},
         {0, false, false}},
        {"Ctrl+Right", {Press(Qt::Key_Right, ctrl), Release(Qt::Key_Right, ctrl)}, {3, false, false}},
        {"Z pressed and released", {Press(Qt::Key_Z), Release(Qt::Key_Z)}, {0, true, false}},
        {"Shift+Z",
         {Press(Qt::Key_Z, Qt::ShiftModifier), Release(Qt::Key_Z, Qt::ShiftModifier)},
         {0, false, false}},
        // Ctrl+Z: the menu shortcut takes the press; Ctrl is let go first.
        {"Z of Ctrl+Z released after Ctrl",
         {Press(Qt::Key_Control, ctrl), Release(Qt::Key_Control), Release(Qt::Key_Z)},
         {0, false, false}},
        {"Z pressed in the lyric line, released on the roll",
         {PressElsewhere(Qt::Key_Z), Release(Qt::Key_Z)},
         {0, false, false}},
        {"Z pressed, the roll lost the focus, then released",
         {Press(Qt::Key_Z), {QEvent::FocusOut}, Release(Qt::Key_Z)},
         {0, false, false}},
        {"Enter pressed and released", {Press(Qt::Key_Return), Release(Qt::Key_Return)}, {0, false, true}},
        {"Enter of the keypad", {Press(Qt::Key_Enter), Release(Qt::Key_Enter)}, {0, false, true}},
        {"Enter that closed a dialog, released on the roll", {Release(Qt::Key_Return)}, {0, false, false}},
    };
    for (const auto& c : cases) {
        Reset();
        const RollState before = State();
        for (size_t k = 0; k < c.steps.size(); ++k) {
            // Nothing happens before the last event, the release.
            EXPECT_EQ(State(), before) << c.name << ", before event " << k;
            Send(c.steps[k]);
        }
        EXPECT_EQ(State(), c.after) << c.name;
    }
}

// The Enter that commits the lyric box is pressed in the box and released on the roll: that release
// only ends the guard, and the next Enter opens the box on the next sung note.
TEST_F(Form1EventsTest, TheEnterThatCommittedTheLyricBoxOpensNothing) {
    Reset();
    Send(Press(Qt::Key_Return));
    Send(Release(Qt::Key_Return));
    ASSERT_TRUE(form->Text1->isVisible());
    ASSERT_EQ(form->focusWidget(), form->Text1);
    form->Text1->setText(U(u"か"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, kNone);
    QApplication::sendEvent(form->Text1, &enter);
    EXPECT_EQ(Song().Words[0], U(u"か"));
    EXPECT_FALSE(form->Text1->isVisible());
    Send(Release(Qt::Key_Return));
    EXPECT_FALSE(form->Text1->isVisible());
    EXPECT_EQ(form->LyricBoxGuard, 0);
    Send(Press(Qt::Key_Return));
    Send(Release(Qt::Key_Return));
    ASSERT_TRUE(form->Text1->isVisible());
    EXPECT_EQ(form->Text1->text(), U(u"い"));
}

// Presses, releases, moves and double clicks with their buttons and modifiers, in pixels of the roll.
TEST_F(Form1EventsTest, MouseEventsReachTheRollInTwipsWithTheirButtonsAndModifiers) {
    const auto P = QEvent::MouseButtonPress;
    const auto R = QEvent::MouseButtonRelease;
    const auto M = QEvent::MouseMove;
    const auto D = QEvent::MouseButtonDblClick;  // Qt's in place of the second press
    const QPoint onFirstNote{120, 203};
    const Qt::MouseButton L = Qt::LeftButton, Rb = Qt::RightButton, No = Qt::NoButton;
    struct Event {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods = kNone;
        QPoint at = {300, 203};
    };
    const struct {
        const char* name;
        bool pencil;
        std::vector<Event> events;
        qint32 notes;  // after the events
        std::vector<QMenu*> menus;
        qint32 lyricBox = -1;  // the note the inline lyric box is open over, -1 when closed
    } cases[] = {
        {"pencil: press, drag and release on an empty row draw a note",
         true,
         {{P, L, L}, {M, No, L, kNone, {360, 203}}, {R, L, No, kNone, {360, 203}}},
         5,
         {}},
        {"select with Alt: the pencil too",
         false,
         {{P, L, L, Qt::AltModifier}, {R, L, No, Qt::AltModifier}},
         5,
         {}},
        {"select: a press and release on an empty row draw nothing", false, {{P, L, L}, {R, L, No}}, 4, {}},
        {"right button on an empty row: the roll's menu",
         false,
         {{P, Rb, Rb}, {R, Rb, No}},
         4,
         {form->mnTest2}},
        {"Ctrl and the right button: the tools menu",
         false,
         {{P, Rb, Rb, Qt::ControlModifier}, {R, Rb, No, Qt::ControlModifier}},
         4,
         {form->mnNoteTools}},
        {"Ctrl+Shift and the right button: the plug-in menu",
         true,
         {{P, Rb, Rb, Qt::ControlModifier | Qt::ShiftModifier},
          {R, Rb, No, Qt::ControlModifier | Qt::ShiftModifier}},
         4,
         {form->mnPluginParent}},
        {"pencil: moves without a button draw nothing",
         true,
         {{M, No, No}, {M, No, No, kNone, {360, 203}}},
         4,
         {}},
        {"select: a double click on a note opens the lyric box over it",
         false,
         {{P, L, L, kNone, onFirstNote},
          {R, L, No, kNone, onFirstNote},
          {D, L, L, kNone, onFirstNote},
          {R, L, No, kNone, onFirstNote}},
         4,
         {},
         0},
        {"pencil: a double click on an empty row draws a note and opens the lyric box over it",
         true,
         {{P, L, L}, {R, L, No}, {D, L, L}, {R, L, No}},
         5,
         {},
         4},
    };
    for (const auto& c : cases) {
        Reset();
        while (Song().NoteCount > 4) {
            Select(4, Song().NoteCount - 1);
            Song().DeleteSelection();
        }
        form->optMode[c.pencil ? 1 : 0]->setChecked(true);
        popped.clear();
        for (const Event& e : c.events) Mouse(e.type, e.button, e.buttons, e.mods, e.at);
        EXPECT_EQ(Song().NoteCount, c.notes) << c.name;
        EXPECT_EQ(popped, c.menus) << c.name;
        EXPECT_EQ(form->Text1->isVisible(), c.lyricBox >= 0) << c.name;
        if (c.lyricBox >= 0) {
            EXPECT_EQ(Song().SelStart, c.lyricBox) << c.name;
            EXPECT_EQ(form->Text1->text(), Song().Words[c.lyricBox]) << c.name;
            EXPECT_EQ(form->focusWidget(), form->Text1) << c.name;
        }
        if (c.notes == 5) {
            // Drawn where the press was: after the last note, in the row under the pointer.
            EXPECT_EQ(Song().Notes[4], 40) << c.name;
        }
    }
}

// A hover over an empty part of the roll sets the pointer only: what is typed in the lyric line or the
// open lyric box stays there, and Esc still cancels the box.
TEST_F(Form1EventsTest, AHoverSetsThePointerAndLeavesTheFocusAlone) {
    const struct {
        const char* name;
        bool pencil;
        Qt::KeyboardModifiers mods;
        bool pencilPointer;
    } cases[] = {
        {"pencil mode", true, kNone, true},
        {"select mode", false, kNone, false},
        {"select mode with Alt", false, Qt::AltModifier, true},
        {"pencil mode with Shift", true, Qt::ShiftModifier, true},
    };
    for (const auto& c : cases) {
        Reset();
        form->optMode[c.pencil ? 1 : 0]->setChecked(true);
        form->Text2->setText("xy");
        form->Text2->setFocus();
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, c.mods);
        EXPECT_EQ(PencilPointer(), c.pencilPointer) << c.name;
        EXPECT_EQ(form->focusWidget(), form->Text2) << c.name;
        // Typing goes on into the lyric line, not to the roll's keys (X would turn the curves off).
        const bool curves = form->chkCurve->isChecked();
        QKeyEvent x(QEvent::KeyPress, Qt::Key_X, kNone, "x");
        QApplication::sendEvent(form->focusWidget(), &x);
        EXPECT_EQ(form->Text2->text(), "xyx") << c.name;
        EXPECT_EQ(form->chkCurve->isChecked(), curves) << c.name;

        form->ShowLyricBox(0);
        ASSERT_EQ(form->focusWidget(), form->Text1) << c.name;
        form->Text1->setText(U(u"か"));
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, c.mods, {320, 240});
        EXPECT_TRUE(form->Text1->isVisible()) << c.name;
        EXPECT_EQ(form->focusWidget(), form->Text1) << c.name;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, kNone);
        QApplication::sendEvent(form->Text1, &esc);
        EXPECT_FALSE(form->Text1->isVisible()) << c.name;
        EXPECT_EQ(Song().Words[0], U(u"あ")) << c.name;
        form->Text2->clear();
    }
}

}  // namespace
