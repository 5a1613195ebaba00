// Rendering the whole song and a selection: batch or direct, the output's place, messages and errors.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <functional>

#include "../support/ReadOnlyFolder.h"
#include "../support/TestFiles.h"
#include "../support/WavNames.h"
#include "ErrorTrap.h"
#include "FakeRenderControls.h"
#include "Module1.h"
#include "Process.h"
#include "ProcessHandle.h"
#include "RenderBatch.h"
#include "RenderLock.h"
#include "RenderRun.h"
#include "RenderSongTest.h"
#include "RuntimeError.h"
#include "ToolConsent.h"

namespace {

const QString kFailed = "wavファイルの生成に失敗しました。設定を確認してください。";

class RenderSongRunTest : public RenderSongTest {
protected:
    void SetUp() override {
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
    void TearDown() override {
        EXPECT_FALSE(QFile::exists(Project() + "/no go"))
            << "the stand-in resampler gave up waiting for \"go\": the render never let it go";
        ErrorTrap::SetMessageSink({});
    }

    QString Project() const { return Path("proj"); }
    QString Tools() const { return Path("fake tools"); }
    QString Log() const { return QString::fromUtf8(ReadBytes(Tools() + "/calls.log")); }

    RenderRun::Outcome RenderSong() { return RenderRun::RenderSong(song, host, controls, consent); }

    // The project's resampler: the logging one, started only once the file "go" is in the project folder.
    // A render that never lets it go must not hang the whole program: after 4 to 5 seconds it leaves
    // "no go" there (which fails the test) and fails, and so does at once every one started after it.
    void UseResamplerWaitingForGo() {
        const QString slow = Tools() + "/slow resampler";
        WriteBytes(slow, "#!/bin/sh\np=\"" + Project().toUtf8() + "\"\nend=$(($(date +%s) + 5))\n" +
                             "while [ ! -e \"$p/go\" ]; do\n"
                             "  [ -e \"$p/no go\" ] && exit 1\n"
                             "  [ $(date +%s) -ge $end ] && { : >\"$p/no go\"; exit 1; }\n"
                             "  sleep 0.01\n"
                             "done\nexec \"" +
                             Tools().toUtf8() + "/resampler\" \"$@\"\n");
        QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        song.Tool2 = GlobalSettings::App().Tool2Path = slow;
    }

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
        EXPECT_EQ(QFile::exists(Work() + "/temp.bat"), !direct);
    }
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// Any output name that does not end in ".wav", in any letter case, gets it: the file written and the
// name the project keeps are a WAV file's in either mode. A "." in a folder name is not the file's.
TEST_F(RenderSongRunTest, AnOutputNotNamedAsAWavFileGetsWavInBothModes) {
    QDir().mkpath(Project() + "/my.dir");
    song.ProjectPath = Project() + "/song.vos";
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        for (const WavName& n : WavNames()) {
            const std::string what = n.typed.toStdString() + (direct ? " direct" : " batch");
            song.OutFile = Project() + "/" + n.typed;
            EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done) << what;
            EXPECT_EQ(song.OutFile, Project() + "/" + n.written) << what;
            EXPECT_EQ(ReadBytes(Project() + "/" + n.written).left(3), "HHH") << what;
            if (n.typed != n.written) {
                EXPECT_FALSE(QFile::exists(Project() + "/" + n.typed)) << what;
            }
            QFile::remove(Project() + "/" + n.written);
        }
    }
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(RenderSongRunTest, ARenderBatchProjectKeepsItsOutputRelative) {
    song.ProjectPath = Project() + "/song.bat";
    song.OutFile = Project() + "/out.wav";
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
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
        EXPECT_TRUE(controls.steps.isEmpty());
    }
}

TEST_F(RenderSongRunTest, ASelectionRendersIntoTheWorkFolder) {
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        QFile::remove(Work() + "/temp.wav");
        EXPECT_TRUE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2)) << direct;
        EXPECT_EQ(ReadBytes(Work() + "/temp.wav").left(2), "HH") << direct;
        // Without the cache the batch renders each note beside itself, the direct renderer in the cache
        // folder, which it makes for that.
        EXPECT_EQ(QFile::exists(Work() + "/temp.cache"), direct);
    }
    EXPECT_EQ(host.messages, QStringList());
    EXPECT_EQ(errors, QStringList());
    EXPECT_TRUE(song.ProjectPath.isEmpty());
    EXPECT_TRUE(song.OutFile.isEmpty());
}

