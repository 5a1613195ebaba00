// Old ".wsq" projects: the song and the project settings of their "@set" lines.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../core/FakeWindowHost.h"
#include "GlobalSettings.h"
#include "RuntimeError.h"
#include "SmfExport.h"
#include "SmfTestTools.h"
#include "SongModel.h"
#include "WsqProject.h"

using SmfTestTools::Hex;
using SmfTestTools::Meta;

namespace {

class WsqProjectTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        GlobalSettings::ResetToStart();
        // The output file gets a known value first, so a test can tell a project without an output
        // line from one that sets it.
        song.OutFile = QStringLiteral("keep.wav");
    }

    // A project file in the export's layout with the given setting lines (the tempo event says 130).
    QString WriteWsq(const QStringList& lines, const QStringList& words = {"か", "R", "き"}) {
        const QString path = dir.filePath("old.wsq");
        QList<qint32> lengs, notes;
        QStringList datas;
        // Each word becomes one note of length 1920, the i-th at 36 + i, so the default three
        // words give 36, 37 and 38.
        for (qsizetype i = 0; i < words.size(); ++i) {
            lengs << 1920;
            notes << 36 + qint32(i);
            datas << QString();
        }
        // The 130 goes into the file's tempo event, which the tests check the song does not take
        // as its tempo.
        SmfExport::WriteSmfFile(130, lines, lengs, words, notes, datas, path, {});
        return path;
    }

    void Open(const QString& path) {
        WsqProject::WsqFile file;
        // A file the reader refuses leaves the song untouched. The callback records each voice
        // folder the opener asks to load.
        if (!WsqProject::ReadWsqProject(host, path, file)) return;
        WsqProject::OpenWsqProject(song, file, [this](const QString& folder) { loaded << folder; });
    }

    QTemporaryDir dir;
    FakeWindowHost host;
    SongModel song{host};
    QStringList loaded;
};

TEST_F(WsqProjectTest, SettingLinesSetTheProject) {
    Open(WriteWsq({QStringLiteral("@rem project=古い歌"), "@set tempo=140", "@SET TEMPO=150",
                   "@set tempo 160", "@set oto=C:\\voice\\bank", "@set tool=C:\\tools\\splicer.exe",
                   "@set resamp=\"C:\\tools\\resampler.exe\"", "@set output=..\\out.wav", "@set flag=g-5",
                   "@set flag=B50", "@rem anything else"}));
    EXPECT_EQ(song.NoteCount, 3);
    EXPECT_EQ(song.Words, (QStringList{"か", "R", "き"}));
    // The rest written at 37 reads back as 36, the value of the note before it.
    EXPECT_EQ(song.Notes, (QList<qint32>{36, 36, 38}));
    EXPECT_EQ(song.Lengs, (QList<qint32>{1920, 1920, 1920}));
    // 140 holds although 150 and 160 come later, so neither the upper-case line nor the line
    // without "=" replaces it, while the second flag line below does replace the first.
    EXPECT_EQ(song.Tempo, 140.0f);
    EXPECT_EQ(song.ProjectName, QStringLiteral("古い歌"));
    EXPECT_EQ(song.VoiceDir, "C:\\voice\\bank");
    // Setting the voice folder asks the opener to load it exactly once.
    EXPECT_EQ(loaded, QStringList{"C:\\voice\\bank"});
    // Values are taken as they stand: quotes and relative paths stay.
    EXPECT_EQ(song.Tool1, "C:\\tools\\splicer.exe");
    EXPECT_EQ(song.Tool2, "\"C:\\tools\\resampler.exe\"");
    EXPECT_EQ(song.OutFile, "..\\out.wav");
    EXPECT_EQ(song.Flags, "B50");
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(WsqProjectTest, OnlyATempoLineSetsTheTempo) {
    Open(WriteWsq({"@rem project=x"}));
    EXPECT_EQ(song.Tempo, 120.0f);  // not the 130 of the tempo event
    // Back to the start value, so the next check shows a change.
    song.Tempo = 120;
    Open(WriteWsq({"@rem tempo=95.5x"}));
    // A "@rem tempo=" line sets the tempo from the number it begins with: 95.5 is read and the
    // trailing letter is ignored.
    EXPECT_EQ(song.Tempo, 95.5f);
}

TEST_F(WsqProjectTest, WithoutTheLinesTheFieldsStay) {
    song.VoiceDir = QStringLiteral("default bank");
    Open(WriteWsq({"@set oto="}));
    // An empty oto value empties the folder, and the opener is asked to load nothing.
    EXPECT_EQ(song.VoiceDir, "");
    EXPECT_TRUE(loaded.isEmpty());
    // With no output or tool line, the values from before the open stay.
    EXPECT_EQ(song.OutFile, "keep.wav");
    EXPECT_EQ(song.Tool1, "");
}

TEST_F(WsqProjectTest, AFileWithoutNotesOpensEmptyWithoutItsSettings) {
    // The only word is a rest, so there are no notes, and the expectations below show that the
    // setting lines are not applied either.
    Open(WriteWsq({"@set tempo=140", "@rem project=x"}, {"R"}));
    EXPECT_EQ(song.NoteCount, 0);
    EXPECT_TRUE(song.Words.isEmpty());
    EXPECT_EQ(song.Tempo, 120.0f);
    EXPECT_EQ(song.ProjectName, "");
    EXPECT_TRUE(host.messages.isEmpty());
}

// A file that cannot be read is refused with the format message.
TEST_F(WsqProjectTest, AFileThatIsNoSmfIsRefusedWithTheFormatMessage) {
    const QString path = dir.filePath("bad.wsq");
    TestFiles::Write(path, "not a midi file");
    WsqProject::WsqFile file;
    // The read fails and reports through the host, which is why Open stops before the opener.
    EXPECT_FALSE(WsqProject::ReadWsqProject(host, path, file));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("ファイル形式が正しくありません")});
}

