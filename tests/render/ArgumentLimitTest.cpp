// Notes a render cannot sing, named before anything of the render is touched: one whose resampler run the
// system would refuse (one argument longer than Linux takes, 32 pages with its NUL), and one whose lyric
// finds no sample in the voice folder.
#include <unistd.h>

#include <QDir>
#include <functional>

#include "ErrorTrap.h"
#include "FakeRenderControls.h"
#include "RenderRun.h"
#include "RenderSongTest.h"
#include "RuntimeError.h"
#include "ToolConsent.h"

namespace {

// The most bytes one argument may have, its NUL not counted.
qsizetype LongestArgument() { return 32 * qsizetype(sysconf(_SC_PAGESIZE)) - 1; }

// A note's record whose pitch list has points varied from each to the next, so that each goes into its
// encoded form as two characters: "!120" and an argument of 2 × points characters for the resampler.
QString RecordWithPoints(int points) {
    QStringList items{QStringLiteral("0Q120")};
    for (int k = 1; k < points; ++k) items << QString::number(k % 2 ? 100 : -100);
    return QStringLiteral("0:0\t100\t100\t") + items.join(u' ') + QStringLiteral("\t\t");
}

class ArgumentLimitTest : public RenderSongTest {
protected:
    void SetUp() override {
        RenderSongTest::SetUp();
        TestFiles::EnsureApplication();
        QDir().mkpath(Path("proj"));
        InstallFakeTools(Path("tools"));
        song.Tool1 = GlobalSettings::App().Tool1Path = Path("tools") + "/splicer";
        song.Tool2 = GlobalSettings::App().Tool2Path = Path("tools") + "/resampler";
        song.ProjectPath = Path("proj") + "/song.vos";
        SetBank({"ka.wav=か,12,80,20,50,10"}, {"ka.wav", "R.wav"});
        ErrorTrap::SetMessageSink([this](const QString& text, const QString&) { errors << text; });
    }
    void TearDown() override { ErrorTrap::SetMessageSink({}); }

    QString Output() const { return Path("proj") + "/out.wav"; }
    // A render about to start into Output, which holds an older file; no tool has run, and no batch or
    // selection file is there.
    void BeforeRender() {
        song.OutFile = Output();
        WriteBytes(Output(), "older");
        for (const QString& file : {Path("tools") + "/calls.log", Work() + "/temp.bat", Work() + "/temp.wav"})
            QFile::remove(file);
        host.messages.clear();
    }
    // The render said refusal, and only that; it ran, wrote and deleted nothing, and the song's records are
    // records again.
    void ExpectRefused(const QString& refusal, const QStringList& records, const std::string& what) {
        EXPECT_EQ(host.messages, QStringList{refusal}) << what;
        EXPECT_FALSE(QFile::exists(Path("tools") + "/calls.log")) << what;
        EXPECT_EQ(ReadBytes(Output()), "older") << what;
        EXPECT_FALSE(QFile::exists(Output() + ".whd") || QFile::exists(Output() + ".dat")) << what;
        EXPECT_FALSE(QFile::exists(Work() + "/temp.bat") || QFile::exists(Work() + "/temp.wav")) << what;
        EXPECT_EQ(song.Datas, records) << what;
        host.messages.clear();
    }

