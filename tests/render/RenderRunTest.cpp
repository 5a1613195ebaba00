// The render batch run and its wait, and the question before a project's own tools run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>

#include "../core/FakeWindowHost.h"
#include "../support/TestFiles.h"
#include "AppPaths.h"
#include "Codepage.h"
#include "ErrorTrap.h"
#include "FakeRenderControls.h"
#include "GlobalSettings.h"
#include "Module1.h"
#include "RenderRun.h"
#include "ToolConsent.h"

namespace {

// Answers the questions in the order queued (No once the queue is empty) and records them.
class AskingHost : public FakeWindowHost {
public:
    // The base call records the prompt in `messages`, and the style is kept so a test can check
    // the buttons and icon that were asked for.
    int MsgBox(const QString& prompt, int style, const QString& title) override {
        FakeWindowHost::MsgBox(prompt, style, title);
        styles.push_back(style);
        if (answers.empty()) return MsgBoxAnswer::No;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
    std::vector<int> styles;
};

class RenderRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestFiles::EnsureApplication();
        GlobalSettings::ResetToStart();
        ErrorTrap::SetMessageSink(
            [this](const QString& text, const QString& title) { errors << title + ": " + text; });
    }
    void TearDown() override {
        ErrorTrap::SetMessageSink({});
        // ProcessWaitCancel is global state that a test sets from a timer. It is reset here so the
        // next test does not start with the wait already cancelled.
        Module1::ProcessWaitCancel = 0;
    }

    QString Path(const QString& name) const { return dir_.path() + "/" + name; }
    void WriteBatch(const QString& path, const QStringList& lines) {
        // Lines are joined with CRLF, the last one included, and encoded in the ANSI code page, as
        // a Windows batch file would be.
        TestFiles::Write(path, Codepage::ToAnsi(lines.join("\r\n") + "\r\n"));
    }

    QTemporaryDir dir_;
    AskingHost host;
    FakeRenderControls controls;
    QStringList errors;
};

TEST_F(RenderRunTest, TheBatchRunsInItsFolderAndTheOutputIsLookedForThere) {
    const QString tool = TestFiles::Script(Path("tool"), "printf x > \"$1\"");
    WriteBatch(Path("song.bat"), {"@set tool=" + tool, "@set output=out.wav", "\"%tool%\" \"%output%\""});
    // Parts an earlier failed render left must not reach the next output.
    TestFiles::Write(Path("out.wav.whd"), "old");
    TestFiles::Write(Path("out.wav.dat"), "old");
    controls.watched = Path("out.wav");

    EXPECT_TRUE(RenderRun::RunBatchAndWait(host, controls, Path("song.bat"), "out.wav"));
    // The window goes off once the batch has started, which may already have written the output.
    ASSERT_EQ(controls.steps.size(), 4);
    EXPECT_EQ(controls.steps[0], "commands off");
    EXPECT_TRUE(controls.steps[1].startsWith("window off"));
    EXPECT_EQ(controls.steps.mid(2), QStringList({"window on (output there)", "commands on (output there)"}));
    EXPECT_FALSE(QFileInfo::exists(Path("out.wav.whd")));
    EXPECT_FALSE(QFileInfo::exists(Path("out.wav.dat")));
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    // The same with an absolute output path and a batch path in the Windows form.
    QFile::remove(Path("out.wav"));
    // The batch path here uses "\\" before the file name and must still resolve to the same
    // folder.
    const QString windowsForm = dir_.path() + "\\song.bat";
    WriteBatch(Path("song.bat"), {"@set tool=" + tool, "\"%tool%\" \"" + Path("abs.wav") + "\""});
    EXPECT_TRUE(RenderRun::RunBatchAndWait(host, controls, windowsForm, Path("abs.wav")));
    // "out.wav" was removed and this batch writes "abs.wav", so looking for "out.wav" fails.
    EXPECT_FALSE(RenderRun::RunBatchAndWait(host, controls, windowsForm, "out.wav"));
}

TEST_F(RenderRunTest, BadBatchPathsEndBeforeAnythingRuns) {
    struct Case {
        QString batch;
        QStringList messages;
    };
    // A bare relative name fails with no message. A path that starts with "\\" or "/" fails with
    // the message given. No case records any control step.
    const std::vector<Case> cases = {
        {"song.bat", {}},
        {"\\song.bat", {"プロジェクトのファイルパスが不正です。"}},
        {"/song.bat", {"プロジェクトのファイルパスが不正です。"}},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        EXPECT_FALSE(RenderRun::RunBatchAndWait(host, controls, c.batch, "out.wav"));
        EXPECT_EQ(host.messages, c.messages) << c.batch.toStdString();
    }
    EXPECT_TRUE(controls.steps.isEmpty());
}

