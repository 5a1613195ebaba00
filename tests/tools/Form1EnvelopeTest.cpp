// The main window's cross-fade, envelope and correction commands, run offscreen from their buttons and
// menu items with scripted questions.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <random>

#include "../core/TempBank.h"
#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "RunningWindow.h"
#include "SampleFiles.h"
#include "ScriptedPrompts.h"
#include "frmNotePropEx.h"

namespace {

// Converts a UTF-16 literal to a QString for the kana captions, labels and prompts.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// What the command shows in its progress window.
struct ProgressLog {
    QString caption;
    QStringList labels;
    bool buttonVisible = true;
    bool shown = false;
    bool unloaded = false;
};

// A progress window that writes what it is given into a log owned by the test, so the log can be
// checked after the command has destroyed the window.
class RecordingWindow : public RunningWindow {
public:
    explicit RecordingWindow(ProgressLog& log) : log_(log) {}
    // The destructor marks the log, which is how the test sees that the window was unloaded.
    ~RecordingWindow() override { log_.unloaded = true; }
    void SetCaption(const QString& caption) override { log_.caption = caption; }
    void SetLabel(const QString& text) override { log_.labels << text; }
    void SetButtonVisible(bool visible) override { log_.buttonVisible = visible; }
    void Show() override { log_.shown = true; }
    void Refresh() override {}

private:
    // Held by reference: the log must outlive every window the factory makes.
    ProgressLog& log_;
};

// Three notes "a", "i", "u" of 120 ms (tempo 125) on note 60, each overlapping 20 ms, with a cached
// render each: note 1's is note 0's shifted by 17 samples (its best start point, 0.385 ms).
class Form1EnvelopeTest : public ::testing::Test {
protected:
    // The sandbox is set up before the form loads, and the prompts are cleared after Form_Load so
    // that only the commands' own questions are counted.
    void SetUp() override {
        sandbox.emplace(dir.path());
        form = std::make_unique<Form1>();
        form->Form_Load();
        prompts.Clear();
        SongModel& song = form->Song;
        song.CacheDir = dir.filePath("cache");
        QDir().mkpath(song.CacheDir);
        song.Tempo = 125;
        song.Lengs = {480, 480, 480};
        song.Words = {"a", "i", "u"};
        song.Notes = {60, 60, 60};
        song.Datas = QStringList(3, "50:20\t\t\t\t\t");
        song.NoteCount = 3;
        // The fixed seed 7 gives the same 7000 samples between -12000 and 12000 on every run.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> value(-12000, 12000);
        for (int k = 0; k < 7000; ++k) render << qint16(value(random));
    }
    // The factory is cleared so later tests get the default window, and the form is destroyed
    // before the sandbox it was loaded in.
    void TearDown() override {
        RunningWindow::SetFactory({});
        form.reset();
        sandbox.reset();
    }
    SongModel& Song() { return form->Song; }
    void Select(qint32 start, qint32 end) {
        Song().SelStart = start;
        Song().SelEnd = end;
    }
    // Cache names follow index, lyric, "C6" and 480.
    QString CacheFile(int i) const {
        return form->Song.CacheDir + QString("/%1_%2_C6_480.wav").arg(i).arg(form->Song.Words[i]);
    }
    // Note 1's render starts at index 5275 of note 0's, and note 2's render is all zeros.
    void CacheRenders() {
        TestFiles::Write(CacheFile(0), TestFiles::SamplesWav(render));
        TestFiles::Write(CacheFile(1), TestFiles::SamplesWav(render.mid(5292 - 17)));
        TestFiles::Write(CacheFile(2), TestFiles::SamplesWav(QList<qint16>(7000, 0)));
    }
    int Cached() const { return QDir(form->Song.CacheDir).entryList({"*.wav"}, QDir::Files).size(); }
    // The label of the step just before the history position, that is, the latest step applied.
    QString LastLabel() { return Song().History.Label(Song().History.Position() - 1); }
    QString Stp(int i) { return NoteMan::GetNoteOption(Song().Datas[i], "stp"); }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
    QList<qint16> render;
};

TEST_F(Form1EnvelopeTest, TheButtonsAndMenuItemsRunTheirCommands) {
    const QString withEnv = "50:20\t\t\t\t\tenv=1 2 3 4 5 6 7";
    const struct {
        const char* name;
        std::function<void(Form1&)> run;
        QString record;  // every note's record before the command
        QString label;
    } cases[] = {
        {"m", [](Form1& f) { f.cmdCrossFadeEnv->click(); }, "50:20\t\t\t\t\t",
         U(u"クロスフェードのエンベロープ")},
        {"cross-fade menu", [](Form1& f) { f.mnCrossFadeEnv->trigger(); }, "50:20\t\t\t\t\t",
         U(u"クロスフェードのエンベロープ")},
        {"r", [](Form1& f) { f.cmdResetEnvelop->click(); }, withEnv, U(u"エンベロープのリセット")},
        {"reset menu", [](Form1& f) { f.mnResetEnvelop->trigger(); }, withEnv, U(u"エンベロープのリセット")},
        {"p", [](Form1& f) { f.cmdAcceptAutoCorrect->click(); }, "50:20\t\t\t\t\t", U(u"パラメータの補正")},
        {"correction menu", [](Form1& f) { f.mnCorrectParams->trigger(); }, "50:20\t\t\t\t\t",
         U(u"パラメータの補正")},
    };
    // A button and its menu item must each produce exactly one step with the same label, on a
    // history cleared for every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Song().ClearHistory();
        Song().Datas = QStringList(3, c.record);
        Select(0, 2);
        c.run(*form);
        EXPECT_EQ(Song().History.Position(), 1);
        EXPECT_EQ(LastLabel(), c.label);
        EXPECT_TRUE(Song().Modified);
    }
    // None of these commands asks a question.
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(Form1EnvelopeTest, TheOptimisationShowsItsProgressAndAsksAboutTheCaches) {
    ProgressLog log;
    // From here on, every progress window the command opens is a RecordingWindow writing into log.
    RunningWindow::SetFactory([&log] { return std::make_unique<RecordingWindow>(log); });
    CacheRenders();
    Select(0, 2);
    // The single answer goes to the question about deleting the caches.
    prompts.Answer(MsgBoxAnswer::No);
    form->cmdCorrectCrossFade->click();
    EXPECT_EQ(log.caption, U(u"クロスフェード最適化"));
    // Only the counts 0, 2 and 3 of 3 are logged; no label shows 1 of 3.
    EXPECT_EQ(log.labels, QStringList({U(u"クロスフェード最適化中 (0/3)"), U(u"クロスフェード最適化中 (2/3)"),
                                       U(u"クロスフェード最適化中 (3/3)")}));
    EXPECT_FALSE(log.buttonVisible);
    EXPECT_TRUE(log.shown);
    EXPECT_TRUE(log.unloaded);
    ASSERT_EQ(prompts.Texts(), QStringList{U(u"適用範囲のキャッシュを削除しますか？")});
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::YesNo | MsgBoxStyle::Question);
    // Note 2's silent render scores nothing: only note 1 moved.
    EXPECT_EQ(Stp(1), "0.385");
    EXPECT_EQ(Stp(2), "");
    EXPECT_EQ(LastLabel(), U(u"クロスフェード最適化"));
    EXPECT_EQ(Cached(), 3) << "No keeps the caches";

