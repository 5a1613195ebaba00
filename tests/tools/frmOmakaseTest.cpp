// The one-click tuning dialog offscreen: its settings file, saved sets, the modulation label, the
// previews and the run through the main window's launcher.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PictureBox.h"
#include "ScriptedPrompts.h"
#include "SharedRandom.h"
#include "TextFile.h"
#include "ThreeStateBox.h"
#include "frmOmakase.h"

namespace {

// Builds a QString from a UTF-16 literal, so the Japanese captions, file lines and prompt texts
// below compare exactly.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Returns the index of the checked button in a group, or -1 when none is checked. If several are
// checked, the last one wins, because the loop keeps overwriting found.
int Down(const std::vector<QPushButton*>& group) {
    int found = -1;
    for (size_t k = 0; k < group.size(); ++k) {
        if (group[k]->isChecked()) found = int(k);
    }
    return found;
}

// Each test gets a new temporary directory wrapped in an EditorSandbox, where omakase.ini lives.
// Message boxes are answered by the scripted prompts, so nothing waits on a user.
class frmOmakaseTest : public ::testing::Test {
protected:
    // The sandbox is rebuilt on the new directory and the voice index is reset. ErrorTrap messages
    // are turned into MsgBox calls on prompts, so Errors() can count them by title.
    void SetUp() override {
        sandbox.emplace(dir.path());
        OtoSettings::ResetVoiceIndex();
        ErrorTrap::SetMessageSink(
            [this](const QString& text, const QString& title) { prompts.MsgBox(text, 0, title); });
    }
    // The sink lambda captures this, so it is cleared before the fixture and its prompts are
    // destroyed.
    void TearDown() override {
        ErrorTrap::SetMessageSink({});
        sandbox.reset();
    }
    // The settings file sits in the sandbox's program directory; IniLines and WriteIni read and
    // write it as ANSI lines.
    QString Ini() const { return sandbox->program + "/omakase.ini"; }
    QStringList IniLines() const { return TextFile::ReadAnsiLines(Ini()); }
    void WriteIni(const QStringList& lines) { TextFile::WriteAnsiLines(Ini(), lines); }
    // Counts only prompts titled 予期せぬエラー. Overwrite and delete questions carry other titles and
    // are not counted.
    int Errors() const {
        int n = 0;
        for (const auto& call : prompts.Calls()) n += call.title == U(u"予期せぬエラー");
        return n;
    }