TEST_F(RenderSongRunTest, ASelectionThatMakesNoFileIsReported) {
    WriteBytes(Tools() + "/splicer", "#!/bin/sh\nexit 1\n");
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        host.messages.clear();
        EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2));
        EXPECT_EQ(host.messages, QStringList({kFailed})) << direct;
    }
    GlobalSettings::App().NonBatchMode = false;
    song.TempFolder = Path("no work folder");
    EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("予期せぬエラー(1): ")) << errors[0].toStdString();
}

// A cached render cut short (a killed or starved resampler) is made again, by the batch and the direct
// renderer alike, instead of being joined as a silent or cut note.
TEST_F(RenderSongRunTest, ACachedRenderCutShortIsMadeAgain) {
    GlobalSettings::App().CacheEnable = true;
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    ASSERT_EQ(RenderSong(), RenderRun::Outcome::Done);
    const QStringList cached = QDir(Project() + "/song.cache").entryList({"1_*.wav"});
    ASSERT_EQ(cached.size(), 1);
    const QString note = Project() + "/song.cache/" + cached[0];
    QByteArray whole = "RIFF" + QByteArray::fromHex("2c000000") + "WAVEfmt " +
                       QByteArray::fromHex("100000000100010044ac00008858010002001000") + "data" +
                       QByteArray::fromHex("08000000") + QByteArray(8, '\x11');
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {{"empty", {}}, {"header only", whole.left(44)}, {"half the data", whole.left(48)}};
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        for (const auto& d : damaged) {
            WriteBytes(note, d.bytes);
            QFile::remove(Tools() + "/calls.log");
            EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done) << d.name;
            EXPECT_EQ(Log().count("resampler ["), 1) << d.name << " " << direct;
            EXPECT_TRUE(Log().contains(cached[0])) << d.name;
        }
        // A whole render is taken as it is.
        WriteBytes(note, whole);
        QFile::remove(Tools() + "/calls.log");
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
        EXPECT_EQ(Log().count("resampler ["), 0) << direct;
    }
}

