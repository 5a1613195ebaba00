// The main window's generate and playback commands built offscreen, answered by scripted prompts,
// rendering with the real batch interpreter, joining tool and resampler on a small voice bank and
// playing on the silent media device.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <functional>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WavNames.h"
#include "../support/WidgetApp.h"
#include "AppPaths.h"
#include "Form1.h"
#include "GlobalSettings.h"
#include "Media.h"
#include "Module1.h"
#include "OtoSettings.h"
#include "ScriptedPrompts.h"
#include "TermSignal.h"
#include "TextFile.h"
#include "modFileMap.h"

namespace {

// Playback goes to the silent device, whatever sound devices the machine has.
const bool kSilentAudio = qputenv("VOKO_AUDIO", "silent");

QString U(const char16_t* text) { return QString::fromUtf16(text); }

const QString kSaveFirst = U(u"このコマンドを実行する前にプロジェクトを保存してください。");
const QString kFailed = U(u"wavファイルの生成に失敗しました。設定を確認してください。");

class Form1RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path());
        program = sandbox->program;
        // The real programs, as the program folder holds them.
        for (const char* name : {"cmdshell", "splicer", "resampler"})
            QFile::link(QStringLiteral(VOKO_BIN "/") + name, program + "/" + name);
        MakeBank();

        form = std::make_unique<Form1>();
        form->Form_Load();
        prompts.Clear();
        SongModel& song = form->Song;
        song.VoiceDir = Bank();
        OtoSettings::LoadOtoIni(Bank());
        song.Tool1 = program + "/splicer";
        song.Tool2 = program + "/resampler";
        for (const auto& [lyric, ticks] :
             {std::pair{U(u"あ"), 480}, {"R", 240}, {U(u"あ"), 480}, {U(u"あ"), 480}}) {
            qint32 at = song.NoteCount;
            song.InsertTone(at, ticks, lyric, 60, false);
        }
        song.Modified = false;
        QDir().mkpath(Project());
    }
    void TearDown() override {
        Media::Instance().SendString("close all");
        form.reset();
        sandbox.reset();
        Module1::ProcessWaitCancel = 0;
    }

    QString Bank() const { return dir.filePath("bank"); }
    QString Project() const { return dir.filePath("proj"); }
    QString Selection() const { return form->Song.TempFolder + "/temp.wav"; }
    QString Mode(const QString& path) const { return Module1::MciStatusMode(path); }

    void MakeBank() {
        QDir().mkpath(Bank());
        TestFiles::Write(Bank() + "/a.wav", TestFiles::ToneWav(22050));
        QByteArray silence = TestFiles::ToneWav(4410);
        silence.replace(44, silence.size() - 44, QByteArray(silence.size() - 44, '\0'));
        TestFiles::Write(Bank() + "/R.wav", silence);
        TextFile::WriteAnsiLines(Bank() + "/oto.ini", {U(u"a.wav=あ,20,100,-300,30,10")});
    }

    // A render file a WAV reader accepts: RIFF, WAVE, and a data part of whole samples.
    static bool IsWav(const QString& path) {
        const QByteArray bytes = TestFiles::Read(path);
        return bytes.size() > 44 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE" &&
               bytes.size() % 2 == 0;
    }

    QTemporaryDir dir;
    QString program;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
};

// ---- Generate ----

TEST_F(Form1RenderTest, GenerateNeedsAProjectPathAndAVoiceFolderAndEndsSilentlyOnCancel) {
    struct Case {
        const char* what;
        QString projectPath;
        bool modified;
        QString voiceDir;
        QStringList messages;
        int style;
        bool dialog;
    };
    const QString bank = Bank();
    const std::vector<Case> cases = {
        {"new project, unchanged",
         {},
         false,
         bank,
         {U(u"何も作成されていません。")},
         MsgBoxStyle::OkOnly,
         false},
        {"new project, changed", {}, true, bank, {kSaveFirst}, MsgBoxStyle::OkOnly, false},
        {"no voice folder",
         Project() + "/a.vos",
         false,
         {},
         {U(u"音声フォルダが設定されていません。プロジェクトの設定で音声ファイルの場所を設定してください。")},
         MsgBoxStyle::Exclamation,
         false},
        {"dialog cancelled", Project() + "/a.vos", true, bank, {}, 0, true},
    };
    for (const Case& c : cases) {
        prompts.Clear();
        form->Song.ProjectPath = c.projectPath;
        form->Song.Modified = c.modified;
        form->Song.VoiceDir = c.voiceDir;
        prompts.AnswerFile(std::nullopt);
        form->mnGenerate_Click();
        EXPECT_EQ(prompts.Texts().mid(0, c.messages.size()), c.messages) << c.what;
        const auto& calls = prompts.Calls();
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(calls.back().style, c.style) << c.what;
        }
        EXPECT_EQ(calls.size(), c.messages.size() + (c.dialog ? 1 : 0)) << c.what;
        EXPECT_EQ(prompts.Unused(), c.dialog ? 0 : 1) << c.what;
        EXPECT_FALSE(QFile::exists(form->Song.TempFolder + "/temp.bat")) << c.what;
    }
}