    // Undone (which drops note 1's render) and run again on note 1 alone, Yes deletes the range's caches.
    Song().Undo();
    CacheRenders();
    Select(1, 1);
    prompts.Clear();
    prompts.Answer(MsgBoxAnswer::Yes);
    form->mnCorrectCrossFade->trigger();
    EXPECT_EQ(Stp(1), "0.385");
    EXPECT_EQ(Song().History.Position(), 1);
    // Yes deleted only the cache of note 1, the one note in the range.
    EXPECT_EQ(Cached(), 2);
    EXPECT_FALSE(QFile::exists(CacheFile(1)));
}

TEST_F(Form1EnvelopeTest, AnOptimisationThatMovesNothingRecordsNothing) {
    // Whether or not the caches exist, a run over the silent note 2 moves nothing, shows one
    // exclamation message and records no step.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        if (cached) CacheRenders();
        Select(2, 2);  // note 2's render is silent
        prompts.Clear();
        // The click handler is called directly, not through the button.
        form->cmdCorrectCrossFade_Click();
        ASSERT_EQ(prompts.Texts(), QStringList{U(u"対象なし/最適化済み/キャッシュがありません")});
        EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::Exclamation);
        EXPECT_EQ(Song().History.Count(), 0);
        EXPECT_FALSE(Song().Modified);
    }
    // The caret after the last note does not even show the window.
    Select(3, 3);
    prompts.Clear();
    form->cmdCorrectCrossFade_Click();
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(Form1EnvelopeTest, AFailingCorrectionIsReportedAndChangesNothing) {
    // A zero tempo makes the correction throw, as the model-level test shows.
    Song().Datas[1] += "tempo=0";
    const QStringList before = Song().Datas;
    CacheRenders();
    Select(0, 2);
    form->mnCorrectParams->trigger();
    // The error is reported in exactly one message with the error title.
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
    EXPECT_EQ(Song().Datas, before);
    EXPECT_EQ(Song().History.Count(), 0);
    // Nothing was committed, so all three caches remain.
    EXPECT_EQ(Cached(), 3);
}