// A tool that is missing, exits non-zero or dies fails the render, even though the rest of the song is
// joined into an output file.
TEST_F(RenderSongRunTest, AFailingToolFailsTheRender) {
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    const struct {
        const char* name;
        QByteArray script;  // empty: no program there
    } resamplers[] = {
        {"missing", {}}, {"exits 1", "#!/bin/sh\nexit 1\n"}, {"killed", "#!/bin/sh\nkill -9 $$\n"}};
    for (const auto& r : resamplers) {
        const QString path = Tools() + "/bad resampler";
        QFile::remove(path);
        if (!r.script.isEmpty()) {
            WriteBytes(path, r.script);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        song.Tool2 = GlobalSettings::App().Tool2Path = path;
        for (const bool direct : {false, true}) {
            GlobalSettings::App().NonBatchMode = direct;
            if (direct && r.script.isEmpty()) {
                EXPECT_THROW(RenderSong(), RuntimeError);
                continue;
            }
            WriteBytes(Project() + "/out.wav", "older");
            EXPECT_EQ(RenderSong(), RenderRun::Outcome::Failed) << r.name << " " << direct;
            // Neither the older output nor what was joined from the rest of the song is left.
            EXPECT_FALSE(QFile::exists(Project() + "/out.wav")) << r.name << " " << direct;
            EXPECT_FALSE(QFile::exists(Project() + "/out.wav.whd")) << r.name << " " << direct;
            EXPECT_FALSE(QFile::exists(Project() + "/out.wav.dat")) << r.name << " " << direct;
        }
    }
}

// A value the batch file cannot hold (CP932 has no such character) stops the render before anything
// is written, deleted or run, naming the value; the song stays as it was. The direct renderer hands the
// same values to the tools unchanged and renders.
TEST_F(RenderSongRunTest, AValueTheBatchCannotHoldIsNamedBeforeAnythingHappens) {
    const QString e = QString::fromUtf16(u"é");
    const struct {
        const char* what;
        std::function<void()> set;
        QString named;  // what the message names, with the value
    } cases[] = {
        {"voice folder",
         [&] {
             QDir(Path("bank " + e)).removeRecursively();
             QDir().rename(Bank(), Path("bank " + e));
             song.VoiceDir = Path("bank " + e);
         },
         "原音フォルダ「" + Path("bank " + e) + "」"},
        {"resampler",
         [&] {
             InstallFakeTools(Path("tools " + e));
             song.Tool2 = Path("tools " + e) + "/resampler";
         },
         "ツール２（リサンプラー）のパス「" + Path("tools " + e) + "/resampler」"},
        {"joining tool",
         [&] {
             InstallFakeTools(Path("tools " + e));
             song.Tool1 = Path("tools " + e) + "/splicer";
         },
         "ツール１（連結ツール）のパス「" + Path("tools " + e) + "/splicer」"},
        {"output", [&] { song.OutFile = Project() + "/out" + e + ".wav"; },
         "出力wavファイル「" + Project() + "/out" + e + ".wav」"},
        {"project flags", [&] { song.Flags = "g-5" + e; }, "生成時オプション「g-5" + e + "」"},
        {"lyric without an entry: its sample",
         [&] {
             song.Words[1] = QString::fromUtf16(u"😀");
             WriteBytes(song.VoiceDir + QString::fromUtf16(u"/😀.wav"), {});
         },
         QString::fromUtf16(u"2番目のノート（歌詞「😀」）の原音ファイル「😀.wav」")},
        {"note flags", [&] { song.Datas[2] = ":\t\t\t\tB50" + e + "\t"; },
         "3番目のノート（歌詞「か」）のフラグ「B50" + e + "」"},
    };
    for (const bool direct : {false, true}) {
        for (const auto& c : cases) {
            SetUp();
            GlobalSettings::App().NonBatchMode = direct;
            song.ProjectPath = Project() + "/song.vos";
            song.OutFile = Project() + "/out.wav";
            song.ProjectName = "my song";
            song.Flags.clear();
            c.set();
            // The project's own tools are the settings' ones: no question comes between.
            GlobalSettings::App().Tool1Path = song.Tool1;
            GlobalSettings::App().Tool2Path = song.Tool2;
            QString output = song.OutFile;
            WriteBytes(output, "older");
            const QStringList records = song.Datas;
            host.messages.clear();
            if (direct) {
                // The tools get every value as it is.
                EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done) << c.what;
                EXPECT_TRUE(host.messages.isEmpty()) << c.what;
                EXPECT_EQ(ReadBytes(output).left(3), "HHH") << c.what;
                continue;
            }
            EXPECT_EQ(RenderSong(), RenderRun::Outcome::Declined) << c.what;
            ASSERT_EQ(host.messages.size(), 1) << c.what;
            EXPECT_EQ(host.messages[0],
                      "レンダリングできません: " + c.named + "にはバッチファイルに書けない文字があります。")
                << c.what;
            EXPECT_EQ(ReadBytes(output), "older") << c.what;
            EXPECT_FALSE(QFile::exists(Work() + "/temp.bat")) << c.what;
            EXPECT_FALSE(QFile::exists(Work() + "/temp_helper.bat")) << c.what;
            EXPECT_FALSE(QFile::exists(Tools() + "/calls.log")) << c.what;
            EXPECT_FALSE(QFile::exists(Path("tools " + e) + "/calls.log")) << c.what;
            EXPECT_EQ(song.Datas, records) << c.what;
            EXPECT_TRUE(controls.steps.isEmpty()) << c.what;

            // A selection (rendered into the work folder, whatever the output) says the same and makes
            // nothing either.
            if (c.named.startsWith("出力")) continue;
            host.messages.clear();
            EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 0, 2)) << c.what;
            ASSERT_EQ(host.messages.size(), 1) << c.what;
            EXPECT_TRUE(host.messages[0].contains(c.named)) << c.what;
            EXPECT_FALSE(QFile::exists(Work() + "/temp.bat")) << c.what;
            EXPECT_FALSE(QFile::exists(Tools() + "/calls.log")) << c.what;
            EXPECT_EQ(song.Datas, records) << c.what;
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

// The project's name stands only on the batch's comment line, which no render reads: a render writes it
// as CP932 shows it. A render-batch project reads its name back from that line, so saving one says why
// it cannot and writes nothing.
TEST_F(RenderSongRunTest, AProjectNameCp932CannotHoldRendersButCannotBeSavedInABatch) {
    const QString name = QString::fromUtf16(u"café ♡");
    song.ProjectName = name;
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
    EXPECT_EQ(ReadBytes(Project() + "/out.wav").left(3), "HHH");
    EXPECT_TRUE(ReadBytes(Work() + "/temp.bat").startsWith("@rem project=caf? ?\r\n"));
    EXPECT_TRUE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2));
    EXPECT_TRUE(host.messages.isEmpty());

    QString path = Project() + "/take";
    EXPECT_FALSE(RenderRun::SaveProjectBatch(song, host, path));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0], "プロジェクトを保存できません: プロジェクト名「" + name +
                                    "」にはバッチファイルに書けない文字があります。\n"
                                    "VOKOスクリプト形式(*.vos)でなら保存できます。");
    EXPECT_FALSE(QFile::exists(Project() + "/take.bat"));
    EXPECT_FALSE(QFile::exists(Project() + "/take_helper.bat"));
    EXPECT_EQ(song.ProjectName, name);

    // A render-batch project renders through its own file: the render refuses as the save does and
    // leaves the file as it was.
    const QByteArray kept = "@rem project=take\r\n";
    TestFiles::Write(Project() + "/take.bat", kept);
    song.ProjectPath = Project() + "/take.bat";
    host.messages.clear();
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Declined);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].contains("プロジェクト名「" + name + "」"))
        << host.messages[0].toStdString();
    EXPECT_EQ(ReadBytes(Project() + "/take.bat"), kept);
    EXPECT_FALSE(QFile::exists(Project() + "/take_helper.bat"));
    EXPECT_TRUE(errors.isEmpty());
}

