// A note whose resampler run the system would refuse: one argument longer than Linux takes (128 KiB with
// its NUL), named before anything of the render is touched.
#include <QDir>

#include "ErrorTrap.h"
#include "FakeRenderControls.h"
#include "RenderRun.h"
#include "RenderSongTest.h"
#include "ToolConsent.h"

namespace {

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

    FakeRenderControls controls;
    ToolConsent consent;
    QStringList errors;
};

TEST_F(ArgumentLimitTest, APitchListTooLongForOneArgumentIsNamedAndNothingRuns) {
    const QString refused =
        "レンダリングできません: "
        "3番目のノート（歌詞「か」）のピッチデータが131072バイトあり、システムが1つの引数に"
        "許す131071バイトを超えるため、リサンプラーを起動できません。ピッチの点を減らしてください。";
    const struct {
        int points;
        bool fits;
    } rows[] = {{65535, true}, {65536, false}};
    for (const bool direct : {false, true}) {
        for (const auto& row : rows) {
            GlobalSettings::App().NonBatchMode = direct;
            SetNotes(
                {{"R", 36, 480, ""}, {"か", 36, 480, ""}, {"か", 38, 480, RecordWithPoints(row.points)}});
            const QString output = Path("proj") + "/out.wav";
            song.OutFile = output;
            WriteBytes(output, "older");
            QFile::remove(Path("tools") + "/calls.log");
            host.messages.clear();
            const QStringList records = song.Datas;
            const RenderRun::Outcome outcome = RenderRun::RenderSong(song, host, controls, consent);
            const std::string what =
                std::to_string(row.points) + (direct ? " points, direct" : " points, batch");
            if (row.fits) {
                EXPECT_EQ(outcome, RenderRun::Outcome::Done) << what;
                EXPECT_EQ(ReadBytes(output).left(3), "HHH") << what;
                EXPECT_TRUE(host.messages.isEmpty()) << what;
                continue;
            }
            EXPECT_EQ(outcome, RenderRun::Outcome::Declined) << what;
            EXPECT_EQ(host.messages, QStringList{refused}) << what;
            // Nothing was run, written or deleted, and the song is as it was.
            EXPECT_FALSE(QFile::exists(Path("tools") + "/calls.log")) << what;
            EXPECT_EQ(ReadBytes(output), "older") << what;
            EXPECT_FALSE(QFile::exists(output + ".whd") || QFile::exists(output + ".dat")) << what;
            EXPECT_EQ(song.Datas, records) << what;

            // A selection holding the note says the same, and only that.
            host.messages.clear();
            EXPECT_FALSE(RenderRun::RenderSelection(song, host, controls, consent, 1, 2)) << what;
            EXPECT_EQ(host.messages, QStringList{refused}) << what;
            EXPECT_FALSE(QFile::exists(Path("tools") + "/calls.log")) << what;
            EXPECT_FALSE(QFile::exists(Work() + "/temp.wav")) << what;
            EXPECT_EQ(song.Datas, records) << what;
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}  // namespace