// The hidden stretch item: note 1's sample was recorded an octave below it.
TEST_F(Form1EnvelopeTest, TheStretchItemScalesTheBanksValuesToThePitch) {
    TempBank bank;
    bank.WriteAnsi("oto.ini", {"a.wav=a,0,0,0,60,20", "i.wav=i,0,0,0,60,20"});
    OtoSettings::LoadOtoIni(bank.Path());
    OtoSettings::LoadPrefixMap(bank.Path());
    FrqHeader header;
    header.averageFreq = NoteConv::NoteNumberToFreq(48);
    header.frameCount = 1;
    ASSERT_TRUE(SampleFiles::WriteFrqTable(header, {130.8, 1000}, bank.Path("i.wav")));
    Song().VoiceDir = bank.Path();
    CacheRenders();
    Select(0, 2);
    // The item is hidden, yet triggering it still runs the command.
    EXPECT_FALSE(form->mnForStretch->isVisible());
    form->mnForStretch->trigger();
    // Cleared right after the command, before any assertion can leave the test early.
    OtoSettings::ResetVoiceIndex();
    // Notes 0 and 2 have no frequency table and keep 50:20; note 1's bank values 60 and 20 are
    // halved.
    EXPECT_EQ(Song().Datas, QStringList({"50:20\t\t\t\t\t", "30:10\t\t\t\t\t", "50:20\t\t\t\t\t"}));
    EXPECT_EQ(LastLabel(), U(u"stretchの補正"));
    EXPECT_FALSE(QFile::exists(CacheFile(1)));
    EXPECT_EQ(Cached(), 2);
}

// The note menu's envelope item opens the envelope editor on the selected note.
TEST_F(Form1EnvelopeTest, TheNoteMenuOpensTheEnvelopeEditor) {
    CacheRenders();
    Select(1, 1);
    int opened = 0;
    {
        // Runs on each modal dialog the command opens. The ASSERT_NE returns only from this
        // lambda, so a wrong dialog type shows up as a failure, and then opened stays at 1 only if
        // nothing else went wrong.
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            ++opened;
            auto* f = qobject_cast<frmNotePropEx*>(&dialog);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->txtParam[EnvelopeModel::Pre]->text(), "50");
            f->txtParam[EnvelopeModel::Pre]->setText("40");
            f->cmdOK->click();
        });
        form->mnEnvelope->trigger();
        Select(0, 1);
        form->mnEnvEdit->trigger();  // two notes: nothing opens
    }
    EXPECT_EQ(opened, 1);
    // The edit is one history step, and the second trigger on two notes added none.
    EXPECT_EQ(Song().History.Position(), 1);
    EXPECT_EQ(LastLabel(), U(u"エンベロープ"));
    EXPECT_TRUE(Song().Datas[1].startsWith("40:20\t"));
    EXPECT_EQ(Cached(), 3) << "the envelope keeps the caches";
}

}  // namespace
