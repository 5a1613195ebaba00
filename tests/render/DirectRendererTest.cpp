// The render without a batch: the programs it starts, the cache, the temporary note and the join.
#include <algorithm>
#include <functional>

#include "DirectRenderer.h"
#include "RenderSongTest.h"
#include "RuntimeError.h"

namespace {

// Each test gets a project folder, fake tools in a folder whose name has a blank, the cache on,
// and three notes: a rest, か taking its values from the bank, and あ with its own values.
class DirectRendererTest : public RenderSongTest {
protected:
    void SetUp() override {
        RenderSongTest::SetUp();
        QDir().mkpath(Project());
        // Log reads calls.log from this folder, so the fake tools are expected to record each call
        // there.
        InstallFakeTools(Tools());
        song.ProjectName = "my song";
        song.Tool1 = Tools() + "/splicer";
        song.Tool2 = Tools() + "/resampler";
        GlobalSettings::App().CacheEnable = true;
        // A rest, then か (ka.wav, pre-utterance and overlap from the bank) and あ with its own values.
        SetBank({"ka.wav=か,12.5,80,20,50,10", "a.wav=あ,13.5,100.4,0,60,20"}, {"ka.wav", "a.wav"});
        SetNotes({{"R", 36, 960, ""},
                  {"か", 36, 1920, ""},
                  {"あ", 38, 1920, "\t80\t\t0Q 5 5 5\tB50 E\tenv=0 10 30 0 100 100 0\\nstp=5"}});
    }

    QString Project() const { return Path("proj"); }
    QString Tools() const { return Path("fake tools"); }

