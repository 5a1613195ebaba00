// The vowel combining pass and its dialog: the three cases, envelopes, the settings file and the run.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RuntimeError.h"
#include "ScriptedPrompts.h"
#include "TextFile.h"
#include "VowelCombine.h"
#include "frmAutoCombine.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

class VowelCombineTest : public ::testing::Test {
protected:
    // The voice index is shared across tests, so it is reset before each one.
    void SetUp() override { OtoSettings::ResetVoiceIndex(); }
    // Builds the parallel arrays; every pitch is 60 and, unless given, every length is 480.
    void Song(const QStringList& words, const QStringList& datas, QList<qint32> lengs = {}) {
        Words = words;
        Datas = datas;
        Notes = QList<qint32>(words.size(), 60);
        Lengs = lengs.isEmpty() ? QList<qint32>(words.size(), 480) : lengs;
    }
    QString Env(int i) const { return NoteMan::GetNoteOption(Datas[i], "env"); }
    // Splits a record into fields; tests check field 0 and field 1.
    QStringList F(int i) const { return NoteMan::SplitRecord(Datas[i]); }
    // The default range 0 to 99 covers every note of these short songs.
    void Run(const VowelCombine::Params& params, qint32 st = 0, qint32 en = 99) {
        VowelCombine::Run(params, 120, st, en, Notes, Lengs, Words, Datas);
    }

    QList<qint32> Notes, Lengs;
    QStringList Words, Datas;
};

TEST_F(VowelCombineTest, AVowelJoinsTheNoteBeforeIt) {
    Song({U(u"か"), U(u"あ")}, {"", ""});
    Run({});
    EXPECT_EQ(F(1)[0], "50:100");
    EXPECT_EQ(Env(1), "100 5 35 100 100 100 0");
    EXPECT_EQ(F(1)[1], "95");
    EXPECT_EQ(Env(0), "0 5 100 0 100 100 0");
    // Only the selection's notes are worked on, but the note before the selection is joined.
    Song({U(u"か"), U(u"あ"), U(u"あ")}, {"\t80", "", ""});
    Run({}, 1, 1);
    // Field 1 of the joined note follows the note before it: 95 after an empty field, 76 after 80.
    EXPECT_EQ(F(1)[1], "76");
    EXPECT_EQ(Env(0), "0 5 100 0 100 100 0");
    // Note 2 lies outside the selection and keeps its empty record.
    EXPECT_EQ(Datas[2], "");
}

