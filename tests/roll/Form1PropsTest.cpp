// The main window's note property, note defaults and Mode2 commands, built offscreen with the dialogs
// driven through the modal hook.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "ScriptedPrompts.h"
#include "frmDefaultProperty.h"
#include "frmNoteProperty.h"
#include "frmNotePropEx.h"
#include "frmMode2.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "TextFile.h"
#include "ThreeStateBox.h"

namespace {

// Builds a QString from a UTF-16 literal, so the Japanese lyrics and history labels compare
// exactly with what the editor stores.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Each test gets a fresh temporary folder, an editor sandbox inside it, scripted prompts that are
// active for the whole test, and a loaded main window whose render cache lives in that folder.
class Form1PropsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The sandbox is an optional so it can be built only after the temporary folder is known
        // to be valid.
        sandbox.emplace(dir.path(), true);
        form = std::make_unique<Form1>();
        form->Form_Load();
        // Set after Form_Load, so the cache files the tests write and count lie inside the
        // temporary folder.
        form->Song.CacheDir = dir.path() + "/cache";
        QDir().mkpath(form->Song.CacheDir);
    }
    void TearDown() override {
        // Destroys the window first, then the sandbox, while the prompts scope declared before
        // them is still in place.
        form.reset();
        sandbox.reset();
    }

    // Appends count notes of 480 ticks with lyric ら and note number 60. It then clears the history
    // and the modified flag, so a test sees only the steps its own command records.
    void AddNotes(int count) {
        for (int i = 0; i < count; ++i) {
            qint32 at = form->Song.NoteCount;
            form->Song.InsertTone(at, 480, U(u"ら"), 60, false);
        }
        form->Song.ClearHistory();
        form->Song.SetModified(false);
    }
    // A cached render of every note.
    void CacheAll() {
        for (int i = 0; i < form->Song.NoteCount; ++i) {
            TestFiles::Write(CacheFile(i), "x");
        }
    }
    // For example, note 2 maps to "<CacheDir>/2_ra_C6_480.wav".
    QString CacheFile(int i) const { return form->Song.CacheDir + QString("/%1_ra_C6_480.wav").arg(i); }
    int CachedCount() const {
        int n = 0;
        // QFile::exists gives a bool, so each existing render adds 0 or 1.
        for (int i = 0; i < form->Song.NoteCount; ++i) n += QFile::exists(CacheFile(i));
        return n;
    }
    // Runs command with the note property dialog answered by act; counts the openings.
    int WithPropertyDialog(const std::function<void(frmNoteProperty&)>& act, const std::function<void()>& command) {
        int openings = 0;
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            ++openings;
            auto* f = qobject_cast<frmNoteProperty*>(&dialog);
            ASSERT_NE(f, nullptr);
            act(*f);
        });
        command();
        return openings;
    }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
};

TEST_F(Form1PropsTest, ARangeChangeIsOneUndoStepOverEveryNote) {
    AddNotes(5);
    CacheAll();
    const QStringList before = form->Song.Datas;
    // The start is after the end. The range command must treat 4..0 as covering notes 0 to 4.
    form->Song.SelStart = 4;
    form->Song.SelEnd = 0;
    // Normalised records come back the same as InsertTone wrote them; one intensity typed.
    WithPropertyDialog(
        [](frmNoteProperty& f) {
            f.txtVolume->setText("80");
            f.OKButton->click();
        },
        [&] { form->mnPropRange->trigger(); });
    ASSERT_EQ(form->Song.History.Count(), 1);
    EXPECT_EQ(form->Song.History.Label(0), U(u"音符のプロパティ"));
    // One PROP record per note in the single undo step: five notes give five.
    EXPECT_EQ(form->Song.History.UndoText(0).count("PROP\t"), 5);
    EXPECT_EQ(CachedCount(), 0);
    EXPECT_TRUE(form->Song.Modified);
    // Field 1 of the tab-separated record holds the typed intensity. Note 2 is one of the
    // unchanged middle notes and still gets it.
    EXPECT_EQ(form->Song.Datas[2].split('\t')[1], "80");
    form->Song.Undo();
    EXPECT_EQ(form->Song.Datas, before);
}

