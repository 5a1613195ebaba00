// The auto pitch and auto vibrato dialogs offscreen: presets, settings files, text boxes and the run
// through the main window's launchers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "NoteMan.h"
#include "ScriptedPrompts.h"
#include "TextFile.h"
#include "frmAutoBibrato.h"
#include "frmAutoPitch.h"

namespace {

// Builds a QString from a UTF-16 literal so Japanese captions compare exactly.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

class AutoToolDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.emplace(dir.path());
        ErrorTrap::SetMessageSink([this](const QString& text, const QString& title) {
            // Errors reach the scripted prompts as OK-only boxes so tests can count them and check
            // title and style.
            prompts.MsgBox(text, MsgBoxStyle::OkOnly, title);
        });
    }
    void TearDown() override {
        ErrorTrap::SetMessageSink({});
        sandbox.reset();
    }
    QString Ini(const QString& name) const { return sandbox->program + "/" + name; }
    QStringList IniLines(const QString& name) const { return TextFile::ReadAnsiLines(Ini(name)); }
    void WriteIni(const QString& name, const QStringList& lines) { TextFile::WriteAnsiLines(Ini(name), lines); }
    // setText emits no textEdited signal, so the test emits it itself to act like typing.
    static void TypeName(ToolPresetDialog& form, const QString& name) {
        form.Combo1->lineEdit()->setText(name);
        emit form.Combo1->lineEdit()->textEdited(name);
    }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
};

TEST_F(AutoToolDialogTest, PresetsAreNamedSavedLoadedAndDeleted) {
    {
        frmAutoPitch form;
        form.Form_Load();
        // A preset saved with an empty name is stored as Item0.
        TypeName(form, "");
        form.cmdSave_Click();
        form.txtUpperStart->setText("-30");
        form.chkReset->setChecked(true);
        // The comma becomes a blank, as the preset line is comma-separated.
        TypeName(form, "a,b");
        form.cmdSave_Click();
        EXPECT_EQ(form.PresetLines(),
                  QStringList({"Item0,True,-50,100,-10,20,True,-50,100,-10,20,False,True",
                               "a b,True,-30,100,-10,20,True,-50,100,-10,20,True,True"}));
        form.Combo1->setCurrentIndex(0);
        form.cmdLoad_Click();
        EXPECT_EQ(form.txtUpperStart->text(), "-50");
        EXPECT_FALSE(form.chkReset->isChecked());
        form.Combo1->setCurrentIndex(1);
        form.cmdDel_Click();
        // A box holding no number is saved as 0, as the upstart line below shows.
        form.txtUpperStart->setText("abc");
        form.Form_Unload();
    }
    const QStringList lines = IniLines("autopitch.ini");
    EXPECT_EQ(lines.value(0), "upstart=0");
    EXPECT_EQ(lines.mid(1, 9), QStringList({"upwidth=100", "upstartex=-10", "upwidthex=20", "downstart=-50",
                                            "downwidth=100", "downstartex=-10", "downwidthex=20", "resetpitch=0",
                                            "useparams=1"}));
    // The deleted preset is gone; only Item0 remains, written as SaveData0.
    EXPECT_EQ(lines.mid(10), QStringList({"SaveData0=Item0,True,-50,100,-10,20,True,-50,100,-10,20,False,True"}));
    frmAutoPitch again;
    again.Form_Load();
    ASSERT_EQ(again.Combo1->count(), 1);
    again.Combo1->setCurrentIndex(0);
    again.cmdLoad_Click();
    EXPECT_EQ(again.txtUpperStart->text(), "-50");
}