    // Members are built in declaration order: dir exists before sandbox uses its path. scope is
    // built from an already constructed prompts and is destroyed before it.
    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
};

// With no file present, Form_Load shows the reset choices. Form_Unload in the inner scope writes
// them, and the file is checked only after the form is gone.
TEST_F(frmOmakaseTest, WithoutAFileTheResetChoicesOpenAndAreWrittenOnClosing) {
    {
        frmOmakase form;
        form.Form_Load();
        EXPECT_EQ(form.chkAutoCombine->Value(), 1);
        EXPECT_EQ(Down(form.optComb), 1);
        EXPECT_TRUE(form.optPORT[2]->isChecked());
        EXPECT_TRUE(form.optPORT[4]->isChecked());  // the reset's falling timing, not the designed one
        EXPECT_FALSE(form.optPORT[5]->isChecked());
        EXPECT_EQ(form.Label4->text(), U(u"ﾓｼﾞｭﾚｰｼｮﾝ 0"));
        form.Form_Unload();
    }
    // Every line is compared in order. Option groups are written as index;caption, and PMTmg
    // appears twice, once for each checked timing button (2 and 4). Settings= is empty because no
    // set was saved.
    EXPECT_EQ(IniLines(),
              QStringList({"AutoComb=1", U(u"CN=あ,い,う,え,お,ん,;を"), U(u"CombOpt=1;中くらい"), "PMUpper=1",
                           "PMUStyle=Sine", "PMDown=1", "PMDStyle=Sine", U(u"PMOpt=2;はやい"), U(u"PMTmg=2;遅い"),
                           U(u"PMTmg=4;真ん中"), "Vibrato=1", U(u"VBDepth=1;ふつう"), U(u"VBVelcty=1;ふつう"),
                           U(u"VBLength=1;はんぶん"), "Modulation=0", "Settings="}));
}

// FormLayout::CoveredLabels must report no hidden label, and each frame must be at least as wide
// as its title's text advance plus 16 pixels.
TEST_F(frmOmakaseTest, EveryCaptionShowsWhole) {
    frmOmakase form;
    EXPECT_EQ(FormLayout::CoveredLabels(form), QStringList{});
    const QList<QGroupBox*> frames = form.findChildren<QGroupBox*>();
    for (const QGroupBox* frame : frames) {
        const int need = frame->fontMetrics().horizontalAdvance(frame->title()) + 16;
        EXPECT_GE(frame->width(), need) << frame->title().toStdString();
    }
    // A check box's caption must not run under a frame beside it.
    for (const QCheckBox* box : form.findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        // The caption's area is the box's position plus its size hint, so the full preferred width
        // counts even if the box itself is drawn narrower. Only check boxes placed directly on the
        // form are compared.
        const QRect text(box->pos(), box->sizeHint());
        for (const QGroupBox* frame : frames) {
            EXPECT_FALSE(text.intersects(frame->geometry()))
                << box->objectName().toStdString() << " under " << frame->title().toStdString();
        }
    }
}

// The file is read line by line. CN checks only the first kana box and puts the text after ';'
// into txtCN. The ";caption" after an index is ignored. The two PMTmg lines check buttons 0 and 3,
// PMUStyle keeps Sine because it is absent, and junk=1 raises no error.
TEST_F(frmOmakaseTest, TheFileBringsBackTheChoices) {
    WriteIni({"AutoComb=0", U(u"CN=あ,;を|x"), U(u"VBLength=4;ほとんど"), "PMUpper=2", "PMDStyle=Line",
              "PMTmg=0;x", "PMTmg=3", "Modulation=30.4", "junk=1", "Settings=a|0\tb"});
    frmOmakase form;
    form.Form_Load();
    EXPECT_EQ(form.chkAutoCombine->Value(), 0);
    EXPECT_TRUE(form.chkCN[0]->isChecked());
    for (int k = 1; k < 6; ++k) EXPECT_FALSE(form.chkCN[size_t(k)]->isChecked()) << k;
    EXPECT_EQ(form.txtCN->text(), U(u"を|x"));
    EXPECT_EQ(Down(form.optBLeng), 4);
    EXPECT_EQ(form.chkUpper->Value(), 2);
    EXPECT_TRUE(form.optPDLine->isChecked());
    EXPECT_TRUE(form.optPUSine->isChecked());
    EXPECT_TRUE(form.optPORT[0]->isChecked());
    EXPECT_TRUE(form.optPORT[3]->isChecked());
    // Modulation=30.4 comes back as the whole number 30.
    EXPECT_EQ(form.Modulation(), 30);
    ASSERT_EQ(form.lstSettings->count(), 2);
    EXPECT_EQ(form.lstSettings->item(1)->text(), "b");
    EXPECT_EQ(Errors(), 0);
    // The free kana text is written without the separators of the file and of saved sets.
    form.Form_Unload();
    EXPECT_TRUE(IniLines().contains(U(u"CN=あ,;を x")));
    EXPECT_TRUE(IniLines().contains(U(u"VBLength=4;ほとんど")));
    // The saved sets go back unchanged, still separated by a tab, with set "a|0" before "b".
    EXPECT_TRUE(IniLines().contains("Settings=a|0\tb"));
}

// Each case has one value outside its range. Reading stops at that line: Modulation 20 and
// VBLength 3 before it stay, VBLength 4 and Modulation 50 after it are never applied, and exactly
// one error is shown.
TEST_F(frmOmakaseTest, AValueOutOfRangeStopsReadingWithAMessage) {
    const struct {
        const char* bad;
    } cases[] = {{"CombOpt=3"}, {"PMTmg=6"}, {"VBDepth=-1"}, {"Vibrato=3"}, {"AutoComb=99999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        prompts.Clear();
        // prompts is cleared for each case, so Errors() counts only this case's message.
        WriteIni({"Modulation=20", U(u"VBLength=3;もっとおおめ"), c.bad, "VBLength=4", "Modulation=50"});
        frmOmakase form;
        form.Form_Load();
        EXPECT_EQ(Errors(), 1);
        EXPECT_EQ(form.Modulation(), 20);
        EXPECT_EQ(Down(form.optBLeng), 3);
        form.Form_Unload();
    }
}

// cmdModosu_Click brings every choice back to its reset value except chkAutoCombine, which keeps
// 0. Timing comes back to button 4, velocity to 1, the third kana box is rechecked and the free
// text becomes を.
TEST_F(frmOmakaseTest, TheResetKeepsTheJoiningBox) {
    frmOmakase form;
    form.Form_Load();
    form.chkAutoCombine->SetValue(0);
    form.optPORT[5]->setChecked(true);
    form.optBVel[3]->setChecked(true);
    form.chkCN[2]->setChecked(false);
    form.txtCN->setText("x");
    // A right click moves the modulation to -10 first, so the reset has a value to undo.
    form.Label4_MouseDown(frmOmakase::kRightButton, 0);
    form.Label4_MouseUp(frmOmakase::kRightButton, 0);
    form.Label4_Click();
    form.cmdModosu_Click();
    EXPECT_EQ(form.chkAutoCombine->Value(), 0);
    EXPECT_TRUE(form.optPORT[4]->isChecked());
    EXPECT_EQ(Down(form.optBVel), 1);
    EXPECT_TRUE(form.chkCN[2]->isChecked());
    EXPECT_EQ(form.txtCN->text(), U(u"を"));
    EXPECT_EQ(form.Modulation(), 0);
    EXPECT_EQ(form.Label4->text(), U(u"ﾓｼﾞｭﾚｰｼｮﾝ 0"));
}

// Adding with an empty name only asks for a name. A set records the name, then the choices
// separated by '|'. The kana part joins the boxes with ',' and puts ';' before the free text, with
// no comma before ';' as the file form has. The last two fields are the length index and the
// modulation.
TEST_F(frmOmakaseTest, SavedSetsAreNamedReplacedAppliedAndDeleted) {
    {
        frmOmakase form;
        form.Form_Load();
        form.cmdAdd_Click();
        EXPECT_EQ(prompts.Texts(), QStringList({U(u"名前を入力してください")}));
        EXPECT_EQ(form.lstSettings->count(), 0);

        form.optBLeng[4]->setChecked(true);
        form.txtName->setText("a b");
        form.cmdAdd_Click();
        // optBLeng[4] shows as the second-to-last field 4, and modulation 0 as the last.
        EXPECT_EQ(form.SavedSettings(), QStringList({U(u"a b|1|あ,い,う,え,お,ん;を|1|1|1|1|1|2|2|4|1|1|1|4|0")}));
        EXPECT_EQ(form.lstSettings->currentRow(), 0);

        // The same name again asks; Cancel keeps the set, OK replaces it, and no row is added.
        form.optBLeng[0]->setChecked(true);
        // Two answers are queued: Cancel for the first repeated add and Ok for the second.
        prompts.Answer(MsgBoxAnswer::Cancel).Answer(MsgBoxAnswer::Ok);
        form.cmdAdd_Click();
        EXPECT_TRUE(form.SavedSettings()[0].endsWith("|4|0"));
        form.cmdAdd_Click();
        EXPECT_TRUE(form.SavedSettings()[0].endsWith("|0|0"));
        // mid(1) skips the earlier name prompt. Both repeated adds asked the same overwrite
        // question, and the list still has one row.
        EXPECT_EQ(prompts.Texts().mid(1), QStringList({U(u"\"a b\"を上書きします"), U(u"\"a b\"を上書きします")}));
        EXPECT_EQ(form.lstSettings->count(), 1);

        // Separators in a name or in the kana text become blanks.
        form.txtName->setText("x|y=z\tw");
        // '|', '=' and tab in the name each become a blank, giving "x y z w". ';' and '|' in the
        // kana text become two blanks after を.
        form.txtCN->setText(U(u"を;|"));
        form.cmdAdd_Click();
        EXPECT_EQ(form.lstSettings->item(1)->text(), "x y z w");
        EXPECT_TRUE(form.SavedSettings()[1].startsWith(U(u"x y z w|1|あ,い,う,え,お,ん;を  |")));

        // Choosing a row applies its set.
        form.cmdModosu_Click();
        // The reset runs first, so choosing row 0 visibly moves optBLeng from its reset value to 0
        // and puts the set's name into txtName.
        form.lstSettings->setCurrentRow(0);
        EXPECT_EQ(Down(form.optBLeng), 0);
        EXPECT_EQ(form.txtName->text(), "a b");
        form.Form_Unload();
    }
    {
        // A new form reloads the two sets that Form_Unload wrote to the file.
        frmOmakase form;
        form.Form_Load();
        ASSERT_EQ(form.lstSettings->count(), 2);
        prompts.Clear();
        // One Ok answer is queued per deletion. Row 0 is chosen each time because the list moves
        // up after a delete.
        prompts.Answer(MsgBoxAnswer::Ok).Answer(MsgBoxAnswer::Ok);
        for (int k = 0; k < 2; ++k) {
            form.lstSettings->setCurrentRow(0);
            form.cmdDel_Click();
        }
        EXPECT_EQ(prompts.Texts(), QStringList({U(u"\"a b\"を削除します"), U(u"\"x y z w\"を削除します")}));
        EXPECT_TRUE(form.SavedSettings().isEmpty());
        form.cmdDel_Click();  // no row: no question
        EXPECT_EQ(prompts.Calls().size(), 2u);
        form.Form_Unload();
    }
    // Once every set is deleted, the file ends with an empty Settings= and a new form loads no
    // rows.
    EXPECT_EQ(IniLines().last(), "Settings=");
    frmOmakase form;
    form.Form_Load();
    EXPECT_EQ(form.lstSettings->count(), 0);
    EXPECT_TRUE(form.SavedSettings().isEmpty());
}

TEST_F(frmOmakaseTest, AShortSetIsPaddedAndABadOneIsReported) {
    frmOmakase form;
    form.Form_Load();
    // ApplyOmakaseSettings returns the set's name. The missing fields leave every kana box
    // unchecked, the joining option at 0, the upper box off with a line style, and timing buttons
    // 0 and 4 checked, all without an error.
    EXPECT_EQ(form.ApplyOmakaseSettings("c|0"), "c");
    EXPECT_EQ(form.chkAutoCombine->Value(), 0);
    EXPECT_EQ(Down(form.chkCN), -1);
    EXPECT_EQ(Down(form.optComb), 0);
    EXPECT_EQ(form.chkUpper->Value(), 0);
    EXPECT_TRUE(form.optPULine->isChecked());
    EXPECT_TRUE(form.optPORT[0]->isChecked());
    EXPECT_TRUE(form.optPORT[4]->isChecked());
    EXPECT_EQ(Errors(), 0);
    // A set whose option index lies outside its group shows the error when chosen.
    form.Form_Unload();
    // The set loads without complaint; the out-of-range 9 only shows up as an error once its row
    // is chosen.
    WriteIni({"Settings=bad|1|;|9"});
    frmOmakase again;
    again.Form_Load();
    again.lstSettings->setCurrentRow(0);
    EXPECT_EQ(Errors(), 1);
}

// A click with no movement steps the modulation by 10, up for left and down for right. A drag
// moves it one unit per 15 position units, up when the position decreases. Values are held within
// -100 and 200.
TEST_F(frmOmakaseTest, TheModulationLabelStepsAndDragsWithinItsRange) {
    frmOmakase form;
    form.Form_Load();
    const int L = frmOmakase::kLeftButton, R = frmOmakase::kRightButton;
    const auto click = [&](int button) {
        form.Label4_MouseDown(button, 100);
        form.Label4_MouseUp(button, 100);
        form.Label4_Click();
    };
    const auto drag = [&](double from, double to) {
        form.Label4_MouseDown(L, from);
        form.Label4_MouseMove((from + to) / 2);
        form.Label4_MouseMove(to);
        form.Label4_MouseUp(L, to);
        form.Label4_Click();
    };
    // Left click: 0 + 10 = 10. Two right clicks: 10 - 20 = -10.
    click(L);
    EXPECT_EQ(form.Modulation(), 10);
    click(R);
    click(R);
    EXPECT_EQ(form.Modulation(), -10);
    drag(600, 300);  // 20 steps up; the click that ends a drag adds nothing
    EXPECT_EQ(form.Modulation(), 10);
    // A drag of 7500 down is 500 steps, so -10 - 500 = -510, held at -100. A further right click
    // cannot go lower.
    drag(0, 15 * 500);
    EXPECT_EQ(form.Modulation(), -100);
    click(R);
    EXPECT_EQ(form.Modulation(), -100);
    // Moving 7500 up from -100 would give 400, held at 200. The label already shows 200 before the
    // button is released.
    form.Label4_MouseDown(L, 15 * 500);
    form.Label4_MouseMove(0);
    EXPECT_EQ(form.Label4->text(), U(u"ﾓｼﾞｭﾚｰｼｮﾝ 200"));
    form.Label4_MouseUp(L, 0);
    // Three left clicks at the upper bound leave both the value and the label at 200.
    for (int k = 0; k < 3; ++k) click(L);
    EXPECT_EQ(form.Modulation(), 200);
    EXPECT_EQ(form.Label4->text(), U(u"ﾓｼﾞｭﾚｰｼｮﾝ 200"));
}

TEST_F(frmOmakaseTest, ThePreviewsFollowTheirBoxes) {
    frmOmakase form;
    form.Form_Load();
    // The first mark from the top in a column: its height and colour.
    const auto firstMark = [](const PictureBox& picture, double x) {
        // Scans a column from the top one pixel (15 units) at a time. It returns the y and colour
        // of the first non-white pixel, or (-1, -1) when the column is blank.
        for (double y = 0; y < picture.ScaleHeight(); y += 15) {
            const qint32 c = picture.Point(x, y);
            if (c != 0xFFFFFF) return std::make_pair(y, c);
        }
        return std::make_pair(-1.0, qint32(-1));
    };
    // With the upper box on, pictUp shows 0x0000FF at its centre and 0xFF0000 near its right edge.
    // Turning the box off greys both, while pictDn keeps its own colour.
    const double W = form.pictUp->ScaleWidth(), H = form.pictUp->ScaleHeight();
    EXPECT_EQ(form.pictUp->Point(W / 2, H / 4), 0x0000FF);
    EXPECT_EQ(firstMark(*form.pictUp, W - 15).second, 0xFF0000);
    form.chkUpper->SetValue(0);
    EXPECT_EQ(form.pictUp->Point(W / 2, H / 4), 0x808080);
    EXPECT_EQ(firstMark(*form.pictUp, W - 15).second, 0x808080);
    EXPECT_EQ(firstMark(*form.pictDn, W - 15).second, 0xFF0000);
    // Ten units after a late start a quick rise is high up, a slow one still low.
    const double quick = firstMark(*form.pictUp, W / 2 + 10 * 15).first;
    form.optPORV[0]->setChecked(true);
    EXPECT_GT(firstMark(*form.pictUp, W / 2 + 10 * 15).first, quick + H / 3);
}

// ---- The run through the main window ----

class OmakaseCommandTest : public frmOmakaseTest {
protected:
    // Form1 holds four notes of 1920 ticks with six empty fields each, and only note 1 is
    // selected. The random source always returns 0.0, so the tuning is repeatable.
    void SetUp() override {
        frmOmakaseTest::SetUp();
        form = std::make_unique<Form1>();
        form->Form_Load();
        SongModel& song = form->Song;
        song.Lengs = {1920, 1920, 1920, 1920};
        song.Words = {U(u"か"), U(u"あ"), U(u"か"), U(u"か")};
        song.Notes = {60, 62, 60, 64};
        song.Datas = QStringList(4, "\t\t\t\t\t");
        song.NoteCount = 4;
        song.SelStart = song.SelEnd = 1;
    }
    SongModel& Song() { return form->Song; }

    std::unique_ptr<Form1> form;
    SharedRandom::ScopedSource random{[] { return 0.0; }};
};

TEST_F(OmakaseCommandTest, TheSelectionIsTunedWithTheNoteBeforeIt) {
    // The hook runs the lambda on the shown dialog instead of a user, pressing the button that
    // tunes the selection.
    ModalDialogs::ScopedHook run([](QDialog& d) { static_cast<frmOmakase&>(d).cmdOKSelection_Click(); });
    form->mnOmakase_Click();
    // One undo step labelled おま☆かせ is recorded, and its text starts with a PROP entry for note 0,
    // the note before the selection. Record 1 gets "50:100" and a VBR option, notes 2 and 3 stay
    // empty, and the settings file is written.
    ASSERT_EQ(Song().History.Count(), 1);
    EXPECT_EQ(Song().History.Label(0), U(u"おま☆かせ"));
    EXPECT_TRUE(Song().History.UndoText(0).startsWith("PROP\t0\t"));
    EXPECT_EQ(NoteMan::SplitRecord(Song().Datas[1])[0], "50:100");
    EXPECT_FALSE(NoteMan::GetNoteOption(Song().Datas[1], "VBR").isEmpty());
    EXPECT_EQ(Song().Datas.mid(2), QStringList(2, "\t\t\t\t\t"));
    EXPECT_TRUE(QFile::exists(Ini()));
}

TEST_F(OmakaseCommandTest, ASettingsFileThatCannotBeWrittenIsShownAndTheRunStillCounts) {
    // A directory created at the file's path makes writing omakase.ini fail. That failure is
    // reported once, yet the tuning and its undo step still happen.
    QDir().mkpath(Ini());
    ModalDialogs::ScopedHook run([](QDialog& d) { static_cast<frmOmakase&>(d).cmdOKSelection_Click(); });
    form->mnOmakase_Click();
    EXPECT_EQ(Song().History.Count(), 1);
    EXPECT_EQ(NoteMan::SplitRecord(Song().Datas[1])[0], "50:100");
    EXPECT_EQ(Errors(), 1);
}

TEST_F(OmakaseCommandTest, AllAsksFirstAndThenTunesTheWholeSong) {
    // The first cmdOKAll_Click gets No, so the dialog stays open with Mode 0. The second gets Yes
    // and tunes every note, recording four PROP entries in one undo step.
    prompts.Answer(MsgBoxAnswer::No).Answer(MsgBoxAnswer::Yes);
    qint16 modeAfterNo = -1;
    ModalDialogs::ScopedHook run([&](QDialog& d) {
        auto& dialog = static_cast<frmOmakase&>(d);
        dialog.cmdOKAll_Click();
        modeAfterNo = dialog.Mode();
        dialog.cmdOKAll_Click();
    });
    form->mnOmakase_Click();
    EXPECT_EQ(modeAfterNo, 0);
    ASSERT_GE(prompts.Calls().size(), 2u);
    EXPECT_EQ(prompts.Calls()[0].prompt,
              U(u"選択範囲を無視してプロジェクト内のすべての音符におま☆かせ調声を施します。\nよろしいですか？"));
    ASSERT_EQ(Song().History.Count(), 1);
    EXPECT_EQ(Song().History.UndoText(0).count("PROP"), 4);
    EXPECT_EQ(NoteMan::GetNoteOption(Song().Datas[2], "PBS"), "-33");
}

TEST_F(OmakaseCommandTest, CancelAndAFailedRunLeaveTheSongAsItWas) {
    const QStringList before = Song().Datas;
    {
        ModalDialogs::ScopedHook cancel([](QDialog& d) {
            auto& dialog = static_cast<frmOmakase&>(d);
            // Cancel discards the dialog's effect on the song and adds no history. The chosen
            // length is still written to the settings file.
            dialog.optBLeng[4]->setChecked(true);
            dialog.cmdCancel_Click();
        });
        form->mnOmakase_Click();
    }
    EXPECT_EQ(Song().Datas, before);
    EXPECT_EQ(Song().History.Count(), 0);
    EXPECT_TRUE(IniLines().contains(U(u"VBLength=4;ほとんど")));

    // Note 0's second field becomes 1e20, and the next run fails: the song stays exactly as set
    // here, no undo step is added, and one error is shown.
    Song().Datas[0] = "\t1e20\t\t\t\t";
    const QStringList broken = Song().Datas;
    ModalDialogs::ScopedHook run([](QDialog& d) { static_cast<frmOmakase&>(d).cmdOKSelection_Click(); });
    form->mnOmakase_Click();
    EXPECT_EQ(Song().Datas, broken);
    EXPECT_EQ(Song().History.Count(), 0);
    EXPECT_EQ(Errors(), 1);
}

}  // namespace
