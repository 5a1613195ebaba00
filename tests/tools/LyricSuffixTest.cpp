// The suffix broker and the volume functionizer: their rules, their windows and their launchers.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "LyricSuffix.h"
#include "ModalDialogs.h"
#include "NoteMan.h"
#include "ScriptedPrompts.h"
#include "TextFile.h"
#include "frmSurffixBroker.h"
#include "frmVolumeFunctionizer.h"

namespace {

// U builds a QString from a UTF-16 literal, so the kana, arrows and kanji in the tables keep their
// exact code units.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Each row gives a lyric, a suffix, a mode and the expected rewrite. Marks or kana after the first
// mora are dropped (か↑ becomes か↓, きゃ強 becomes きゃ, かい becomes か). In these rows mode 2 removes a
// leading ? and mode 1 adds one. Text before the space in dir\w1 かい is kept. R and a blank lyric
// come back unchanged, while lowercase r gains the suffix.
TEST(LyricSuffix, LyricsKeepTheirFirstMoraAndGainTheSuffix) {
    const struct {
        QString lyric, suffix;
        int mode;
        QString result;
    } cases[] = {
        {U(u"か↑"), U(u"↓"), -1, U(u"か↓")},   {U(u"きゃ強"), "", 0, U(u"きゃ")},
        {U(u"?あ"), "1", 2, U(u"あ1")},         {U(u"あ"), "1", 1, U(u"?あ1")},
        {U(u"dir\\w1 かい"), "2", -1, U(u"dir\\w1 か2")}, {"R", "1", -1, "R"},
        {"  ", "1", -1, "  "},                  {"r", "1", -1, "r1"},
    };
    for (const auto& c : cases) {
        // The lyric is streamed with the failure so the failing row can be identified.
        EXPECT_EQ(LyricSuffix::Rewrite(c.lyric, c.suffix, c.mode), c.result) << c.lyric.toStdString();
    }
}

// ApplyGain writes field 1, the intensity. An empty record at 0 dB reads back 100. Adding 6 dB
// turns 100 into 200, and 12 dB also stops at 200. Taking 6 dB from 1 still gives 1, and 0 stays 0
// even at 20 dB.
TEST(LyricSuffix, GainsAreLimitedAndRounded) {
    const struct {
        QString record;
        double gain;
        QString intensity;
    } cases[] = {{"", 0, "100"}, {"\t100", 6, "200"}, {"\t100", 12, "200"}, {"\t1", -6, "1"}, {"\t0", 20, "0"}};
    for (const auto& c : cases) {
        QString record = c.record;
        LyricSuffix::ApplyGain(record, c.gain);
        EXPECT_EQ(NoteMan::SplitRecord(record)[1], c.intensity) << c.gain;
    }
    QStringList datas{"\t50", "\t50", "\t50", "\t50", "\t50"};
    // ApplyGainRange covers indexes 0 to 4, and each record is paired with the lyric at the same
    // index. The notes under R, r, an empty lyric and a blank lyric keep 50. Only the note under あ
    // is doubled to 100.
    LyricSuffix::ApplyGainRange(0, 4, {"R", "r", "", "  ", U(u"あ")}, datas, 6);
    EXPECT_EQ(datas.mid(0, 4), QStringList(4, "\t50"));
    EXPECT_EQ(NoteMan::SplitRecord(datas[4])[1], "100");
}

// Each test gets its own temporary directory wrapped in an editor sandbox. Error messages go to
// scripted prompts, where they are recorded with their titles and can be counted. TearDown drops
// the form before it clears the message sink and removes the sandbox.
class LyricToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.emplace(dir.path());
        // The sink captures this and forwards the text and title to prompts.MsgBox with a button
        // value of 0.
        ErrorTrap::SetMessageSink(
            [this](const QString& text, const QString& title) { prompts.MsgBox(text, 0, title); });
    }
    void TearDown() override {
        form.reset();
        ErrorTrap::SetMessageSink({});
        sandbox.reset();
    }
    // Ini builds the path of a preset file inside the sandbox's program folder.
    QString Ini(const QString& name) const { return sandbox->program + "/" + name; }
    // Load builds a main form with two selected 480-tick notes, か↑ and the rest R, whose records
    // are six empty fields. It also writes one cache wav per note, so tests can tell which caches
    // a tool deletes.
    void Load() {
        form = std::make_unique<Form1>();
        form->Form_Load();
        SongModel& song = form->Song;
        song.CacheDir = dir.filePath("cache");
        QDir().mkpath(song.CacheDir);
        song.Lengs = {480, 480};
        song.Words = {U(u"か↑"), "R"};
        song.Notes = {60, 60};
        song.Datas = {"\t\t\t\t\t", "\t\t\t\t\t"};
        song.NoteCount = 2;
        song.SelStart = 0;
        song.SelEnd = 1;
        for (int k = 0; k < 2; ++k) TestFiles::Write(song.CacheDir + QString("/%1_a.wav").arg(k), "x");
    }
    // Caches counts the files left in the song's cache folder.
    int Caches() const { return int(QDir(form->Song.CacheDir).entryList(QDir::Files).size()); }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
};

