// Main window: the note property command, the note defaults and the Mode2 commands.
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>

#include "ErrorTrap.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "frmDefaultProperty.h"
#include "frmNoteProperty.h"
#include "frmNotePropEx.h"
#include "GlobalSettings.h"
#include "Mode2Model.h"
#include "NoteMan.h"
#include "RenderCache.h"
#include "frmMode2.h"

namespace {

// Builds a QString from UTF-16 text, so the Japanese messages can be written as u"" literals.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Joined with CommandLine as the text TrapErrors is given by the commands that pass one.
const QString kUnexpected = U(u"予期せぬエラー");

}  // namespace

// Wires the property menu items, the Mode2 check box and the render button. Each curve-shape item
// captures its own index i by value, so every lambda calls mnCurve_Click with its own shape.
void Form1::ConnectPropHandlers() {
    connect(mnToneProp, &QAction::triggered, this, [this] { mnToneProp_Click(); });
    connect(mnPropRange, &QAction::triggered, this, [this] { mnPropRange_Click(); });
    connect(mnNoteDefaultBase, &QAction::triggered, this, [this] { mnNoteDefaultBase_Click(); });
    connect(mnNoteDefaultEnv, &QAction::triggered, this, [this] { mnNoteDefaultEnv_Click(); });
    connect(mnNoteDefaultPitch, &QAction::triggered, this, [this] { mnNoteDefaultPitch_Click(); });
    connect(chkAutoPitchMode2, &QCheckBox::toggled, this, [this] { chkAutoPitchMode2_Click(); });
    connect(cmdRender, &QPushButton::clicked, this, [this] { cmdRender_Click(); });
    for (int i = 0; i < int(mnCurve.size()); ++i) {
        connect(mnCurve[i], &QAction::triggered, this, [this, i] { mnCurve_Click(i); });
    }
    connect(mnTonePitch, &QAction::triggered, this, [this] { mnTonePitch_Click(); });
    connect(mnPitchEdit, &QAction::triggered, this, [this] { mnPitchEdit_Click(); });
}

// Opens the property dialog on the selection, ordered low to high and clamped to the last word.
// Example: SelStart 7, SelEnd 3 and 5 words give start 3, end 4. A start past the last word ends
// the command, and a one-note selection also becomes TargetNote.
void Form1::mnToneProp_Click() {
    TrapErrors(
        [this] {
            qint32 start = std::min(Song.SelStart, Song.SelEnd);
            qint32 end = std::max(Song.SelStart, Song.SelEnd);
            const qint32 last = qint32(Song.Words.size()) - 1;
            if (end > last) end = last;
            if (start > last) return;
            if (start == end) TargetNote = start;
            // The PROP lines of the whole range are compared as one string, so a change to any of
            // the notes gives exactly one undo step.
            const QString before = Song.NoteHistoryLines(QStringLiteral("PROP"), start, end);
            if (!frmNoteProperty::ShowProperty(start, end, Song.Notes, Song.Lengs, Song.Words, Song.Datas, this)) {
                return;
            }
            const QString after = Song.NoteHistoryLines(QStringLiteral("PROP"), start, end);
            if (after == before) return;
            // Every note in the range loses its cached render, including notes the dialog left as
            // they were.
            for (qint32 i = start; i <= end; ++i) services_.DeleteNoteCache(Song.CacheDir, i);
            Song.PushHistory(before, after, U(u"音符のプロパティ"));
            Song.SetModified(true);
            RedrawAll();
        },
        kUnexpected + CommandLine);
}

// Does nothing with no notes, or when SelStart lies past the last note.
void Form1::mnPropRange_Click() {
    if (Song.NoteCount == 0) return;
    if (Song.SelStart < Song.NoteCount) {
        TargetNote = Song.SelStart;
        mnToneProp_Click();
    }
}

void Form1::mnNoteDefaultBase_Click() {
    TrapErrors([this] {
        frmDefaultProperty form(this);
        form.Form_Load();
        ModalDialogs::Exec(form);
    });
}

// The extended property dialog is shown with fixed sample values (tempo 120, length 480) only to
// edit the application's default envelope. All other values it returns are discarded, and the
// default is stored only when the result is valid and true.
void Form1::mnNoteDefaultEnv_Click() {
    TrapErrors([this] {
        float tempo = 120, pre0 = 20, ovl0 = 10, pre1 = 0, ovl1 = 0;
        qint32 length = 480;
        QString env = GlobalSettings::App().DefaultEnv;
        QString pre = QStringLiteral("20"), ovl = QStringLiteral("10");
        const QVariant result =
            frmNotePropEx::ShowDialog(tempo, length, env, pre, ovl, pre0, ovl0, pre1, ovl1, this);
        if (result.isValid() && result.toBool()) GlobalSettings::App().DefaultEnv = env;
    });
}