TEST_F(Form1RenderTest, GenerateRendersIntoTheChosenFileAndSaysSo) {
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        prompts.Clear();
        form->Song.ProjectPath = Project() + "/a.vos";
        form->Song.OutFile = "song.wav";  // a bare name lies in the project's folder
        const QString chosen = Project() + (direct ? "/direct.wav" : "/batch.wav");
        prompts.AnswerFile(chosen);
        form->mnGenerate_Click();

        ASSERT_EQ(prompts.Calls().size(), 2u) << direct;
        const FileDialogRequest& request = prompts.Calls()[0].file;
        EXPECT_EQ(request.kind, FileDialogRequest::Kind::Save);
        EXPECT_EQ(request.FileName, Project() + "/song.wav");
        EXPECT_EQ(request.Filter, U(u"wavファイル|*.wav|すべてのファイル|*.*"));
        EXPECT_EQ(request.FilterIndex, 1);
        EXPECT_EQ(request.Flags, 2050);
        EXPECT_TRUE(request.CallerAsksOverwrite);
        EXPECT_EQ(prompts.Texts()[1], chosen + U(u"を作成しました。")) << direct;
        EXPECT_TRUE(IsWav(chosen)) << direct;
        EXPECT_EQ(form->Song.OutFile, chosen);
        EXPECT_FALSE(form->Song.Modified);
    }
}

// Whatever name is typed, the file written ends in ".wav" (in any letter case), rendered with or without
// the batch or saved from the heard selection, and the project keeps that name. A file of that final name
// is replaced only after one question naming it; No leaves it as it was, with nothing rendered or copied.
TEST_F(Form1RenderTest, AChosenWavFileEndsInWavAndIsReplacedOnlyAfterAQuestion) {
    form->Song.ProjectPath = Project() + "/a.vos";
    form->Song.SelStart = form->Song.SelEnd = 0;
    form->mnPlayTemp_Click();
    ASSERT_TRUE(IsWav(Selection()));
    const QByteArray heard = TestFiles::Read(Selection());
    QDir().mkpath(Project() + "/my.dir");
    const struct {
        const char* name;
        bool direct;
        bool saving;
    } commands[] = {{"with the batch", false, false},
                    {"without the batch", true, false},
                    {"saving the heard selection", false, true}};
    const QByteArray older = "an older file";
    for (const auto& [command, direct, saving] : commands) {
        GlobalSettings::App().NonBatchMode = direct;
        for (const WavName& n : WavNames()) {
            const QString typed = Project() + "/" + n.typed;
            const QString written = Project() + "/" + n.written;
            const std::string what = n.typed.toStdString() + ", " + command;
            const auto run = [&](std::optional<int> answer) {
                prompts.Clear();
                prompts.AnswerFile(typed, 2);
                if (answer) prompts.Answer(*answer);
                if (saving) {
                    form->mnTempSaveAt_Click();
                } else {
                    form->mnGenerate_Click();
                }
            };
            const auto wrote = [&] { return saving ? TestFiles::Read(written) == heard : IsWav(written); };
            const QStringList done = saving ? QStringList{} : QStringList{written + U(u"を作成しました。")};

            QFile::remove(written);
            run(std::nullopt);
            EXPECT_EQ(prompts.Texts().mid(1), done) << what;
            EXPECT_TRUE(wrote()) << what;
            if (typed != written) {
                EXPECT_FALSE(QFile::exists(typed)) << what;
            }
            if (!saving) {
                EXPECT_EQ(form->Song.OutFile, written) << what;
            }

            const QString question =
                QFileInfo(written).fileName() + U(u" は既に存在します。\n上書きしますか？");
            for (const int answer : {MsgBoxAnswer::No, MsgBoxAnswer::Yes}) {
                TestFiles::Write(written, older);
                run(answer);
                const bool yes = answer == MsgBoxAnswer::Yes;
                EXPECT_EQ(prompts.Texts().mid(1), QStringList{question} + (yes ? done : QStringList{}))
                    << what << (yes ? ", yes" : ", no");
                if (prompts.Calls().size() >= 2) {
                    EXPECT_EQ(prompts.Calls()[1].style,
                              MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2);
                    EXPECT_EQ(prompts.Calls()[1].title, U(u"名前を付けて保存"));
                }
                EXPECT_TRUE(yes ? wrote() : TestFiles::Read(written) == older)
                    << what << (yes ? ", yes" : ", no");
            }
            QFile::remove(written);
            QFile::remove(typed);
        }
    }
}