TEST_F(AutoToolDialogTest, TheFileIsReadInLineOrderAndRenumbered) {
    // Unknown lines are skipped, a value is cut at a second '=', and the presets are taken in file
    // order whatever their numbers.
    WriteIni("autopitch.ini", {"junk", "downwidth=80=9", "SaveData7=x,False,1,2,3,4,False,5,6,7,8,True,False",
                               "resetpitch=1", "SaveData2=short,True,9"});
    {
        frmAutoPitch form;
        form.Form_Load();
        EXPECT_EQ(form.txtDownWidth->text(), "80");
        EXPECT_TRUE(form.chkReset->isChecked());
        EXPECT_EQ(form.Combo1->count(), 2);
        form.Combo1->setCurrentIndex(0);
        form.cmdLoad_Click();
        EXPECT_FALSE(form.chkUpper->isChecked());
        EXPECT_EQ(form.txtDnWidthEx->text(), "8");
        // A short line sets the controls before its missing field, then shows the error.
        form.Combo1->setCurrentIndex(1);
        form.cmdLoad_Click();
        EXPECT_TRUE(form.chkUpper->isChecked());
        EXPECT_EQ(form.txtUpperStart->text(), "9");
        // The width is still 2 from the preset loaded before, since the short line stops before
        // reaching it.
        EXPECT_EQ(form.txtUpperWidth->text(), "2");
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
        form.Form_Unload();
    }
    const QStringList lines = IniLines("autopitch.ini");
    EXPECT_TRUE(lines.contains("SaveData0=x,False,1,2,3,4,False,5,6,7,8,True,False"));
    // The two presets are written back as SaveData0 and SaveData1.
    EXPECT_TRUE(lines.contains("SaveData1=short,True,9"));
}

TEST_F(AutoToolDialogTest, BoxesThatAreNoNumberAreReplacedOnLeaving) {
    frmAutoPitch form;
    const struct {
        QLineEdit* box;
        QString text, after;
    } cases[] = {
        {form.txtDownWidth, "x", "75"},    {form.txtUpperWidth, "", "100"}, {form.txtUpperStart, "12=3", "0"},
        {form.txtDnWidthEx, "1a", "0"},    {form.txtUpStartEx, " 2.5 ", " 2.5 "},
        {form.txtDownStart, "-7", "-7"},
    };
    for (const auto& c : cases) {
        c.box->setText(c.text);
        form.TextBox_LostFocus(c.box);
        EXPECT_EQ(c.box->text(), c.after) << c.text.toStdString();
    }
}

TEST_F(AutoToolDialogTest, SettingsFileFailuresAreShownAndTheWindowStillWorks) {
    // A value too large for its check box, then a folder where the file should be written.
    WriteIni("autopitch.ini", {"upstart=1", "resetpitch=1e99", "upwidth=7"});
    frmAutoPitch form;
    form.Form_Load();
    EXPECT_EQ(form.txtUpperStart->text(), "1");
    // Reading stops at the failing line, so upwidth=7 after it is never applied.
    EXPECT_EQ(form.txtUpperWidth->text(), "100");
    QFile::remove(Ini("autopitch.ini"));
    QDir().mkpath(Ini("autopitch.ini"));
    form.Form_Unload();
    // One prompt for the failed read and one for the failed write, both with the dialog's title
    // and the exclamation icon.
    ASSERT_EQ(prompts.Calls().size(), 2u);
    for (const auto& call : prompts.Calls()) {
        EXPECT_EQ(call.title, U(u"オートピッチ"));
        EXPECT_EQ(call.style & MsgBoxStyle::IconMask, MsgBoxStyle::Exclamation);
    }
}

TEST_F(AutoToolDialogTest, TheVibratoDialogKeepsItsPresetsAndFile) {
    WriteIni("autobibrato.ini", {"start=60", "updownrate=3", "rideflag=1", "SaveData0=p,10,20"});
    {
        frmAutoBibrato form;
        form.Form_Load();
        EXPECT_EQ(form.txtStart->text(), "60");
        EXPECT_EQ(form.Slider1->value(), 3);
        EXPECT_TRUE(form.chkRideFlag->isChecked());
        form.Combo1->setCurrentIndex(0);
        form.cmdLoad_Click();
        // Missing fields load as 0.
        EXPECT_EQ(form.txtStart->text(), "10");
        // Fields missing from the short preset "p,10,20" load as 0.
        EXPECT_EQ(form.txtLength->text(), "0");
        EXPECT_EQ(form.Slider1->value(), 0);
        // Both '=' and ',' become blanks in the saved preset line.
        TypeName(form, "q=1");
        form.txtDepth->setText("5,5");
        form.cmdSave_Click();
        EXPECT_EQ(form.PresetLines().value(1), "q 1,10,5 5,0,0,0,0");
        form.Form_Unload();
    }
    // The settings keep depth=5 while the preset keeps "5 5".
    EXPECT_EQ(IniLines("autobibrato.ini"),
              QStringList({"start=10", "depth=5", "length=0", "limit=0", "rideflag=0", "updownrate=0",
                           "SaveData0=p,10,20", "SaveData1=q 1,10,5 5,0,0,0,0"}));
}