TEST_F(Form1PropsTest, CancelOrNoChangeRecordsNothing) {
    AddNotes(2);
    // These records are already in their normalised form, so OK without edits writes back the same
    // text.
    form->Song.Datas[0] = form->Song.Datas[1] = "10:5\t100\t0\t\t\t";  // already normalised
    CacheAll();
    form->Song.SelStart = form->Song.SelEnd = 1;
    // The two lambdas have different types, so both are wrapped in std::function to share one
    // initializer list.
    for (auto act : {std::function<void(frmNoteProperty&)>([](frmNoteProperty& f) {
                         f.txtWord->setText("x");
                         f.CancelButton->click();
                     }),
                     std::function<void(frmNoteProperty&)>([](frmNoteProperty& f) { f.OKButton->click(); })}) {
        EXPECT_EQ(WithPropertyDialog(act, [&] { form->mnToneProp_Click(); }), 1);
    }
    EXPECT_EQ(form->Song.History.Count(), 0);
    EXPECT_EQ(CachedCount(), 2);
    EXPECT_FALSE(form->Song.Modified);
    // Neither answer may move the target off the selected note.
    EXPECT_EQ(form->TargetNote, 1);
}

// With no notes, or with the selection at index 2 when the last note is 1, neither command opens a
// dialog. The none handler fails the test if one does.
TEST_F(Form1PropsTest, AnEmptySongOrASelectionPastTheEndOpensNothing) {
    const auto none = [](frmNoteProperty&) { ADD_FAILURE() << "no dialog expected"; };
    EXPECT_EQ(WithPropertyDialog(none, [&] { form->mnToneProp_Click(); }), 0);
    EXPECT_EQ(WithPropertyDialog(none, [&] { form->mnPropRange_Click(); }), 0);
    AddNotes(2);
    form->Song.SelStart = form->Song.SelEnd = 2;
    EXPECT_EQ(WithPropertyDialog(none, [&] { form->mnPropRange_Click(); }), 0);
    EXPECT_EQ(WithPropertyDialog(none, [&] { form->mnToneProp_Click(); }), 0);
}

TEST_F(Form1PropsTest, NoteDefaultsMenuWritesTheSettings) {
    ModalDialogs::ScopedHook hook([](QDialog& dialog) {
        auto* f = qobject_cast<frmDefaultProperty*>(&dialog);
        ASSERT_NE(f, nullptr);
        f->chkNoFilter->setChecked(true);
        f->cmdOK->click();
    });
    form->mnNoteDefaultBase->trigger();
    // Ticking the no-filter box and pressing OK stores the flag string "N".
    EXPECT_EQ(GlobalSettings::App().DefaultFlags, "N");
}

TEST_F(Form1PropsTest, NoteDefaultEnvelopeStoresTheResultOnlyOnOk) {
    // Cancel must leave the preset "1 2 3 4 5 6 7" in place. OK must store "", which replaces the
    // other preset.
    for (auto [ok, stored] : {std::pair{false, "1 2 3 4 5 6 7"}, {true, ""}}) {
        GlobalSettings::App().DefaultEnv = ok ? "0 5 35 0 100 100 0" : "1 2 3 4 5 6 7";
        ModalDialogs::ScopedHook hook([ok](QDialog& dialog) {
            auto* f = qobject_cast<frmNotePropEx*>(&dialog);
            ASSERT_NE(f, nullptr);
            // The dialog shows Pre as "20" with either preset.
            EXPECT_EQ(f->txtParam[EnvelopeModel::Pre]->text(), "20");
            (ok ? f->cmdOK : f->cmdCancel)->click();
        });
        form->mnNoteDefaultEnv->trigger();
        EXPECT_EQ(GlobalSettings::App().DefaultEnv, stored);
    }
}