// A path given with "\" separators is shown as the file system names it, with "/" throughout.
TEST_F(Form1RenderTest, TheOutputIsNamedWithSlashesOnly) {
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        prompts.Clear();
        QFile::remove(Project() + "/mixed.wav");
        form->Song.ProjectPath = Project() + "/a.vos";
        prompts.AnswerFile(Project() + "\\mixed.wav");
        form->mnGenerate_Click();
        EXPECT_EQ(prompts.Texts().back(), Project() + U(u"/mixed.wavを作成しました。")) << direct;
        EXPECT_TRUE(IsWav(Project() + "/mixed.wav")) << direct;
    }
}

TEST_F(Form1RenderTest, ARenderBatchProjectReportsItsOutputRelativeToItself) {
    form->Song.ProjectPath = Project() + "/a.bat";
    form->Song.OutFile = Project() + "/out.wav";
    prompts.AnswerFile(Project() + "/out.wav");
    form->mnGenerate_Click();
    EXPECT_EQ(prompts.Texts().back(), U(u"out.wavを作成しました。"));
    EXPECT_EQ(form->Song.OutFile, "out.wav");
    EXPECT_TRUE(IsWav(Project() + "/out.wav"));
}

TEST_F(Form1RenderTest, AFailedRenderIsReportedAndTheCommandsComeBack) {
    form->Song.Tool1 = program + "/missing";
    form->Song.ProjectPath = Project() + "/a.vos";
    prompts.AnswerFile(Project() + "/out.wav");
    form->mnGenerate_Click();
    EXPECT_EQ(prompts.Texts().back(), kFailed);
    EXPECT_TRUE(form->mnGenerate->isEnabled());
    EXPECT_TRUE(form->btnPlay->isEnabled());
    EXPECT_TRUE(form->mnPlayTemp->isEnabled());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(Form1RenderTest, AfterTheUserStopsWaitingTheWindowIsUsableAndTheResultComesAtTheEnd) {
    // A resampler that goes on until the test has seen the window usable again, then renders the note.
    const QString go = dir.filePath("go");
    form->Song.Tool2 = TestFiles::Script(program + "/slow",
                                         "while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.01; done\nexec '" +
                                             (program + "/resampler").toUtf8() + "' \"$@\"");
    form->Song.ProjectPath = Project() + "/a.vos";
    prompts.AnswerFile(Project() + "/out.wav");
    bool usableWhileRunning = false;
    bool stopped = false;
    QTimer::singleShot(50, [&] {
        Module1::ProcessWaitCancel = 1;  // "待機をやめる"
        stopped = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!stopped || !form->isEnabled()) return;
        usableWhileRunning = !form->mnGenerate->isEnabled() && !form->btnPlay->isEnabled() &&
                             !form->mnPlayTemp->isEnabled() && prompts.Calls().size() == 1;
        TestFiles::Write(go, {});
        poll.stop();
    });
    poll.start(10);
    form->mnGenerate_Click();
    EXPECT_TRUE(usableWhileRunning);
    EXPECT_EQ(prompts.Texts().back(), Project() + U(u"/out.wavを作成しました。"));
    EXPECT_TRUE(form->mnGenerate->isEnabled());
}

// ---- A render stopped from outside ----