TEST_F(RenderRunTest, AnErrorEnablesTheCommandsAgain) {
    // A batch that does not exist goes to the error sink once. The commands come back on without
    // the window ever being turned off.
    EXPECT_FALSE(RenderRun::RunBatchAndWait(host, controls, Path("missing.bat"), "out.wav"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("予期せぬエラー: ")) << errors[0].toStdString();
    EXPECT_EQ(controls.steps, QStringList({"commands off", "commands on"}));
}

TEST_F(RenderRunTest, AfterTheUserStopsWaitingTheOutputIsCheckedOnlyWhenTheBatchEnds) {
    // The batch goes on until the window is usable again.
    const QString tool =
        TestFiles::Script(Path("tool"), "while [ ! -e go ]; do sleep 0.01; done; printf x > \"$1\"");
    WriteBatch(Path("song.bat"), {"@set tool=" + tool, "\"%tool%\" \"out.wav\""});
    controls.watched = Path("out.wav");
    // The tool only writes its output after "go" exists, and "go" is made when the window comes
    // back on. So the output is written only after the user stops waiting.
    controls.onStep = [this](const QString& step) {
        if (step == "window on") TestFiles::Write(Path("go"), {});
    };
    // The timer can only fire if the wait runs the event loop. After it fires, "window on" is
    // recorded without the output, and "commands on" is recorded only once the batch has written
    // it.
    QTimer::singleShot(50, [] { Module1::ProcessWaitCancel = 1; });  // "待機をやめる"

    EXPECT_TRUE(RenderRun::RunBatchAndWait(host, controls, Path("song.bat"), "out.wav"));
    EXPECT_EQ(controls.steps,
              QStringList({"commands off", "window off", "window on", "commands on (output there)"}));
}

TEST_F(RenderRunTest, AProjectsOwnToolRunsOnlyAfterAYes) {
    const QString bin = AppPaths::ProgramFolder();
    const QString own = TestFiles::Script(Path("own"), "exit 0");
    const QString chosen = TestFiles::Script(Path("chosen"), "exit 0");
    QDir().mkpath(Path("project"));
    const QString beside = TestFiles::Script(Path("project/splicer"), "exit 0");
    // The settings' tool never needs a question.
    GlobalSettings::App().Tool1Path = chosen;
    struct Case {
        const char* what;
        QStringList tools;
        QString runFolder;
        std::deque<int> answers;
        bool allowed;
        QStringList asked;  // the program named in each question
    };
    // Tools in the program folder, given by path or by bare name, and missing programs pass
    // without a question. A bare name is looked for in the run folder before the program folder,
    // and a relative path is resolved from the run folder. The first No ends the check.
    const std::vector<Case> cases = {
        {"the settings' tool", {chosen}, {}, {}, true, {}},
        {"programs of the program folder", {bin + "/splicer", bin + "\\resampler"}, {}, {}, true, {}},
        {"bare names found in the program folder", {"splicer", "resampler.exe"}, Path("work"), {}, true, {}},
        {"a missing program runs nothing", {Path("missing")}, {}, {}, true, {}},
        {"No ends it", {own, bin + "/splicer"}, {}, {MsgBoxAnswer::No}, false, {own}},
        {"a bare name the project's folder holds",
         {"splicer"},
         Path("project"),
         {MsgBoxAnswer::No},
         false,
         {beside}},
        {"a relative path from the run folder",
         {"..\\own"},
         Path("project"),
         {MsgBoxAnswer::No},
         false,
         {own}},
        {"Yes lets it run", {own}, {}, {MsgBoxAnswer::Yes}, true, {own}},
    };
    for (const Case& c : cases) {
        // A new ToolConsent for each case, so an answer from an earlier case cannot carry over.
        ToolConsent consent;
        host.messages.clear();
        host.answers = c.answers;
        EXPECT_EQ(consent.Confirm(c.tools, c.runFolder, host), c.allowed) << c.what;
        ASSERT_EQ(host.messages.size(), c.asked.size()) << c.what;
        for (int i = 0; i < c.asked.size(); ++i) EXPECT_TRUE(host.messages[i].contains(c.asked[i])) << c.what;
    }
    // Checks the buttons and icon of the last question asked.
    EXPECT_EQ(host.styles.back(),
              MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2);
}

TEST_F(RenderRunTest, AToolIsAskedForOnceAndANoAsksAgain) {
    const QString own = TestFiles::Script(Path("own"), "exit 0");
    ToolConsent consent;
    // The first call gets No and asks nothing more. The second asks once for the tool listed twice
    // and gets Yes. The Yes is remembered, so the third call asks nothing: two questions in all.
    host.answers = {MsgBoxAnswer::No, MsgBoxAnswer::Yes};
    EXPECT_FALSE(consent.Confirm({own}, {}, host));
    EXPECT_TRUE(consent.Confirm({own, own}, {}, host));
    EXPECT_TRUE(consent.Confirm({own}, {}, host));
    EXPECT_EQ(host.messages.size(), 2);
}

}  // namespace