    FakeRenderControls controls;
    ToolConsent consent;
    QStringList errors;
};

TEST_F(ArgumentLimitTest, APitchListTooLongForOneArgumentIsNamedAndNothingRuns) {
    const qsizetype longest = LongestArgument();
    const QString refused =
        QStringLiteral(
            "レンダリングできません: "
            "3番目のノート（歌詞「か」）のピッチデータが%1バイトあり、システムが1つの引数に"
            "許す%2バイトを超えるため、リサンプラーを起動できません。ピッチの点を減らしてください。")
            .arg(longest + 1)
            .arg(longest);
    const struct {
        int points;
        bool fits;
    } rows[] = {{int(longest / 2), true}, {int(longest / 2) + 1, false}};
    for (const bool direct : {false, true}) {
        for (const auto& row : rows) {
            GlobalSettings::App().NonBatchMode = direct;
            SetNotes(
                {{"R", 36, 480, ""}, {"か", 36, 480, ""}, {"か", 38, 480, RecordWithPoints(row.points)}});
            BeforeRender();
            const QStringList records = song.Datas;
            const RenderRun::Outcome outcome = RenderRun::RenderSong(song, host, controls, consent);
            const std::string what =
                std::to_string(row.points) + (direct ? " points, direct" : " points, batch");
            if (row.fits) {
                EXPECT_EQ(outcome, RenderRun::Outcome::Done) << what;
                EXPECT_EQ(ReadBytes(Output()).left(3), "HHH") << what;
                EXPECT_TRUE(host.messages.isEmpty()) << what;
                continue;
            }
            EXPECT_EQ(outcome, RenderRun::Outcome::Declined) << what;
            ExpectRefused(refused, records, what);

            // A selection holding the note says the same, and only that.
            EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2)) << what;
            ExpectRefused(refused, records, what);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A note whose lyric finds no sample refuses the render, whole song or selection, with or without the batch,
// before any process starts, naming each such note by its number and lyric (the first ten, then how many
// more); nothing is written and the older output stays. Rests are no notes. A render that only joins the
// samples has nothing to join for such a note either.
TEST_F(ArgumentLimitTest, NotesWhoseLyricFindsNoSampleAreNamedAndNothingRuns) {
    const QString head = QStringLiteral(
        "レンダリングできません: 次のノートの歌詞に合う原音ファイルが原音フォルダにありません。"
        "歌詞か原音フォルダを確認してください。");
    const auto named = [](int number, const char* lyric) {
        return QStringLiteral("\n%1番目のノート（歌詞「%2」）").arg(number).arg(QString::fromUtf8(lyric));
    };
    const auto sung = [](const char* lyric) { return TestNote{QString::fromUtf8(lyric), 36, 480, ""}; };
    QList<TestNote> many{sung("R")};
    QString manyNamed = head;
    for (int k = 2; k <= 13; ++k) {
        many << sung("ふぁ");
        if (k <= 11) manyNamed += named(k, "ふぁ");
    }
    const QList<TestNote> two{sung("R"), sung("か"), sung("ふぁ"), sung("か"), sung("あお")};
    const struct {
        const char* what;
        QList<TestNote> notes;
        bool onlyConcat;
        qint32 first, last;  // the selection
        QString song, selection;
    } rows[] = {
        {"two notes", two, false, 0, 2, head + named(3, "ふぁ") + named(5, "あお"), head + named(3, "ふぁ")},
        {"twelve notes", many, false, 4, 5, manyNamed + QStringLiteral("\nほか2個のノート"),
         head + named(5, "ふぁ") + named(6, "ふぁ")},
        {"two notes, samples only joined", two, true, 0, 2, head + named(3, "ふぁ") + named(5, "あお"),
         head + named(3, "ふぁ")},
    };
    for (const bool direct : {false, true}) {
        for (const auto& row : rows) {
            const std::string what = std::string(row.what) + (direct ? ", direct" : ", batch");
            GlobalSettings::App().NonBatchMode = direct;
            GlobalSettings::App().OnlyConcat = row.onlyConcat;
            SetNotes(row.notes);
            BeforeRender();
            const QStringList records = song.Datas;
            EXPECT_EQ(RenderRun::RenderSong(song, host, controls, consent), RenderRun::Outcome::Declined)
                << what;
            ExpectRefused(row.song, records, what);
            EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, row.first, row.last))
                << what;
            ExpectRefused(row.selection, records, what);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A value holding a NUL, which a program would get cut at it, refuses the render, whole song or selection,
// with or without the batch, before anything runs, naming it with the NUL shown.
TEST_F(ArgumentLimitTest, AValueHoldingANulIsNamedAndNothingRuns) {
    const QString nul(QChar(u'\0'));
    const struct {
        const char* what;
        std::function<void()> set;
        QString named;  // what holds the value, then the value
    } rows[] = {
        {"voice folder", [&] { song.VoiceDir += nul + "\\x"; },
         "原音フォルダ「" + song.VoiceDir + "<NUL>/x」"},
        {"output", [&] { song.OutFile = Output() + nul + ".wav"; },
         "出力wavファイル「" + Output() + "<NUL>.wav」"},
        // The batch renders into the cache folder of the project's own name; without it the song's is taken.
        {"cache folder, direct", [&] { song.CacheDir = "c" + nul + "\\d"; },
         "キャッシュフォルダ「c<NUL>/d」"},
        {"note flags", [&] { song.Datas[1] = "0:0\t\t\t\tB50" + nul + "g3\t"; },
         "2番目のノート（歌詞「か」）のフラグ「B50<NUL>g3」"},
    };
    const QString bank = song.VoiceDir;
    for (const bool direct : {false, true}) {
        for (const auto& row : rows) {
            if (!direct && QString(row.what).endsWith(", direct")) continue;
            const std::string what = std::string(row.what) + (direct ? ", direct" : ", batch");
            GlobalSettings::App().NonBatchMode = direct;
            SetNotes({{"R", 36, 480, ""}, {"か", 36, 480, ""}});
            song.VoiceDir = bank;
            song.CacheDir.clear();
            BeforeRender();
            row.set();
            const QStringList records = song.Datas;
            const QString refusal =
                "レンダリングできません: " + row.named +
                (direct ? QStringLiteral("にNULが含まれているため、ツールに渡せません。")
                        : QStringLiteral(
                              "に改行、NUL、\" のいずれかが含まれているため、バッチファイルを書けません。"));
            EXPECT_EQ(RenderRun::RenderSong(song, host, controls, consent), RenderRun::Outcome::Declined)
                << what;
            ExpectRefused(refusal, records, what);
            if (QString(row.what) == "output") continue;  // a selection is rendered into the work folder
            EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 0, 1)) << what;
            ExpectRefused(refusal, records, what);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Computing a note's values drops the options the editor keeps for itself (its "expression", and in
// Mode2 the pitch list it rebuilds), also in the note after a vibrato. A render that stops before
// anything runs, on a note the resampler could not be started for or on a tempo of 0 after the notes
// already computed, gives every note its record back.
TEST_F(ArgumentLimitTest, ARefusedRenderLeavesEveryNoteRecordAsItWas) {
    const QString flagsTooLong = "0:0\t\t\t\t" + QString(LongestArgument() + 1, u'x') + "\t";
    const struct {
        const char* why;
        QString last;  // the record of the note the render stops at
    } stops[] = {{"flags too long", flagsTooLong}, {"a tempo of 0", "0:0\t\t\t\t\ttempo=0"}};
    for (const bool direct : {true, false}) {
        for (const bool mode2 : {false, true}) {
            for (const auto& stop : stops) {
                const std::string what =
                    std::string(stop.why) + (direct ? ", direct" : ", batch") + (mode2 ? ", Mode2" : "");
                GlobalSettings::App().NonBatchMode = direct;
                GlobalSettings::App().Mode2 = host.mode2 = mode2;
                SetNotes({{"か", 36, 960, "0:0\t\t\t\t\tstp=5\\nexpression=3 3"},
                          {"か", 38, 960,
                           "0:0\t\t\t3Q 1\t\tPBS=0;5\\nPBW=100\\nVBR=50 100 20 0 0 0 0 50\\n"
                           "pitches=9Q120 9\\nexpression=3"},
                          {"か", 36, 960, "0:0\t\t\t\t\tpitches=1Q120 2 2\\nexpression=1"},
                          {"か", 38, 960, stop.last}});
                song.OutFile = Path("proj") + "/out.wav";
                QFile::remove(Path("tools") + "/calls.log");
                const QStringList records = song.Datas;
                try {
                    EXPECT_NE(RenderRun::RenderSong(song, host, controls, consent), RenderRun::Outcome::Done)
                        << what;
                } catch (const RuntimeError&) {
                }
                EXPECT_EQ(song.Datas, records) << what;
                EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 0, 3)) << what;
                EXPECT_EQ(song.Datas, records) << what;
                EXPECT_FALSE(QFile::exists(Path("tools") + "/calls.log")) << what;
            }
        }
    }
}

}  // namespace