// ---- Through the main window ----

class AutoToolLauncherTest : public AutoToolDialogTest {
protected:
    // Three notes with one render file each; start after end selects notes 1 and 2.
    void Load() {
        form = std::make_unique<Form1>();
        form->Form_Load();
        SongModel& song = form->Song;
        song.CacheDir = dir.filePath("cache");
        QDir().mkpath(song.CacheDir);
        song.Lengs = {1920, 1920, 1920};
        song.Words = {U(u"あ"), U(u"い"), U(u"う")};
        song.Notes = {60, 62, 60};
        song.Datas = QStringList(3, "0:0\t\t\t\t\t");
        song.NoteCount = 3;
        song.SelStart = 2;
        song.SelEnd = 1;
        for (int k = 0; k < 3; ++k) TestFiles::Write(song.CacheDir + QString("/%1_a.wav").arg(k), "x");
    }
    QStringList Caches() const { return QDir(form->Song.CacheDir).entryList(QDir::Files); }

    std::unique_ptr<Form1> form;
};

TEST_F(AutoToolLauncherTest, RunningTheToolsRecordsOneStepEach) {
    Load();
    // The hook presses Set on whichever preset dialog opens.
    ModalDialogs::ScopedHook run([](QDialog& d) { static_cast<ToolPresetDialog&>(d).cmdSet_Click(); });
    form->mnAutoPitch_Click();
    SongModel& song = form->Song;
    EXPECT_EQ(song.History.Label(0), U(u"オートピッチ"));
    EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[1], "PBS"), "-60");
    // Running auto pitch removes every render file.
    EXPECT_TRUE(Caches().isEmpty());
    form->mnAutoBibrato_Click();
    EXPECT_EQ(song.History.Label(1), U(u"オートで波打たせる"));
    EXPECT_FALSE(NoteMan::GetNoteOption(song.Datas[2], "VBR").isEmpty());
    // Note 0 lies outside the selection and gets no vibrato.
    EXPECT_TRUE(NoteMan::GetNoteOption(song.Datas[0], "VBR").isEmpty());
    EXPECT_TRUE(QFile::exists(Ini("autopitch.ini")) && QFile::exists(Ini("autobibrato.ini")));
    song.Undo();
    song.Undo();
    // Two undos take back both steps and every record.
    EXPECT_EQ(song.Datas, QStringList(3, "0:0\t\t\t\t\t"));
}

TEST_F(AutoToolLauncherTest, AClosedDialogOrAFailedRunRecordsNothing) {
    Load();
    {
        // Closing the dialog without Set records no step.
        ModalDialogs::ScopedHook close([](QDialog& d) { d.close(); });
        form->mnAutoPitch_Click();
    }
    // A tempo=0 option on the only selected note makes the vibrato run fail.
    form->Song.Datas[2] = "0:0\t\t\t\t\ttempo=0";
    form->Song.SelStart = form->Song.SelEnd = 2;
    ModalDialogs::ScopedHook run([](QDialog& d) { static_cast<ToolPresetDialog&>(d).cmdSet_Click(); });
    form->mnAutoBibrato_Click();
    EXPECT_EQ(form->Song.History.Count(), 0);
    EXPECT_EQ(form->Song.Datas[2], "0:0\t\t\t\t\ttempo=0");
    // The failed run removes no render file.
    EXPECT_EQ(Caches().size(), 3);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
}

}  // namespace