// A joining tool that writes its parts, leaves its interpreter's number and its own, and after a pause
// writes on, as a long join would. It also starts a helper of its own (as a wrapper script or a tool's
// daemon would) that ignores the polite ending signals, writes into the output late and then lingers:
// only the end of the render's whole process group ends it.
class StoppedRenderTest : public Form1RenderTest {
protected:
    void SetUp() override {
        Form1RenderTest::SetUp();
        const auto quoted = [](const QString& path) { return "'" + path.toUtf8() + "'"; };
        form->Song.Tool1 = TestFiles::Script(
            program + "/slow splicer",
            "out=$(printf '%s' \"$1\" | tr '\\\\' '/')\nprintf H >> \"$out.whd\"; printf D >> \"$out.dat\"\n"
            "( trap '' TERM HUP INT; sleep 0.3; printf late >> \"$out.dat\"; : > " +
                quoted(HelperWrote()) + "; exec sleep 60 ) &\necho $! > " + quoted(HelperPid()) +
                "\necho $$ > " + quoted(ToolPid() + ".new") + "; echo $PPID > " + quoted(ShellPid()) +
                "\nmv " + quoted(ToolPid() + ".new") + " " + quoted(ToolPid()) +
                "\nsleep 0.5\nprintf late >> \"$out.dat\"\n");
        form->Song.ProjectPath = Project() + "/a.vos";
        prompts.AnswerFile(Project() + "/out.wav");
    }
    void TearDown() override {
        // Whatever a failed test left running goes with it.
        for (const QString& file : {HelperPid(), ToolPid()}) {
            if (TestFiles::Runs(PidIn(file))) ::kill(pid_t(PidIn(file)), SIGKILL);
        }
        Form1RenderTest::TearDown();
    }
    QString ToolPid() const { return dir.filePath("tool.pid"); }
    QString ShellPid() const { return dir.filePath("shell.pid"); }
    QString HelperPid() const { return dir.filePath("helper.pid"); }
    QString HelperWrote() const { return dir.filePath("helper wrote"); }
    static qint64 PidIn(const QString& file) { return TestFiles::Read(file).trimmed().toLongLong(); }
    // Runs the render; once the tool has started, stop() stops it from outside.
    void RenderStoppedBy(const std::function<void()>& stop) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!QFile::exists(ToolPid())) return;
            poll.stop();
            stop();
        });
        poll.start(5);
        form->mnGenerate_Click();
    }
    // What is left beside the output after the tool would have written again, and the helper too unless
    // it is gone.
    QStringList LeftBehind() const {
        QThread::msleep(800);
        for (int i = 0; i < 1000 && TestFiles::Runs(PidIn(HelperPid())) && !QFile::exists(HelperWrote()); ++i)
            QThread::msleep(10);
        return QDir(Project()).entryList(QDir::Files);
    }
    // Whether anything the render started still runs.
    void ExpectNothingRuns() const {
        EXPECT_FALSE(TestFiles::Runs(PidIn(ToolPid())));
        EXPECT_FALSE(TestFiles::Runs(PidIn(ShellPid())));
        EXPECT_FALSE(TestFiles::Runs(PidIn(HelperPid()))) << "the tool's helper outlived the render";
    }
};

// The batch interpreter killed outright: the tool it ran, and what that tool started, are killed too and
// write nothing more.
TEST_F(StoppedRenderTest, AKilledInterpreterTakesItsToolAndLeavesNoParts) {
    RenderStoppedBy([&] { ASSERT_EQ(::kill(pid_t(PidIn(ShellPid())), SIGKILL), 0); });
    EXPECT_EQ(prompts.Texts().back(), kFailed);
    EXPECT_EQ(LeftBehind(), QStringList{});
    ExpectNothingRuns();
}

// The editor ended by a signal while it renders (its wait never comes back): the shut-down ends the
// interpreter, the tool and what that started, and what they made goes before the editor ends.
TEST_F(StoppedRenderTest, EndingTheEditorEndsTheRenderAndLeavesNoParts) {
    std::optional<QStringList> left;
    RenderStoppedBy([&] {
        EXPECT_TRUE(form->ShutDownWithoutQuestions());
        left = LeftBehind();
        ExpectNothingRuns();
    });
    EXPECT_EQ(left, std::optional<QStringList>(QStringList{}));
}