// Runs the Mode2 pitch dialog on the clamped selection, passing GetTempo so the dialog can read
// each note's tempo. An undo step is pushed whenever the dialog returns true, even if the lines
// are equal.
void Form1::ShowPitchControl() {
    qint32 first = std::min(Song.SelStart, Song.SelEnd);
    qint32 last = std::max(Song.SelStart, Song.SelEnd);
    if (last > Song.NoteCount - 1) last = Song.NoteCount - 1;
    // This runs after last is clamped, so a selection that starts at the end marker (first ==
    // NoteCount) ends here.
    if (first >= Song.NoteCount) return;
    const QString before = Song.NoteHistoryLines(QStringLiteral("PROP"), first, last);
    const QVariant ok = frmMode2::ShowDialog(first, last, Song.Notes, Song.Lengs, Song.Datas, Song.Words, this,
                                             [this](int i) { return GetTempo(i); });
    if (!ok.toBool()) return;
    const QString after = Song.NoteHistoryLines(QStringLiteral("PROP"), first, last);
    Song.PushHistory(before, after, U(u"ピッチコントロール"));
    Song.SetModified(true);
    // The note before the range renders the start of the first note's curve too.
    for (qint32 i = std::max(first - 1, 0); i <= last; ++i) services_.DeleteNoteCache(Song.CacheDir, i);
    RedrawAll();
}

// Opens the Mode2 dialog with -1 for both ends. Its result is ignored, and no history or cache is
// touched.
void Form1::mnNoteDefaultPitch_Click() {
    TrapErrors([this] {
        qint32 none = -1;
        frmMode2::ShowDialog(none, none, Song.Notes, Song.Lengs, Song.Datas, Song.Words, this,
                             [this](int i) { return GetTempo(i); });
    });
}

// Only Mode2 shows the render button, the trace check and the default-pitch item, and turning
// Mode2 on forces the curve view. The global setting is stored before the ChangeGuard check, so a
// change made by code still records it but leaves the song unmarked.
void Form1::chkAutoPitchMode2_Click() {
    TrapErrors([this] {
        const bool on = chkAutoPitchMode2->isChecked();
        cmdRender->setVisible(on);
        chkTraceMode->setVisible(on);
        mnNoteDefaultPitch->setVisible(on);
        if (on) chkCurve->setChecked(true);
        GlobalSettings::App().Mode2 = on;
        if (ChangeGuard) return;
        // The song script stores the mode: a project left without saving would lose it.
        Song.SetModified(true);
        // Holding Shift while toggling also clears the whole render cache folder.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) RenderCache::ClearCacheDir(Song.CacheDir);
        RedrawAll();
    });
}

// Renders Mode2 pitch over the clamped selection. Only the PROP lines of non-rest notes, taken
// before and after RenderMode2Range, make up the undo texts.
void Form1::cmdRender_Click() {
    TrapErrors(
        [this] {
            qint32 first = std::min(Song.SelStart, Song.SelEnd);
            qint32 last = std::max(Song.SelStart, Song.SelEnd);
            const qint32 end = qint32(Song.Words.size()) - 1;
            last = std::min(last, end);
            // Nothing happens outside Mode2, or when the selection starts past the last word.
            if (end < first || !chkAutoPitchMode2->isChecked()) return;
            auto lines = [&] {
                QString text;
                for (qint32 i = first; i <= last; ++i) {
                    if (!NoteMan::IsRest(Song.Words.at(i))) {
                        text += Song.NoteHistoryLine(QStringLiteral("PROP"), i) + QStringLiteral("\r\n");
                    }
                }
                return text;
            };
            const QString before = lines();
            RenderMode2Range(first, last);
            const QString after = lines();
            Song.PushHistory(before, after, U(u"ピッチをレンダリング"));
            // The notes' pitch lists changed: quitting must ask to save them.
            Song.SetModified(true);
            // Without trace mode the roll is not redrawn here.
            if (chkTraceMode->isChecked()) RedrawAll();
        },
        kUnexpected + CommandLine);
}

// Sets curve shape Index at the grabbed Mode2 point PointIndex of the note at SelStart. The point
// index must be above zero, and the note must exist.
void Form1::mnCurve_Click(int Index) {
    TrapErrors([this, Index] {
        const qint32 sel = Song.SelStart;
        const int p = PointIndex;
        if (sel >= Song.NoteCount || p <= 0) return;
        const QString before = Song.NoteHistoryLine(QStringLiteral("PROP"), sel);
        Mode2Model::SetCurveShape(Song.Datas[sel], p, Index);
        const QString after = Song.NoteHistoryLine(QStringLiteral("PROP"), sel);
        if (after == before) return;
        Song.PushHistory(before, after, U(u"線種の変更"));
        // Cached renders are named without the pitch: the old ones would be played again.
        Song.SetModified(true);
        services_.DeleteNoteCache(Song.CacheDir, sel);
        // The previous note's cache goes too, since its render covers the start of this note's
        // curve.
        if (sel > 0) services_.DeleteNoteCache(Song.CacheDir, sel - 1);
        RedrawAll();
    });
}

// In Mode2 the pitch command works on the whole selection. Otherwise it needs at least one note
// and a single caret (SelStart equal to SelEnd).
void Form1::mnTonePitch_Click() {
    TrapErrors([this] {
        if (chkAutoPitchMode2->isChecked()) {
            ShowPitchControl();
        } else if (Song.NoteCount > 0 && Song.SelStart == Song.SelEnd) {
            EditNotePitch();
        }
    });
}

void Form1::mnPitchEdit_Click() { mnTonePitch_Click(); }