TEST_F(WsqProjectTest, AFirstTrackWithoutATempoIsASubscriptError) {
    // No tempo event in the first track: the note track has no starting tempo.
    const QString path = dir.filePath("notempo.wsq");
    // Format 1 with two tracks: the first holds only a setting line, and the second holds the
    // note.
    TestFiles::Write(path, SmfTestTools::SmfFile(1, 480,
                                                 {Meta(1, "@set tempo=140") + Hex("00 FF 2F 00"),
                                                  Hex("00 90 3C 64 83 60 80 3C 00 00 FF 2F 00")}));
    try {
        Open(path);
        // Reaching this line means Open returned instead of raising.
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrSubscript);
    }
}

// With three tracks the second one's lines count too and the notes come from the third.
TEST_F(WsqProjectTest, ThreeTracksReadTheNotesFromTheThird) {
    // The file is written by a Python helper that uses midiutil, so the test is skipped where that
    // module is missing.
    SKIP_WITHOUT_PYTHON_MODULE("midiutil");
    const QString path = dir.filePath("three.wsq");
    SmfTestTools::MidiUtilWrite(
        R"({"division": 480, "tempos": [[0, 120]], "tracks": [
        {"name": "Settings", "texts": [[0, "@set tool=splicer"], [0, "@set tempo=88"]]},
        {"name": "Voice", "lyrics": [[0, "ら"]], "notes": [[62, 0, 480, 100]]}]})",
        path);
    Open(path);
    EXPECT_EQ(song.NoteCount, 1);
    EXPECT_EQ(song.Words, QStringList{QStringLiteral("ら")});
    // The file's note 62 comes back as 38, which is 24 lower.
    EXPECT_EQ(song.Notes, QList<qint32>{38});
    EXPECT_EQ(song.Tool1, "splicer");
    // Both values come from the settings track, not from the track holding the notes.
    EXPECT_EQ(song.Tempo, 88.0f);
}

}  // namespace