// Computing the notes clears options the render uses up; the song keeps them until the render runs.
TEST_F(RenderSongRunTest, ARenderDeclinedAtTheToolQuestionLeavesTheRecords) {
    song.Datas[1] = "0:0\t\t\t\t\texpression=3 3";
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    const QStringList records = song.Datas;
    GlobalSettings::App().Tool2Path.clear();
    host.answer = MsgBoxAnswer::No;
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Declined);
    EXPECT_EQ(song.Datas, records);
    host.answer = MsgBoxAnswer::Yes;
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
    EXPECT_EQ(song.Datas[1], "0:0\t\t\t\t\t");
}

// A tool path that names nothing fails the render, with the cache off too: the joining tool joins
// silence for the note the resampler never made, and that output must not pass for the song.
TEST_F(RenderSongRunTest, AMissingResamplerWithTheCacheOffLeavesNoOutput) {
    const QString bin = QCoreApplication::applicationDirPath();
    song.Tool1 = GlobalSettings::App().Tool1Path = bin + "/splicer";
    song.Tool2 = GlobalSettings::App().Tool2Path = "/nonexistent/?";
    GlobalSettings::App().CacheEnable = false;
    TestFiles::Write(Bank() + "/ka.wav", TestFiles::ToneWav(44100));
    TestFiles::Write(Bank() + "/R.wav", TestFiles::ToneWav(4410));
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Failed);
    EXPECT_FALSE(QFile::exists(Project() + "/out.wav"));
    EXPECT_FALSE(QFile::exists(Project() + "/out.wav.whd"));
    EXPECT_FALSE(QFile::exists(Project() + "/out.wav.dat"));
}

// With the cache on, the notes not cached are made before the batch runs (or the direct renderer joins),
// with the very arguments the resampler gets without the cache, apart from the file it writes; the
// batch then finds them cached and starts no resampler itself.
TEST_F(RenderSongRunTest, NotesMadeAheadGetTheRendersOwnArguments) {
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    song.Flags = "g-5 Y";
    SetNotes({{"R", 36, 960, ""},
              {"か", 36, 1920, ""},
              {"か", 38, 1920, "\t80\t\t0Q 5 5 5\tB50 E\tenv=0 10 30 0 100 100 0\\nstp=5"}});
    // Each resampler run with the file it writes left out, sorted: runs made ahead end in any order.
    const auto runs = [this] {
        QStringList lines = Log().split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression("^resampler "));
        for (QString& line : lines)
            line.replace(QRegularExpression("^(resampler \\[[^]]*\\]) \\[[^]]*\\]"), "\\1");
        lines.sort();
        return lines;
    };
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        GlobalSettings::App().CacheEnable = false;
        QFile::remove(Tools() + "/calls.log");
        ASSERT_EQ(RenderSong(), RenderRun::Outcome::Done) << direct;
        const QStringList sequential = runs();
        ASSERT_EQ(sequential.size(), 2) << Log().toStdString();
        ASSERT_EQ(sequential.filter("[B50/Eg-5 Y]").size(), 1) << Log().toStdString();

        GlobalSettings::App().CacheEnable = true;
        QDir(Project() + "/song.cache").removeRecursively();
        QDir(Work() + "/song.cache").removeRecursively();
        QFile::remove(Tools() + "/calls.log");
        ASSERT_EQ(RenderSong(), RenderRun::Outcome::Done) << direct;
        EXPECT_EQ(runs(), sequential) << direct;
        EXPECT_EQ(ReadBytes(Project() + "/out.wav").left(3), "HHH") << direct;
    }
}

