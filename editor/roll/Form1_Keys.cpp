// Single keys on the piano roll: released keys run the roll's commands.
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include "ErrorTrap.h"
#include "EventHook.h"
#include "Form1.h"
#include "PictureBox.h"
#include "PopupMenus.h"

namespace {

// Shift state with no modifier held; ShiftState below sums Shift 1, Ctrl 2 and Alt 4.
constexpr qint16 kShiftNone = 0;
// Ctrl alone. Ctrl+Shift sums to 3, which matches neither this nor kShiftNone, so Picture2_KeyUp
// runs nothing for it.
constexpr qint16 kShiftCtrl = 2;

// The old toolkit's key code: Enter 13, the arrows 37..40, letters their capitals' codes.
qint16 KeyCode(int key) {
    // Any key other than Enter, the four arrows and A..Z maps to 0, and the release handler drops
    // a 0 without running a command. Qt's codes for A..Z are the ASCII capitals, so the 'B'..'Z'
    // cases in Picture2_KeyUp match them directly.
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Left: return 37;
        case Qt::Key_Up: return 38;
        case Qt::Key_Right: return 39;
        case Qt::Key_Down: return 40;
        default: return key >= Qt::Key_A && key <= Qt::Key_Z ? qint16(key) : 0;
    }
}

qint16 ShiftState(Qt::KeyboardModifiers m) {
    return qint16((m & Qt::ShiftModifier ? 1 : 0) + (m & Qt::ControlModifier ? 2 : 0) +
                  (m & Qt::AltModifier ? 4 : 0));
}

}  // namespace

// Runs a roll command only when a key is both pressed and released while the roll has focus. Every
// branch returns false, so Picture2 still receives each key and focus event itself.
void Form1::ConnectKeyHandlers() {
    EventHook::Install(*Picture2, [this](QEvent& e) {
        // Forgetting the held keys on focus loss stops a key pressed here and released elsewhere
        // from leaving a stale entry that a later release would count as a command.
        if (e.type() == QEvent::FocusOut) {
            KeysPressedOnRoll.clear();
            return false;
        }
        if (e.type() != QEvent::KeyPress && e.type() != QEvent::KeyRelease) return false;
        const auto& key = static_cast<QKeyEvent&>(e);
        // A held key acts once, when it is let go.
        if (key.isAutoRepeat()) return false;
        if (e.type() == QEvent::KeyPress) {
            // Only the key is recorded; the modifiers are read from the release, so Ctrl pressed
            // after the letter still counts.
            KeysPressedOnRoll.insert(key.key());
            return false;
        }
        // A release whose press went elsewhere (a dialog's answer, a menu shortcut, the lyric box)
        // is no command; it only ends the wait for the Enter that closed the lyric box.
        if (!KeysPressedOnRoll.remove(key.key())) {
            if (KeyCode(key.key()) == 13 && LyricBoxGuard) LyricBoxGuard = 0;
            return false;
        }
        const qint16 code = KeyCode(key.key());
        if (code != 0) Picture2_KeyUp(code, ShiftState(key.modifiers()));
        return false;
    });
}

// Only the exact states 0 and 2 act; for example Shift+Left (1) or Alt+Z (4) does nothing. An
// error thrown by any command is caught by TrapErrors and does not leave the hook.
void Form1::Picture2_KeyUp(qint16 KeyCode, qint16 Shift) {
    TrapErrors([&] {
        if (Shift == kShiftNone) {
            switch (KeyCode) {
                case 13:
                    // A set guard means the lyric box was opened and its closing Enter has not yet
                    // been seen, so this release only clears the guard instead of opening the box
                    // again.
                    if (LyricBoxGuard) {
                        LyricBoxGuard = 0;
                    } else if (CurrentNote >= 0) {
                        // The guard is raised before the box takes focus, so the Enter that later
                        // closes the box is not read as a request to reopen it.
                        LyricBoxGuard = -1;
                        ShowLyricBox(CurrentNote);
                    }
                    return;
                case 37: mnNoteBack->trigger(); return;
                case 39: mnNoteNext->trigger(); return;
                case 'B': PopupMenus::Exec(*mnNoteTools, QCursor::pos()); return;
                case 'G':
                    // A mode button is clicked only while enabled, so the keyboard cannot pick a
                    // mode the window has disabled.
                    if (optMode[0]->isEnabled()) optMode[0]->click();
                    return;
                case 'H':
                    if (optMode[1]->isEnabled()) optMode[1]->click();
                    return;
                case 'I': mnAutoBibrato->trigger(); return;
                case 'N': PopupMenus::Exec(*mnPluginParent, QCursor::pos()); return;
                case 'O': mnOmakase->trigger(); return;
                case 'U': mnAutoComb->trigger(); return;
                case 'V':
                    if (CurrentNote >= 0) {
                        // ShowAliasMenu takes a qint16 reference, so the index is narrowed into a
                        // local first.
                        qint16 note = qint16(CurrentNote);
                        ShowAliasMenu(note);
                    }
                    return;
                case 'X': mnShowCurve->trigger(); return;
                case 'Y': mnAutoPitch->trigger(); return;
                case 'Z': chkView->click(); return;
                default: return;
            }
        }
        if (Shift == kShiftCtrl) {
            switch (KeyCode) {
                // Ctrl+Enter opens the tone properties; Ctrl+Right and Ctrl+Left jump to the last
                // and first sung note through their menu actions.
                case 13: mnToneProp_Click(); return;
                case 39: mnNoteLast->trigger(); return;
                case 37: mnNoteTop->trigger(); return;
                default: return;
            }
        }
    });
}