// Runs command with every modal dialog answered by act; gives the class names of the dialogs shown.
QStringList WithDialogs(const std::function<void(QDialog&)>& act, const std::function<void()>& command) {
    QStringList shown;
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        act(dialog);
    });
    command();
    return shown;
}

// Sets the vibrato box and confirms, so the command has a change to record.
void Mode2Ok(QDialog& d) {
    auto* f = qobject_cast<frmMode2*>(&d);
    ASSERT_NE(f, nullptr);
    f->chkVibrato->SetValue(1);
    f->OKButton->click();
}

TEST_F(Form1PropsTest, PitchControlOverASwappedRangeIsOneStep) {
    AddNotes(4);
    CacheAll();
    // 9..2 is swapped and its end lies past note 3. Only notes 2 and 3 are changed.
    form->Song.SelStart = 9;
    form->Song.SelEnd = 2;
    EXPECT_EQ(WithDialogs(Mode2Ok, [&] { form->ShowPitchControl(); }), QStringList{"frmMode2"});
    ASSERT_EQ(form->Song.History.Count(), 1);
    EXPECT_EQ(form->Song.History.Label(0), U(u"ピッチコントロール"));
    EXPECT_EQ(form->Song.History.UndoText(0).count("PROP\t"), 2) << "the end is cut to the last note";
    // Notes 1, 2 and 3 lose their renders. Only note 0 keeps its cache.
    EXPECT_EQ(CachedCount(), 1) << "the note before the range renders into the first one too";
    EXPECT_TRUE(QFile::exists(CacheFile(0)));
    EXPECT_TRUE(form->Song.Modified);
    // Note 3 is the last note in the range and must carry the vibrato option after the command.
    EXPECT_FALSE(NoteMan::GetNoteOption(form->Song.Datas[3], "VBR").isEmpty());
}

TEST_F(Form1PropsTest, PitchControlCancelledOrPastTheEndRecordsNothing) {
    AddNotes(2);
    CacheAll();
    form->Song.SelStart = form->Song.SelEnd = 0;
    const auto cancel = [](QDialog& d) { d.reject(); };
    // A cancelled dialog still counts as shown once.
    EXPECT_EQ(WithDialogs(cancel, [&] { form->ShowPitchControl(); }).size(), 1);
    form->Song.SelStart = 5;
    form->Song.SelEnd = 2;
    // Swapped to 2..5, the start is past the last note, so no dialog opens.
    EXPECT_TRUE(WithDialogs(cancel, [&] { form->ShowPitchControl(); }).isEmpty());
    EXPECT_EQ(form->Song.History.Count(), 0);
    EXPECT_EQ(CachedCount(), 2);
}

// The one-entry voice bank lets the pitch editor open. The Mode2 box decides which of the two
// dialogs the menus show.
TEST_F(Form1PropsTest, TonePitchOpensTheModeTwoDialogOrThePitchEditor) {
    const QString bank = dir.filePath("bank");
    QDir().mkpath(bank);
    TestFiles::Write(bank + "/a.wav", TestFiles::ToneWav(22050));
    TextFile::WriteAnsiLines(bank + "/oto.ini", {U(u"a.wav=ら,20,100,-300,30,10")});
    form->Song.VoiceDir = bank;
    OtoSettings::LoadOtoIni(bank);
    AddNotes(1);
    form->Song.SelStart = form->Song.SelEnd = 0;
    const auto close = [](QDialog& d) { d.reject(); };
    form->chkAutoPitchMode2->setChecked(true);
    EXPECT_EQ(WithDialogs(close, [&] { form->mnTonePitch->trigger(); }), QStringList{"frmMode2"});
    form->chkAutoPitchMode2->setChecked(false);
    EXPECT_EQ(WithDialogs(close, [&] { form->mnPitchEdit->trigger(); }), QStringList{"Form2"});
}