// With the cache on, a failing resampler fails the render, also when the failing run writes its note
// before it exits: a note made ahead by a failed run is never joined as a cached one.
TEST_F(RenderSongRunTest, AFailingResamplerFailsTheRenderWithTheCache) {
    GlobalSettings::App().CacheEnable = true;
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    const struct {
        const char* name;
        QByteArray script;
    } resamplers[] = {
        {"every note exits 1", "#!/bin/sh\nexit 1\n"},
        {"one note written, then exit 1",
         "#!/bin/sh\n\"" + Tools().toUtf8() + "/resampler\" \"$@\"\ncase \"$2\" in *_D4_*) exit 1;; esac\n"},
    };
    const QString path = Tools() + "/bad resampler";
    song.Tool2 = GlobalSettings::App().Tool2Path = path;
    for (const auto& r : resamplers) {
        WriteBytes(path, r.script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const bool direct : {false, true}) {
            GlobalSettings::App().NonBatchMode = direct;
            QDir(Project() + "/song.cache").removeRecursively();
            EXPECT_EQ(RenderSong(), RenderRun::Outcome::Failed) << r.name << " " << direct;
        }
    }
}

// A note that a failing resampler wrote before it failed is made again by the next render, not joined
// from the cache as if the failed run had made it well, with the batch and without.
TEST_F(RenderSongRunTest, TheNextRenderRemakesANoteOfAFailedRun) {
    GlobalSettings::App().CacheEnable = true;
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    const QString bad = Tools() + "/bad resampler";
    WriteBytes(bad, "#!/bin/sh\n\"" + Tools().toUtf8() + "/resampler\" \"$@\"\nexit 1\n");
    QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        QDir(Project() + "/song.cache").removeRecursively();
        song.Tool2 = GlobalSettings::App().Tool2Path = bad;
        ASSERT_EQ(RenderSong(), RenderRun::Outcome::Failed) << direct;

        song.Tool2 = GlobalSettings::App().Tool2Path = Tools() + "/resampler";
        QFile::remove(Tools() + "/calls.log");
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done) << direct;
        EXPECT_EQ(Log().count(QRegularExpression("^resampler ", QRegularExpression::MultilineOption)), 2)
            << direct << " " << Log().toStdString();
    }
}

// A resampler killed while it writes its note leaves its hidden temporary file in the cache; the next
// render removes it.
TEST_F(RenderSongRunTest, TheNextRenderRemovesWhatAKilledResamplerLeft) {
    GlobalSettings::App().CacheEnable = true;
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    const QString killed = Tools() + "/killed resampler";
    WriteBytes(killed,
               "#!/bin/sh\nout=$(printf '%s' \"$2\" | tr '\\\\' '/')\n"
               "printf 'RIFF' > \"${out%/*}/.${out##*/}.Ab12Cd\"\nkill -9 $$\n");
    QFile::setPermissions(killed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString cache = Project() + "/song.cache";
    const auto hidden = [&] {
        return QDir(cache).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
    };
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        QDir(cache).removeRecursively();
        song.Tool2 = GlobalSettings::App().Tool2Path = killed;
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Failed) << direct;
        EXPECT_FALSE(hidden().isEmpty()) << direct;
        song.Tool2 = GlobalSettings::App().Tool2Path = Tools() + "/resampler";
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done) << direct;
        EXPECT_EQ(hidden(), QStringList()) << direct;
    }
}