TEST_F(VowelCombineTest, NothingJoinsAtTheStartAfterARestOrForAnEmptyMora) {
    VowelCombine::Params params;
    params.target2 += ",?";  // an empty mora must not match even a list holding anything
    const struct {
        const char* name;
        QStringList words;
    } cases[] = {{"index 0", {U(u"あ")}}, {"after R", {"R", U(u"あ")}}, {"after empty", {" ", U(u"あ")}},
                 {"question mark", {U(u"か"), "?"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QStringList(n) makes n empty records; env1 is switched on so even the envelope pass must
        // leave them untouched.
        Song(c.words, QStringList(c.words.size()));
        params.env1 = true;
        Run(params);
        EXPECT_EQ(Datas, QStringList(c.words.size()));
    }
}

TEST_F(VowelCombineTest, EnvelopeTypeOneFollowsTheRemainingLength) {
    const struct {
        QString record, next;
        QString env;
    } cases[] = {
        {"3:0", "101:0", "5 0 10 95 115 75 0"},  // 125 - 101 - 3 = 21 ms left
        {"3:0", "82:0", "5 0 35 95 115 75 0"},   // 40 ms left
        {"10:0", "", "5 5 35 95 115 75 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next.toStdString());
        Song({U(u"さ"), U(u"か")}, {c.record, c.next});
        VowelCombine::Params params;
        params.env1 = true;
        // Only note 0 is worked on; the next note's record alone changes its envelope.
        Run(params, 0, 0);
        EXPECT_EQ(Env(0), c.env);
    }
}

TEST_F(VowelCombineTest, OtherNotesGetTheirOwnShape) {
    VowelCombine::Params params;
    params.envOther = true;
    // The third note has an empty word yet still gets the other-note shape; its length 768 gives
    // the same second value as note 1.
    Song({U(u"か"), U(u"か"), ""}, {"20:0", "20:0", ""}, {1152, 768, 768});
    Run(params);
    EXPECT_EQ(Env(0), "20 70 35 130 100 75 0");
    EXPECT_EQ(Env(1), "20 50 35 130 100 75 0");
    EXPECT_EQ(Env(2), "0 50 35 130 100 75 0");
}

TEST_F(VowelCombineTest, ElevenValuesKeepTheirTailAndSevenStaySeven) {
    // Note 1's eleven values carry a "%" at position 8, and that tail stays unchanged.
    Song({U(u"か"), U(u"あ")}, {"\t\t\t\t\tenv=1 2 3 4 5 6 7", "\t\t\t\t\tenv=1 2 3 4 5 6 7 % 9 10 11"});
    Run({});
    EXPECT_EQ(Env(0), "1 2 100 4 5 6 7");
    EXPECT_EQ(Env(1), "100 2 3 100 5 6 7 % 9 10 11");
}

TEST_F(VowelCombineTest, AFailureLeavesEveryNoteAsItWas) {
    // Field 1 of note 0 is too large, and the error must undo every note, not only the failing
    // one.
    Song({U(u"か"), U(u"あ"), U(u"か")}, {"\t1e20", "", ""});
    EXPECT_THROW(Run({}), RuntimeError);
    EXPECT_EQ(Datas, QStringList({"\t1e20", "", ""}));
    VowelCombine::Params params;
    params.envOther = true;
    Song({U(u"か")}, {""});
    // Passing 0 where Run otherwise passes 120 also raises when envOther is set.
    EXPECT_THROW(VowelCombine::Run(params, 0, 0, 0, Notes, Lengs, Words, Datas), RuntimeError);
}

// ---- The dialog ----

class frmAutoCombineTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.emplace(dir.path());
        // Error messages go to the scripted prompts so tests can count them; TearDown clears the
        // sink before this goes away.
        ErrorTrap::SetMessageSink(
            [this](const QString& text, const QString& title) { prompts.MsgBox(text, 0, title); });
    }
    void TearDown() override {
        ErrorTrap::SetMessageSink({});
        sandbox.reset();
    }
    // The settings file lives in the sandbox's program folder.
    QString Ini() const { return sandbox->program + "/autocomb.ini"; }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
};

TEST_F(frmAutoCombineTest, HeightFollowsTheEnvelopeBoxesAndADoubleClick) {
    {
        frmAutoCombine form;
        form.Form_Load();
        EXPECT_EQ(form.HeightTwips(), frmAutoCombine::kCompactHeight);
        form.Form_DblClick();
        EXPECT_EQ(form.HeightTwips(), frmAutoCombine::kFullHeight);
        form.Form_DblClick();
        EXPECT_EQ(form.HeightTwips(), frmAutoCombine::kCompactHeight);
    }
    // EnvType1=1 alone is enough to open the full height; Rate=x is no number.
    TextFile::WriteAnsiLines(Ini(), {"EnvType1=1", "EnvOther=1", "Width=80", "Rate=x"});
    frmAutoCombine form;
    form.Form_Load();
    EXPECT_EQ(form.HeightTwips(), frmAutoCombine::kFullHeight);
    EXPECT_EQ(form.txtWidth->text(), "80");
    form.txtPer_LostFocus();
    form.txtStart->setText("a");
    form.txtStart_LostFocus();
    form.txtWidth->setText("=");
    form.txtWidth_LostFocus();
    // Each box left with no number is replaced: the rate by 1.0, start and width by 0.
    EXPECT_EQ(form.txtPer->text(), "1.0");
    EXPECT_EQ(form.txtStart->text(), "0");
    EXPECT_EQ(form.txtWidth->text(), "0");
    // Unload writes the file; the first six lines come in this order and the file holds 14 lines.
    form.Form_Unload();
    const QStringList lines = TextFile::ReadAnsiLines(Ini());
    EXPECT_EQ(lines.mid(0, 6), QStringList({"Enabled=1", U(u"Targets=あ,い,う,え,お,ん"), "Width=0", "Start=0",
                                            "Rate=1.0", "EnvType1=1"}));
    EXPECT_EQ(lines.size(), 14);
}

TEST_F(frmAutoCombineTest, AFailedSettingsWriteIsShownAndTheRunStillCounts) {
    auto form = std::make_unique<Form1>();
    form->Form_Load();
    SongModel& song = form->Song;
    song.Lengs = {480, 480};
    song.Words = {U(u"か"), U(u"あ")};
    song.Notes = {60, 60};
    song.Datas = {"\t\t\t\t\t", "\t\t\t\t\t"};
    song.NoteCount = 2;
    song.SelStart = song.SelEnd = 1;
    // A folder at the settings path makes the settings write fail.
    QDir().mkpath(Ini());
    // The hook presses OK as soon as the modal dialog opens.
    ModalDialogs::ScopedHook ok([](QDialog& d) { static_cast<frmAutoCombine&>(d).cmdOK_Click(); });
    form->mnAutoComb_Click();
    ASSERT_EQ(song.History.Count(), 1);
    EXPECT_EQ(song.History.Label(0), U(u"母音結合"));
    // The step's undo text begins with note 0, the note before the selection that the vowel
    // joined.
    EXPECT_TRUE(song.History.UndoText(0).startsWith("PROP\t0\t"));
    EXPECT_EQ(NoteMan::SplitRecord(song.Datas[1])[0], "50:100");
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
}

}  // namespace