// Adding ↑, which is already listed, leaves the count unchanged. Deleting with empty edit text
// keeps the empty first entry. The text a,b is added and the dialog is then cancelled, yet the
// list is still written when the form unloads.
TEST_F(LyricToolWindowTest, TheSuffixListIsKeptInItsFile) {
    {
        frmSurffixBroker broker;
        broker.Form_Load();
        const int count = broker.cboSurffix->count();
        broker.cboSurffix->setEditText(U(u"↑"));
        broker.cmdAdd_Click();
        EXPECT_EQ(broker.cboSurffix->count(), count);
        broker.cboSurffix->setEditText("");
        broker.cmdDel_Click();
        EXPECT_EQ(broker.cboSurffix->itemText(0), "");
        broker.cboSurffix->setEditText("a,b");
        broker.cmdAdd_Click();
        broker.cmdCancel_Click();
        broker.Form_Unload();
    }
    // The file is read only after the broker's scope has closed, so the write on unload has
    // already happened.
    EXPECT_TRUE(TestFiles::Read(Ini("suffixbroker.ini")).endsWith(",6,a,b\r\n"));
    // A fresh broker reloads the list: the comma split a,b into two entries with b last, and the
    // empty entry is still first.
    frmSurffixBroker again;
    again.Form_Load();
    EXPECT_EQ(again.cboSurffix->itemText(again.cboSurffix->count() - 1), "b");
    EXPECT_EQ(again.cboSurffix->itemText(0), "");
}

// Setting the slider to -3 shows -3.0, with one decimal. Typed text moves the slider by rounding
// halves to the even value: 2.5 gives 2 and 3.5 gives 4. Typing 30 leaves the slider at 4 and
// raises one 予期せぬエラー prompt. The final -3 is saved to volumefunc.ini even though the dialog is
// cancelled.
TEST_F(LyricToolWindowTest, TheGainTextAndSliderFollowEachOther) {
    frmVolumeFunctionizer volume;
    volume.Form_Load();
    volume.Slider1->setValue(-3);
    EXPECT_EQ(volume.txtMul->text(), "-3.0");
    volume.txtMul->setText("2.5");
    EXPECT_EQ(volume.Slider1->value(), 2);
    volume.txtMul->setText("3.5");
    EXPECT_EQ(volume.Slider1->value(), 4);
    volume.txtMul->setText("30");
    EXPECT_EQ(volume.Slider1->value(), 4);
    // Exactly one prompt is expected so far, the one for 30.
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
    volume.txtMul->setText("-3");
    volume.cmdCancel_Click();
    volume.Form_Unload();
    EXPECT_EQ(TestFiles::Read(Ini("volumefunc.ini")), "Mul=-3\r\n");
}

// On the first run the hook presses OK with no suffix and no mode. That records one step labelled
// 歌詞の変更 and deletes both caches. The second run finds nothing left to change, so it adds no step
// and leaves the rewritten caches in place.
TEST_F(LyricToolWindowTest, LaunchersRecordOnlyAChange) {
    Load();
    SongModel& song = form->Song;
    {
        // No suffix and no mode: か↑ becomes か.
        ModalDialogs::ScopedHook ok([](QDialog& d) { static_cast<frmSurffixBroker&>(d).cmdOK_Click(); });
        form->mnSurffixBroker_Click();
        EXPECT_EQ(song.Words, QStringList({U(u"か"), "R"}));
        EXPECT_EQ(song.History.Label(0), U(u"歌詞の変更"));
        EXPECT_EQ(Caches(), 0);
        // The caches are written again so the second run can be seen leaving them alone.
        for (int k = 0; k < 2; ++k) TestFiles::Write(song.CacheDir + QString("/%1_a.wav").arg(k), "x");
        form->mnSurffixBroker_Click();
        EXPECT_EQ(song.History.Count(), 1);
        EXPECT_EQ(Caches(), 2);
    }
    // 30 dB is refused by the slider but applied on OK; a preset file that cannot be written is shown.
    QDir().mkpath(Ini("volumefunc.ini"));
    // The hook runs inside the modal dialog: it types 30, which the slider refuses, and then
    // presses OK.
    ModalDialogs::ScopedHook ok([](QDialog& d) {
        auto& volume = static_cast<frmVolumeFunctionizer&>(d);
        volume.txtMul->setText("30");
        volume.cmdOK_Click();
    });
    // Clearing the prompts here means only this run's messages are counted.
    prompts.Clear();
    form->mnVolumeFunc_Click();
    // An empty intensity, read as 100, plus 30 dB is capped at 200. The rest note R keeps its
    // empty intensity.
    EXPECT_EQ(NoteMan::SplitRecord(song.Datas[0])[1], "200");
    EXPECT_EQ(NoteMan::SplitRecord(song.Datas[1])[1], "");
    EXPECT_EQ(song.History.Label(1), U(u"強さの変更"));
    // The count of two covers both messages named above.
    EXPECT_EQ(prompts.Calls().size(), 2u);
    // A single Undo brings note 0 back to its empty fields, so the gain edit is one step.
    song.Undo();
    EXPECT_EQ(song.Datas[0], "\t\t\t\t\t");
}

}  // namespace