// "待機をやめる" while the notes are made ahead: the window is usable again, and the render goes on
// (the batch starts once they are made) and is looked at only when the batch ends.
TEST_F(RenderSongRunTest, StoppingTheWaitWhileNotesAreMadeAhead) {
    GlobalSettings::App().CacheEnable = true;
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    UseResamplerWaitingForGo();
    controls.watched = Project() + "/out.wav";
    controls.onStep = [this](const QString& step) {
        if (step == "window on") WriteBytes(Project() + "/go", {});
    };
    QTimer::singleShot(50, [] { Module1::ProcessWaitCancel = 1; });

    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
    EXPECT_EQ(controls.steps,
              QStringList({"commands off", "window off", "window on", "commands on (output there)"}));
    EXPECT_EQ(Log().count("resampler ["), 2) << Log().toStdString();
    Module1::ProcessWaitCancel = 0;
}

// A render that cannot delete the older output runs nothing and fails, leaving the older file as it was.
TEST_F(RenderSongRunTest, AnOutputThatCannotBeDeletedFailsTheRender) {
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/folder.wav";
    WriteBytes(song.OutFile + "/inside", "kept");
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Failed) << direct;
        EXPECT_FALSE(QFile::exists(Tools() + "/calls.log")) << direct;
    }
    QDir().mkpath(Project() + "/locked");
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/locked/out.wav";
    WriteBytes(song.OutFile, "older");
    const ReadOnlyFolder locked(Project() + "/locked");
    ASSERT_TRUE(locked.Works()) << locked.Missing();
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Failed) << direct;
        EXPECT_EQ(ReadBytes(song.OutFile), "older") << direct;
        EXPECT_FALSE(QFile::exists(Tools() + "/calls.log")) << direct;
    }
}

// While another render of the same output runs (here: its lock held), a render is refused with a
// message and runs nothing; a process that inherited the lock holds it after its starter let go.
TEST_F(RenderSongRunTest, OneRenderPerOutputAtATime) {
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "/out.wav";
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        const RenderLock other(Project() + "/./out.wav");
        ASSERT_TRUE(other.Held());
        host.messages.clear();
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Declined) << direct;
        ASSERT_EQ(host.messages.size(), 1) << direct;
        EXPECT_TRUE(host.messages[0].contains("別のレンダリング"));
        EXPECT_FALSE(QFile::exists(Tools() + "/calls.log"));
    }
    qint64 pid;
    {
        const RenderLock batch(Project() + "/out.wav");
        pid = Process::Start({"sleep", "1"}, {.inherit = batch.Descriptors()});
    }
    EXPECT_FALSE(RenderLock(Project() + "/out.wav").Held());
    ProcessHandle::Open(pid)->Wait(-1);
    EXPECT_TRUE(RenderLock(Project() + "/out.wav").Held());
}

// A path the batch cannot hold is named with "/" only, though the project gives it with "\".
TEST_F(RenderSongRunTest, ARefusedPathIsNamedWithSlashesOnly) {
    GlobalSettings::App().NonBatchMode = false;
    const QString e = QString::fromUtf16(u"é");
    song.ProjectPath = Project() + "/song.vos";
    song.OutFile = Project() + "\\out" + e + ".wav";
    host.messages.clear();
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Declined);
    EXPECT_EQ(host.messages.value(0), "レンダリングできません: 出力wavファイル「" + Project() + "/out" + e +
                                          ".wav」にはバッチファイルに書けない文字があります。");
}

// The refusal names the output as the file system does, although the render builds it with "\".
TEST_F(RenderSongRunTest, TheBusyOutputIsNamedWithSlashesOnly) {
    song.ProjectPath = Project() + "/song.bat";
    song.OutFile = "out.wav";
    for (const bool direct : {false, true}) {
        GlobalSettings::App().NonBatchMode = direct;
        const RenderLock other(Project() + "/out.wav");
        host.messages.clear();
        EXPECT_EQ(RenderSong(), RenderRun::Outcome::Declined) << direct;
        EXPECT_EQ(host.messages.value(0), RenderLock::BusyText(Project() + "/out.wav")) << direct;
        EXPECT_TRUE(host.messages.value(0).startsWith(Project() + "/out.wav\n")) << direct;
    }
}