// The editor ended while it renders with the cache on: the note this render cached goes (a later render
// would join it as whole); the notes cached before the render began stay. The cache is kept at shut-down
// (a first run's setting empties it, which would hide what the stopped render leaves).
TEST_F(StoppedRenderTest, EndingTheEditorDropsTheNotesCachedSinceTheRenderBegan) {
    GlobalSettings::App().CacheEnable = true;
    GlobalSettings::App().CacheDeleteOnUnload = false;
    SongModel& song = form->Song;
    const QString stopping = song.Tool1;
    song.Tool1 = program + "/splicer";
    form->mnGenerate_Click();
    ASSERT_EQ(prompts.Texts().back(), Project() + U(u"/out.wavを作成しました。"));
    const QString cache = Project() + "/a.cache";
    const QStringList first = QDir(cache).entryList(QDir::Files);
    ASSERT_EQ(first.size(), 3) << first.join(' ').toStdString();
    for (const QString& name : first) {
        QFile file(cache + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    // The last note sung higher: the render makes it anew and joins the other two from the cache.
    song.Notes[3] = 62;
    song.Tool1 = stopping;
    prompts.AnswerFile(Project() + "/out.wav").Answer(MsgBoxAnswer::Yes);  // the first render's file
    std::optional<QStringList> during, after;
    RenderStoppedBy([&] {
        during = QDir(cache).entryList(QDir::Files);
        EXPECT_TRUE(form->ShutDownWithoutQuestions());
        after = QDir(cache).entryList(QDir::Files);
    });
    QStringList kept = first;
    kept.removeIf([](const QString& name) { return name.startsWith("3_"); });
    ASSERT_EQ(kept.size(), 2);
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(during->size(), 3) << "the new note was not cached when the join began";
    EXPECT_FALSE(during->contains(first.filter(QRegularExpression("^3_")).value(0)));
    EXPECT_EQ(after, std::optional<QStringList>(kept));
}

// Without a batch the editor dispatches no events while it renders: an ending signal stops the render
// before its next note, and the signal is handled once the command is over.
TEST_F(StoppedRenderTest, AnEndingSignalStopsARenderWithoutABatchBeforeItsNextNote) {
    GlobalSettings::App().NonBatchMode = true;
    const QString log = dir.filePath("splices");
    form->Song.Tool1 = TestFiles::Script(program + "/signalling splicer",
                                         "echo run >> '" + log.toUtf8() +
                                             "'\nkill -TERM $PPID\n"
                                             "out=$(printf '%s' \"$1\" | tr '\\\\' '/')\nprintf H >> "
                                             "\"$out.whd\"; printf D >> \"$out.dat\"\n");
    int handed = 0;
    {
        const TermSignal ending([&](int) { ++handed; });
        form->mnGenerate_Click();
        EXPECT_EQ(prompts.Texts().back(), kFailed);
        EXPECT_EQ(TestFiles::Read(log), "run\n");
        EXPECT_EQ(QDir(Project()).entryList(QDir::Files), QStringList{});
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(handed, 1);
}

// ---- Playing a selection ----

TEST_F(Form1RenderTest, PlayingTheSelectionRendersItOnceAndFollowsTheMediaMode) {
    SongModel& song = form->Song;
    song.SelStart = song.SelEnd = song.NoteCount;
    form->mnPlayTemp_Click();
    EXPECT_EQ(prompts.Texts(), QStringList({U(u"選択部分がありません。")}));
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::Exclamation);
    form->mnPlayAgain_Click();  // nothing rendered yet: nothing plays
    EXPECT_TRUE(Mode(Selection()).startsWith("NG:"));

    // From note 2 to the end position: notes 2 and 3, not the rest before them.
    song.SelStart = 2;
    song.SelEnd = song.NoteCount;
    const QString batch = song.TempFolder + "/temp.bat";
    form->mnPlayTemp_Click();
    const QString lines = TextFile::ReadAnsiText(batch);
    EXPECT_EQ(lines.count("call %helper% "), 2);
    EXPECT_TRUE(lines.contains(" 2\r\n") && lines.contains(" 3\r\n") && !lines.contains("R.wav"));
    EXPECT_TRUE(IsWav(Selection()));
    EXPECT_EQ(Mode(Selection()), "playing");

    struct Step {
        const char* what;
        std::function<void()> act;
        QString mode;
        bool rendered;
    };
    const std::vector<Step> steps = {
        {"F5 while playing", [&] { form->mnPlayTemp_Click(); }, "playing", false},
        {"F6 pauses", [&] { form->btnPause_Click(); }, "paused", false},
        {"F5 while paused resumes", [&] { form->btnPlay_Click(); }, "playing", false},
        {"played to its end", [&] { Media::Instance().SendString("stop temp"); }, "stopped", false},
        {"F5 when stopped renders again", [&] { form->mnToneGen_Click(); }, "playing", true},
        {"F7 closes", [&] { form->btnStop_Click(); }, "NG:", false},
        {"Shift+F5 plays it again", [&] { form->mnTonePlay_Click(); }, "playing", false},
    };
    for (const Step& s : steps) {
        QFile::remove(batch);
        s.act();
        EXPECT_TRUE(Mode(Selection()).startsWith(s.mode))
            << s.what << ": " << Mode(Selection()).toStdString();
        EXPECT_EQ(QFile::exists(batch), s.rendered) << s.what;
    }
    EXPECT_EQ(prompts.Calls().size(), 1u);
}

TEST_F(Form1RenderTest, TheHeardSelectionIsSavedUnlessItIsTheSameFile) {
    form->Song.SelStart = 0;
    form->Song.SelEnd = 0;
    form->mnPlayTemp_Click();
    ASSERT_TRUE(IsWav(Selection()));
    const QByteArray heard = TestFiles::Read(Selection());
    struct Case {
        const char* what;
        std::optional<QString> chosen;
        QStringList messages;
        qint16 lyricBoxGuard;
    };
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, {}, 0},
        {"the file itself, written another way", form->Song.TempFolder + "/./temp.wav", {}, 0},
        {"the file itself, typed without \".wav\"", form->Song.TempFolder + "/temp", {}, 0},
        {"a new name", dir.filePath("kept.wav"), {}, -1},
        {"a folder that does not exist",
         dir.filePath("none/kept.wav"),
         {U(u"ファイルを保存できませんでした。") + "\n" + dir.filePath("none/kept.wav")},
         -1},
        {"a folder that does not exist, written with \"\\\"",
         dir.path() + "\\none\\kept.wav",
         {U(u"ファイルを保存できませんでした。") + "\n" + dir.filePath("none/kept.wav")},
         -1},
    };
    for (const Case& c : cases) {
        prompts.Clear();
        form->LyricBoxGuard = 0;
        prompts.AnswerFile(c.chosen);
        form->mnTempSaveAt_Click();
        ASSERT_GE(prompts.Calls().size(), 1u) << c.what;
        const FileDialogRequest& request = prompts.Calls()[0].file;
        EXPECT_EQ(request.FileName, "temp.wav");
        EXPECT_EQ(request.Filter, U(u"wavファイル(*.wav)|*.wav|すべてのファイル(*.*)|*.*"));
        EXPECT_EQ(request.Flags, 2050);
        EXPECT_TRUE(request.CallerAsksOverwrite);
        EXPECT_EQ(prompts.Texts().mid(1), c.messages) << c.what;
        EXPECT_EQ(form->LyricBoxGuard, c.lyricBoxGuard) << c.what;
        EXPECT_EQ(TestFiles::Read(Selection()), heard) << c.what;
    }
    EXPECT_EQ(TestFiles::Read(dir.filePath("kept.wav")), heard);
}

// ---- Playing the generated file ----

TEST_F(Form1RenderTest, TheGeneratedFileIsFoundInTheProjectFolderAndPlayedFromTheStart) {
    SongModel& song = form->Song;
    form->mnMCIPlay_Click();
    EXPECT_EQ(prompts.Texts(), QStringList({kSaveFirst}));

    prompts.Clear();
    song.ProjectPath = Project() + "/a.bat";
    song.OutFile = "out.wav";
    form->mnMCIPlay_Click();
    form->mnMCIPause_Click();  // nothing there: nothing happens, nothing said
    EXPECT_EQ(prompts.Texts(), QStringList({U(u"wavファイルが生成されていません。")}));

    prompts.Clear();
    QFile::copy(Bank() + "/a.wav", Project() + "/out.wav");
    const QString out = Project() + "/out.wav";
    form->mnMCIPlay_Click();
    EXPECT_EQ(Mode(out), "playing");
    form->mnMCIPause_Click();
    EXPECT_EQ(Mode(out), "paused");
    form->mnMCIPlay_Click();  // always from the start again
    EXPECT_EQ(Mode(out), "playing");
    form->mnMCIStop_Click();
    EXPECT_TRUE(Mode(out).startsWith("NG:"));
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

}  // namespace
