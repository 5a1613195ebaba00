// Rendering the whole song and a selection: batch or direct, the output's place, messages and errors.
#include "../support/TestFiles.h"
#include "ErrorTrap.h"
#include "FakeRenderControls.h"
#include "RenderRun.h"
#include "RenderSongTest.h"
#include "ToolConsent.h"

namespace {

// The exact text that each failed selection render is expected to show once through the host.
const QString kFailed = "wavファイルの生成に失敗しました。設定を確認してください。";

class RenderSongRunTest : public RenderSongTest {
protected:
    void SetUp() override {
        // The tools folder has a space in its name. Both tools are set in the song and in the
        // settings, so no consent question is asked unless a test changes one of them. The song is
        // a rest followed by two "か" notes at pitches 36 and 38.
        RenderSongTest::SetUp();
        TestFiles::EnsureApplication();
        QDir().mkpath(Project());
        InstallFakeTools(Tools());
        song.ProjectName = "my song";
        song.Tool1 = GlobalSettings::App().Tool1Path = Tools() + "/splicer";
        song.Tool2 = GlobalSettings::App().Tool2Path = Tools() + "/resampler";
        SetBank({"ka.wav=か,12,80,20,50,10"}, {"ka.wav"});
        SetNotes({{"R", 36, 960, ""}, {"か", 36, 1920, ""}, {"か", 38, 1920, ""}});
        ErrorTrap::SetMessageSink(
            [this](const QString& text, const QString& title) { errors << title + ": " + text; });
    }
    void TearDown() override { ErrorTrap::SetMessageSink({}); }

    QString Project() const { return Path("proj"); }
    QString Tools() const { return Path("fake tools"); }
    // calls.log is written by the fake tools, so if it does not exist, neither tool ran.
    QString Log() const { return QString::fromUtf8(ReadBytes(Tools() + "/calls.log")); }

    RenderRun::Outcome RenderSong() { return RenderRun::RenderSong(song, host, controls, consent); }

    FakeRenderControls controls;
    ToolConsent consent;
    QStringList errors;
};

TEST_F(RenderSongRunTest, ASongScriptRendersThroughTheWorkFoldersBatch) {
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        QFile::remove(Project() + "/out.wav");
        QFile::remove(Work() + "/temp.bat");
        song.ProjectPath = Project() + "/song.vos";
        song.OutFile = Project() + "/out.wav";
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done) << direct;
        EXPECT_EQ(ReadBytes(Project() + "/out.wav").left(3), "HHH") << direct;
        EXPECT_EQ(song.OutFile, Project() + "/out.wav");
        // temp.bat is written to the work folder in batch mode only, yet both modes put the output
        // where OutFile says.
        EXPECT_EQ(QFile::exists(Work() + "/temp.bat"), !direct);
    }
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RenderSongRunTest, ARenderBatchProjectKeepsItsOutputRelative) {
    song.ProjectPath = Project() + "/song.bat";
    song.OutFile = Project() + "/out.wav";
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
    // For a ".bat" project, OutFile is rewritten relative to the project folder.
    EXPECT_EQ(song.OutFile, "out.wav");
    EXPECT_TRUE(QFile::exists(Project() + "/out.wav"));
    EXPECT_TRUE(QFile::exists(Project() + "/song.bat"));
    // Any other extension, and ".BAT" (compared with letter case), keep the output as it is.
    song.ProjectPath = Project() + "/song.BAT";
    song.OutFile = Project() + "/out.wav";
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
    EXPECT_EQ(song.OutFile, Project() + "/out.wav");
}

TEST_F(RenderSongRunTest, ANoToAProjectsOwnToolRunsNothing) {
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        // With Tool2Path cleared, the song's resampler is no longer the settings' tool and must be
        // asked for. The consent is shared across both loops, and because No is not remembered the
        // selection asks again: two questions each time.
        GlobalSettings::App().Tool2Path.clear();
        song.ProjectPath = Project() + "/song.vos";
        song.OutFile = Project() + "/out.wav";
        host.answer = MsgBoxAnswer::No;
        host.messages.clear();
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Declined);
        EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 1, 1));
        ASSERT_EQ(host.messages.size(), 2) << direct;
        EXPECT_TRUE(host.messages[0].contains(Tools() + "/resampler"));
        EXPECT_TRUE(host.messages[1].contains(Tools() + "/resampler"));
        EXPECT_FALSE(QFile::exists(Tools() + "/calls.log"));
        // No control step is recorded, so a No stops the render before the window or commands are
        // touched.
        EXPECT_TRUE(controls.steps.isEmpty());
    }
}

TEST_F(RenderSongRunTest, ASelectionRendersIntoTheWorkFolder) {
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        QFile::remove(Work() + "/temp.wav");
        // The selection is given as 1 and 2, and the result goes to "<work>/temp.wav".
        EXPECT_TRUE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2)) << direct;
        EXPECT_EQ(ReadBytes(Work() + "/temp.wav").left(2), "HH") << direct;
        // Without the cache the batch renders each note beside itself, the direct renderer in the cache
        // folder, which it makes for that.
        EXPECT_EQ(QFile::exists(Work() + "/temp.cache"), direct);
    }
    EXPECT_EQ(host.messages, QStringList());
    EXPECT_EQ(errors, QStringList());
    // Rendering a selection leaves the song's ProjectPath and OutFile empty.
    EXPECT_TRUE(song.ProjectPath.isEmpty());
    EXPECT_TRUE(song.OutFile.isEmpty());
}

TEST_F(RenderSongRunTest, ASelectionThatMakesNoFileIsReported) {
    // A splicer that exits with 1 makes no output file.
    WriteBytes(Tools() + "/splicer", "#!/bin/sh\nexit 1\n");
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        host.messages.clear();
        EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2));
        EXPECT_EQ(host.messages, QStringList({kFailed})) << direct;
    }
    GlobalSettings::App().NonBatchMode = false;
    song.TempFolder = Path("no work folder");
    // A work folder that does not exist goes to the error sink under a title marked "(1)", not
    // through the host's message.
    EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("予期せぬエラー(1): ")) << errors[0].toStdString();
}

}  // namespace