// While a render-batch project renders, a second render of it (another editor: the same files, its own
// song; with the same output or another one) and a save of it are refused before they write anything:
// the running batch keeps its batch and helper files and ends with its whole output.
TEST_F(RenderSongRunTest, ASecondRenderOrASaveLeavesARunningRenderWhole) {
    GlobalSettings::App().CacheEnable = false;
    song.ProjectPath = Project() + "/song.bat";
    song.OutFile = "out.wav";
    UseResamplerWaitingForGo();
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    QStringList refused;
    QTimer::singleShot(100, [&] {
        const QByteArray batch = ReadBytes(Project() + "/song.bat");
        const ino_t helper = inode(Project() + "/song_helper.bat");
        for (const QString& output : {QString("out.wav"), QString("other.wav")}) {
            SongModel other = song;
            other.OutFile = output;
            other.Notes[1] = 40;  // its own song: a batch it wrote would read otherwise
            host.messages.clear();
            if (RenderRun::RenderSong(other, host, controls, consent) == RenderRun::Outcome::Declined &&
                host.messages.size() == 1 && host.messages[0].contains("別のレンダリング"))
                refused << "render to " + output;
        }
        QString path = song.ProjectPath;
        host.messages.clear();
        if (!RenderRun::SaveProjectBatch(song, host, path) && host.messages.size() == 1 &&
            host.messages[0].contains("保存できません"))
            refused << "save";
        EXPECT_EQ(ReadBytes(Project() + "/song.bat"), batch);
        EXPECT_EQ(inode(Project() + "/song_helper.bat"), helper);
        WriteBytes(Project() + "/go", {});
    });
    EXPECT_EQ(RenderSong(), RenderRun::Outcome::Done);
    EXPECT_EQ(refused, QStringList({"render to out.wav", "render to other.wav", "save"}));
    EXPECT_EQ(ReadBytes(Project() + "/out.wav").left(3), "HHH");
    EXPECT_EQ(Log().count("splicer ["), 3) << Log().toStdString();
    EXPECT_FALSE(QFile::exists(Project() + "/other.wav"));

    // Once the render has ended, the project saves; a helper that reads the same is left as it was.
    const ino_t helper = inode(Project() + "/song_helper.bat");
    QString path = song.ProjectPath;
    EXPECT_TRUE(RenderRun::SaveProjectBatch(song, host, path));
    EXPECT_EQ(inode(Project() + "/song_helper.bat"), helper);
}

// With the file size limit reached (and SIGXFSZ ignored, so writes fail instead of killing), saving or
// rendering a render-batch project fails with an error and leaves the project byte for byte, for an
// overflow inside the write buffer and a larger one.
TEST_F(RenderSongRunTest, AFullDiskLeavesTheProjectBatchWhole) {
    song.ProjectPath = Project() + "/song.bat";
    song.OutFile = "out.wav";
    QString path = song.ProjectPath;
    RenderBatch::WriteProjectBatch(song, host, path);
    const QByteArray before = ReadBytes(path);
    QList<TestNote> notes;
    for (int i = 0; i < 200; ++i) notes << TestNote{"か", 36 + i % 12, 480, ""};
    SetNotes(notes);
    QString probe = Project() + "/probe.bat";
    RenderBatch::WriteProjectBatch(song, host, probe);
    const qint64 size = QFileInfo(probe).size();
    song.ProjectPath = path;
    // Nothing is deleted before the batch is written: the helper batches stay too.
    WriteBytes(Project() + "/song_helper2.bat", "older helper");
    const auto helpersKept = [this] {
        return QFile::exists(Project() + "/song_helper.bat") &&
               QFile::exists(Project() + "/song_helper2.bat");
    };
    for (const qint64 overflow : {qint64(10), size - 1000}) {
        for (const bool render : {false, true}) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                signal(SIGXFSZ, SIG_IGN);
                const rlim_t limit = size - overflow;
                rlimit r{limit, limit};
                setrlimit(RLIMIT_FSIZE, &r);
                int code = 3;
                try {
                    QString target = song.ProjectPath;
                    if (render) {
                        RenderSong();
                    } else {
                        RenderBatch::WriteProjectBatch(song, host, target);
                    }
                } catch (const RuntimeError&) {
                    code = 0;
                }
                _exit(ReadBytes(song.ProjectPath) == before && helpersKept() ? code : 4);
            }
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << overflow << " " << render << " status " << status;
        }
    }
    // Without the limit the whole song is written.
    RenderBatch::WriteProjectBatch(song, host, path);
    EXPECT_NEAR(ReadBytes(path).size(), size, 100);
}

}  // namespace