    // Renders notes first..last as the project "my song.vos" with the given output.
    QString Render(qint32 first = 0, qint32 last = 2, QString output = "out.wav") {
        // Removing the log first makes Log show only the calls of this render, which the
        // second-render tests rely on.
        QFile::remove(Tools() + "/calls.log");
        DirectRenderer::RenderDirect(song, host, song.ProjectName, Project() + "\\my song.vos", first, last,
                                     output);
        return output;
    }
    QString Log() const {
        // The bank's path changes per test run, so it is replaced with BANK to keep the expected
        // lines fixed.
        return QString::fromUtf8(ReadBytes(Tools() + "/calls.log")).replace(Bank(), "BANK");
    }
};

TEST_F(DirectRendererTest, StartsTheSameProgramsAsTheBatchWithWholeMillisecondOffsets) {
    EXPECT_EQ(Render(), "out.wav");
    // The notes not cached are made first, at once and so in any order; then they are joined in order.
    QStringList lines = Log().split(u'\n', Qt::SkipEmptyParts);
    // Five calls: the rest is not resampled, so two resampler calls (か and あ) and one splicer call
    // per note (three).
    ASSERT_EQ(lines.size(), 5) << Log().toStdString();
    // Only the two resampler lines are sorted; the three splicer lines must already be in note
    // order.
    std::sort(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(
        lines.join(u'\n') + u'\n',
        "resampler [BANK\\a.wav] [my song.cache\\2_a_D4_600.wav] [D4] [100] [B50/E] [14.0] [600] [100.0] "
        "[0.0] [80] [100] [!120] [AAAF#2#]\n"
        "resampler [BANK\\ka.wav] [my song.cache\\1_ka_C4_550.wav] [C4] [100] [] [12.0] [550] [80.0] "
        "[20.0] [100] [100]\n"
        "splicer [out.wav] [BANK\\R.wav] [0] [240@120.00-40.0] [0] [0]\n"
        "splicer [out.wav] [my song.cache\\1_ka_C4_550.wav] [0] [480@120.00+10.0] [0] [5] [35] [0] [100] "
        "[100] [0] [10]\n"
        "splicer [out.wav] [my song.cache\\2_a_D4_600.wav] [5] [480@120.00+60.0] [0] [10] [30] [0] [100] "
        "[100] [0] [20]\n");
}

TEST_F(DirectRendererTest, OutputIsJoinedFromItsPartsInTheProjectFolder) {
    // Parts of an earlier render whose join failed must not begin the new output.
    WriteBytes(Project() + "/out.wav.whd", "old header");
    WriteBytes(Project() + "/out.wav.dat", "old data");
    WriteBytes(Project() + "/out.wav", "old output");
    WriteBytes(Project() + "/my song_helper.bat", "old helper");
    Render();
    EXPECT_EQ(
        ReadBytes(Project() + "/out.wav"),
        "HHH" +
            (Bank() + "\\R.wav\nmy song.cache\\1_ka_C4_550.wav\nmy song.cache\\2_a_D4_600.wav\n").toUtf8());
    // Only the output file remains; the cache is a folder, so it is not listed among the files.
    EXPECT_EQ(QDir(Project()).entryList(QDir::Files), QStringList({"out.wav"}));
    EXPECT_TRUE(QFile::exists(Project() + "/my song.cache/2_a_D4_600.wav"));
}

TEST_F(DirectRendererTest, ASecondRenderWithTheCacheStartsNoResampler) {
    Render();
    Render();
    // Both notes are already in the cache from the first render, so only the splicer runs.
    EXPECT_FALSE(Log().contains("resampler")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("[my song.cache\\2_a_D4_600.wav]"));
    EXPECT_TRUE(QFile::exists(Project() + "/out.wav"));
}

TEST_F(DirectRendererTest, WithoutTheCacheEveryNoteIsResampledIntoOneTemporaryFile) {
    GlobalSettings::App().CacheEnable = false;
    song.CacheDir = Path("new cache");  // missing: the temporary note still needs its folder
    Render();
    Render();
    const QString temp = "[" + Path("new cache") + "\\temp$$$.wav]";
    // The log holds only the last render: two resampled notes, hence two resampler calls.
    EXPECT_EQ(Log().count("resampler [BANK"), 2);
    // Four = the temporary file as output of two resampler calls plus as input of two splicer
    // calls.
    EXPECT_EQ(Log().count(temp), 4) << Log().toStdString();
    // The temporary file is gone after the join, yet its folder was made for it.
    EXPECT_TRUE(QDir(Path("new cache")).isEmpty());
    EXPECT_TRUE(QFile::exists(Project() + "/out.wav"));
}

TEST_F(DirectRendererTest, TheDefaultOutputAndCacheAndAnAbsoluteOutput) {
    // An empty output falls back to the project name plus ".wav"; only note 1 (か) is rendered.
    EXPECT_EQ(Render(1, 1, ""), "my song.wav");
    EXPECT_TRUE(QFile::exists(Project() + "/my song.wav"));
    EXPECT_TRUE(QFile::exists(Project() + "/my song.cache/1_ka_C4_550.wav"));
    const QString absolute = Path("elsewhere.wav");
    EXPECT_EQ(Render(1, 1, absolute), absolute);
    EXPECT_TRUE(QFile::exists(absolute));
    // An absolute output is used as given, and its parts do not stay beside it.
    EXPECT_FALSE(QFile::exists(absolute + ".whd"));
}

TEST_F(DirectRendererTest, OldTimeLengthsTakeThreeToSixDecimals) {
    GlobalSettings::App().OldTime = true;
    Render();
    // In the millisecond form the lengths carry decimals instead of the tick and tempo form.
    EXPECT_TRUE(Log().contains("[BANK\\R.wav] [0] [210.000] [0] [0]")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("[my song.cache\\1_ka_C4_550.wav] [0] [510.000] [0]")) << Log().toStdString();
}

TEST_F(DirectRendererTest, NoJoinWithoutTheDataPart) {
    // A joining tool that writes only the header part.
    WriteBytes(Tools() + "/splicer", "#!/bin/sh\nprintf H >> \"$1.whd\"\n");
    Render();
    EXPECT_FALSE(QFile::exists(Project() + "/out.wav"));
    EXPECT_FALSE(QFile::exists(Project() + "/out.wav.whd"));
}

TEST_F(DirectRendererTest, NothingForMinusOneAndAnErrorForAMissingTool) {
    // A first note of -1 starts no tool and makes no cache folder.
    Render(-1, -1);
    EXPECT_FALSE(QFile::exists(Tools() + "/calls.log"));
    EXPECT_FALSE(QFile::exists(Project() + "/my song.cache"));
    // A missing resampler raises ErrFileNotFound before any tool is started, so no log appears.
    song.Tool2 = Path("no such resampler");
    try {
        Render();
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrFileNotFound);
    }
    EXPECT_FALSE(QFile::exists(Tools() + "/calls.log"));
}

}  // namespace