TEST_F(Form1PropsTest, ModeTwoBoxShowsItsControlsAndSetsTheSetting) {
    // Started with Mode2 off: its controls are hidden before any toggle.
    ASSERT_FALSE(form->chkAutoPitchMode2->isChecked());
    EXPECT_FALSE(form->cmdRender->isVisibleTo(form.get()));
    EXPECT_FALSE(form->chkTraceMode->isVisibleTo(form.get()));
    EXPECT_FALSE(form->mnNoteDefaultPitch->isVisible());
    form->Song.SetModified(false);
    // Unchecked first, so the test can see that turning Mode2 on checks the curve box, and that
    // turning it off leaves the box checked.
    form->chkCurve->setChecked(false);
    form->chkAutoPitchMode2->setChecked(true);
    // The song script keeps the mode, so quitting now must ask to save.
    EXPECT_TRUE(form->Song.Modified);
    EXPECT_TRUE(form->cmdRender->isVisibleTo(form.get()));
    EXPECT_TRUE(form->chkTraceMode->isVisibleTo(form.get()));
    EXPECT_TRUE(form->mnNoteDefaultPitch->isVisible());
    EXPECT_TRUE(form->chkCurve->isChecked());
    EXPECT_TRUE(GlobalSettings::App().Mode2);
    form->Song.SetModified(false);
    form->chkAutoPitchMode2->setChecked(false);
    EXPECT_TRUE(form->Song.Modified);
    EXPECT_FALSE(form->cmdRender->isVisibleTo(form.get()));
    EXPECT_FALSE(form->mnNoteDefaultPitch->isVisible());
    EXPECT_TRUE(form->chkCurve->isChecked());
    EXPECT_FALSE(GlobalSettings::App().Mode2);
}

TEST_F(Form1PropsTest, RenderButtonPushesAStepOnlyInModeTwo) {
    AddNotes(1);
    qint32 at = 1;
    // The rest is inserted after the note, and the selection is set on it.
    form->Song.InsertTone(at, 480, "R", 60, false);
    form->Song.ClearHistory();
    form->Song.SelStart = 1;
    form->Song.SelEnd = 1;
    // With Mode2 off, the button records nothing. After Mode2 is turned on, the handler is called
    // directly.
    form->cmdRender->click();
    EXPECT_EQ(form->Song.History.Count(), 0) << "the Mode2 box is unchecked";
    form->chkAutoPitchMode2->setChecked(true);
    form->cmdRender_Click();
    ASSERT_EQ(form->Song.History.Count(), 1);
    EXPECT_EQ(form->Song.History.Label(0), U(u"ピッチをレンダリング"));
    // The step is pushed even though a selected rest gives it no records.
    EXPECT_EQ(form->Song.History.UndoText(0), "") << "only a rest selected";
    EXPECT_TRUE(form->Song.Modified);
}

TEST_F(Form1PropsTest, CurveShapeIsOneStepAndDropsTheCachedRenders) {
    AddNotes(2);
    CacheAll();
    form->Song.SelStart = form->Song.SelEnd = 1;
    form->PointIndex = 1;
    form->mnCurve[0]->trigger();
    // PointIndex 1 with the first shape leaves the note unchanged, so no step is recorded.
    EXPECT_EQ(form->Song.History.Count(), 0) << "no PBM and the S shape: nothing changes";
    form->PointIndex = 3;
    form->mnCurve[1]->trigger();
    // PointIndex 3 with the second shape writes "  s" into the PBM option, as one step that drops
    // every cached render.
    EXPECT_EQ(NoteMan::GetNoteOption(form->Song.Datas[1], "PBM"), "  s");
    ASSERT_EQ(form->Song.History.Count(), 1);
    EXPECT_EQ(form->Song.History.Label(0), U(u"線種の変更"));
    EXPECT_TRUE(form->Song.Modified);
    EXPECT_EQ(CachedCount(), 0);
}

}  // namespace
