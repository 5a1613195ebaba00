// Song export as a Standard MIDI File: the bytes of the editor's layout, the outside flavours and
// their tables, and an independent reading of the result with mido.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

#include "AppPaths.h"
#include "GlobalSettings.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SmfExport.h"
#include "SmfTestTools.h"
#include "TempoEvents.h"

using SmfTestTools::Hex;
using SmfTestTools::HexText;

namespace {

// One element: lyric, NoteNumber, length in ticks of 1920 per quarter, record.
struct El {
    QString word;
    qint32 note;
    qint32 length;
    QString data;
};

class SmfExportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppPaths::SetProgramFolderForTests(dir.path());
    }
    void TearDown() override { AppPaths::SetProgramFolderForTests({}); }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QByteArray Export(const QList<El>& song, const QString& mode = {}, float tempo = 120,
                      const QStringList& lines = {}) {
        QList<qint32> lengs, notes;
        QStringList words, datas;
        for (const El& e : song) {
            words << e.word;
            notes << e.note;
            lengs << e.length;
            datas << e.data;
        }
        const QString path = Path(QStringLiteral("song.mid"));
        SmfExport::WriteSmfFile(tempo, lines, lengs, words, notes, datas, path, mode);
        return SmfTestTools::ReadFile(path);
    }

    // The voice track's events after its preamble (the controllers of the bend range, and of the bank
    // in mode "TM").
    static QByteArray VoiceEvents(const QByteArray& file, const QString& mode = {}) {
        const QByteArray body = SmfTestTools::TrackBodies(file).value(1);
        const QByteArray last = mode == "TM" ? Hex("B0 20 00") : Hex("B0 26 00");
        const qsizetype at = body.indexOf(last);
        return at < 0 ? QByteArray() : body.mid(at + last.size());
    }

    void WriteTable(const QString& name, const QByteArray& text) { TestFiles::Write(Path(name), text); }

    QTemporaryDir dir;
};

const QByteArray kEnd = Hex("00 FF 2F 00");
const QByteArray kA = Hex("82 A0");  // "あ" in CP932

TEST_F(SmfExportTest, OneNoteGivesTheWholeLayout) {
    const QByteArray file =
        Export({{QStringLiteral("あ"), 36, 1920, QString()}}, {}, 120, {"@set tempo=120"});
    EXPECT_EQ(HexText(file.left(14)), HexText(QByteArray("MThd") + Hex("00 00 00 06 00 01 00 02 01 E0")));
    const QList<QByteArray> tracks = SmfTestTools::TrackBodies(file);
    ASSERT_EQ(tracks.size(), 2);
    QByteArray control = Hex("00 FF 03 07") + "Control" + Hex("00 FF 51 03 07 A1 20") +
                         Hex("00 FF 58 04 04 02 18 08") + Hex("00 FF 06 05") + "Setup" + Hex("00 FF 01 08") +
                         "Settings" + Hex("00 FF 01 0E") + "@set tempo=120" + kEnd;
    EXPECT_EQ(HexText(tracks[0]), HexText(control));
    EXPECT_TRUE(tracks[1].startsWith(Hex("00 FF 03 07") + "Voice A" + Hex("00 FF 01")));
    EXPECT_TRUE(tracks[1].contains(Hex("00 B0 65 00 00 B0 64 00 00 B0 06 0A 00 B0 26 00")));
    EXPECT_EQ(HexText(VoiceEvents(file)),
              HexText(Hex("00 FF 05 02") + kA + Hex("00 90 3C 64") + Hex("83 60 80 3C 00") + kEnd));
}

TEST_F(SmfExportTest, RestsBecomeTheDeltaOfTheNextNote) {
    const QByteArray file =
        Export({{"あ", 36, 1920, {}}, {"R", 36, 1000, {}}, {" ", 36, 3, {}}, {"あ", 38, 1920, {}}});
    const QByteArray second = Hex("81 7A FF 05 02") + kA + Hex("00 90 3E 64");  // 1000 \ 4 + 3 \ 4 = 250
    EXPECT_TRUE(VoiceEvents(file).contains(second)) << HexText(VoiceEvents(file)).toStdString();
}

struct ItemCase {
    const char* name;
    qint32 index;
    QString data;
    QStringList texts;  // the text events before the lyric
};

class ItemTextTest : public SmfExportTest, public testing::WithParamInterface<ItemCase> {};

TEST_P(ItemTextTest, PropertiesTravelAsTextEvents) {
    QList<El> song;
    for (int i = 0; i < GetParam().index; ++i) song << El{"R", 36, 0, {}};
    song << El{"か", 36, 480, GetParam().data};
    QByteArray expected;
    for (const QString& text : GetParam().texts) {
        expected += Hex("00");
        SMF::AppendMetaText(expected, 1, text);
    }
    expected += Hex("00 FF 05 02 82 A9");
    EXPECT_TRUE(VoiceEvents(Export(song)).startsWith(expected))
        << HexText(VoiceEvents(Export(song))).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Items, ItemTextTest,
                         testing::Values(ItemCase{"NothingToSay", 0, "0:0\t\t100\t\t\t", {}},
                                         ItemCase{"Options",
                                                  7,
                                                  "\t\t\t\t\ttempo=130\\nenv=0 5 35 0 100 100 0",
                                                  {"0007: tempo=130 env=0,5,35,0,100,100,0"}},
                                         ItemCase{"AllItemsAndPitch",
                                                  12,
                                                  "12.5:30\t80\t50\t0Q120 5\tg-5\tstp=20",
                                                  {"0012: offset=12.5 mod=50 flag=g-5 stp=20",
                                                   "0012: pitch=0Q120 5"}},
                                         ItemCase{"ModOf100IsLeftOut", 1, "\t\t100\t\tB", {"0001: flag=B"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmfExportTest, IntensityGivesTheVelocity) {
    const struct {
        const char* field;
        const char* velocity;
    } cases[] = {{"", "64"}, {"0", "64"}, {"80", "50"}, {"80.5", "50"}, {"81.5", "52"}, {"300", "7F"}};
    for (const auto& c : cases) {
        const QByteArray events = VoiceEvents(Export({{"あ", 36, 480, QStringLiteral("\t") + c.field}}));
        EXPECT_TRUE(events.contains(Hex("00 90 3C") + Hex(c.velocity))) << c.field;
    }
}

// A note of 480 ticks (120 file ticks) with a pitch list "0Q120 <cents>": the value's bend comes
// 5 ticks after the note on, and the reset 5 ticks after it.
struct BendCase {
    const char* cents;
    const char* bend;
};

class BendValueTest : public SmfExportTest, public testing::WithParamInterface<BendCase> {};

TEST_P(BendValueTest, CentsBecomeBendsHeldWithinTheRange) {
    const QString data = QStringLiteral("\t\t\t0Q120 ") + GetParam().cents + QStringLiteral("\t\t");
    const QByteArray events = VoiceEvents(Export({{"あ", 36, 480, data}}));
    const QByteArray expected =
        Hex("00 90 3C 64 00 E0 00 40 05 E0") + Hex(GetParam().bend) + Hex("05 E0 00 40 6E 80 3C 00");
    EXPECT_TRUE(events.contains(expected)) << HexText(events).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Bends, BendValueTest,
                         testing::Values(BendCase{"0", "00 40"}, BendCase{"100", "33 46"},
                                         BendCase{"-1001", "00 00"}, BendCase{"1000", "7F 7F"},
                                         // Beyond the range: held at the top, not wrapped downwards.
                                         BendCase{"1001", "7F 7F"}, BendCase{"5000", "7F 7F"},
                                         BendCase{"1e12", "7F 7F"}));

// The bends of one note: a delta of 0 for the first point, 5 for each further one.
struct BendRun {
    int bends = 0;
    QList<int> deltas;
    QByteArray tail;  // what follows the last bend
};

BendRun ReadBendRun(const QByteArray& events) {
    BendRun run;
    qsizetype at = events.indexOf(Hex("90 3C 64")) + 3;
    while (at + 3 < events.size() && quint8(events[at + 1]) == 0xE0) {
        run.deltas << quint8(events[at]);
        ++run.bends;
        at += 4;
    }
    run.tail = events.mid(at);
    return run;
}

TEST_F(SmfExportTest, BendsFollowThePitchListAndStopWithTheNote) {
    QStringList values;
    for (int i = 0; i < 200; ++i) values << QString::number(i % 7);
    const QString longList = QStringLiteral("\t\t\t") + values.join(' ').replace(0, 1, "0Q120");
    // 200 values in a 480-tick note: 96 bends, the reset 5 ticks later, the note off at once.
    BendRun run = ReadBendRun(VoiceEvents(Export({{"あ", 36, 1920, longList}})));
    EXPECT_EQ(run.bends, 97);
    EXPECT_EQ(run.deltas.first(), 0);
    EXPECT_EQ(run.deltas.count(5), 96);
    EXPECT_TRUE(run.tail.startsWith(Hex("00 80 3C 00")));

    // 10 values: 10 bends, the reset 5 ticks after the last, the note off 430 ticks later.
    run = ReadBendRun(VoiceEvents(Export({{"あ", 36, 1920, "\t\t\t0Q120 1 2 3 4 5 6 7 8 9"}})));
    EXPECT_EQ(run.bends, 11);
    EXPECT_TRUE(run.tail.startsWith(Hex("83 2E 80 3C 00")));

    // A pre-utterance of 60 ms skips the points that lie before the note: the first bend is value 12.
    const QByteArray events =
        VoiceEvents(Export({{"あ", 36, 1920, "60\t\t\t0Q120 1 2 3 4 5 6 7 8 9 10 11 100 0"}}));
    EXPECT_TRUE(events.contains(Hex("90 3C 64 05 E0 33 46 05 E0 00 40"))) << HexText(events).toStdString();
}

TEST_F(SmfExportTest, TheTablesGiveProgramsAndControllerValues) {
    WriteTable("songtm.cfg", "7\tx\t\r\n10\tx\t\x82\xa9\r\n20\tx\t\x82\xab\r\n5\tshort\r\n");
    WriteTable("aquestone.cfg", "10\tx\t\x82\xa9\r\n30\tx\t\x82\xa9\r\n");
    const QList<El> song{{QStringLiteral("?か"), 36, 480, {}}, {QStringLiteral("きゃ"), 36, 480, {}}};

    const QByteArray tm = Export(song, "TM");
    EXPECT_TRUE(SmfTestTools::TrackBodies(tm)[1].contains(Hex("00 B0 00 32 00 B0 20 00")));
    // "?か" is looked up as it stands: only the line with an empty syllable begins it.
    EXPECT_TRUE(VoiceEvents(tm, "TM").startsWith(Hex("00 C0 07 00 90 3C 64")));
    EXPECT_TRUE(VoiceEvents(tm, "TM").contains(Hex("00 C0 14 00 90 3C 64")));
    EXPECT_FALSE(VoiceEvents(tm, "TM").contains(Hex("FF 05")));

    const QByteArray aq = Export(song, "AQ");
    EXPECT_TRUE(SmfTestTools::TrackBodies(aq)[1].contains(Hex("00 B0 06 50")));
    // "?" is dropped before the lookup; of two matching lines the later one wins; no match gives 0.
    EXPECT_TRUE(VoiceEvents(aq).startsWith(Hex("00 B0 0A 1E 00 90 3C 64")));
    EXPECT_TRUE(VoiceEvents(aq).contains(Hex("00 B0 0A 00 00 90 3C 64")));
    EXPECT_EQ(SmfExport::AquesToneTable().size(), 2);
}

TEST_F(SmfExportTest, WithoutATableEveryLyricGetsZero) {
    EXPECT_TRUE(VoiceEvents(Export({{"か", 36, 480, {}}}, "TM"), "TM").startsWith(Hex("00 C0 00")));
    EXPECT_TRUE(SmfExport::SongTmTable().isEmpty());
}

TEST_F(SmfExportTest, AnEmptySongWritesNothing) {
    SmfExport::WriteSmfFile(120, {}, {0}, {}, {0}, {QString()}, Path("empty.mid"), {});
    EXPECT_FALSE(QFile::exists(Path("empty.mid")));
}

TEST_F(SmfExportTest, ALargerEarlierFileIsReplacedWhole) {
    TestFiles::Write(Path("song.mid"), QByteArray(100000, 'x'));
    const QByteArray file = Export({{"あ", 36, 480, {}}});
    EXPECT_TRUE(file.startsWith("MThd"));
    EXPECT_LT(file.size(), 1000);
}

// The user has to find the note: the message names its index and lyric.
TEST_F(SmfExportTest, ANoteOutsideTheMidiRangeIsNamed) {
    for (const qint32 note : {104, -25}) {
        try {
            Export({{"あ", 36, 480, {}}, {"R", 36, 480, {}}, {"ら", note, 480, {}}});
            FAIL() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrOverflow);
            EXPECT_TRUE(e.Description().contains(QStringLiteral("2「ら」"))) << e.Description().toStdString();
        }
    }
}

// The song's tempo and each "tempo=" option cut to two decimals are written as 60,000,000 / t of
// the decimal value, so a tempo of two decimals reads back as it stands.
TEST_F(SmfExportTest, TemposAreWrittenFromTheirDecimalValues) {
    const struct {
        float tempo;
        const char* option;    // on the second of two notes and on a rest between them; "" for none
        qint64 hundredths[2];  // the song's tempo and the option's, as they are written
    } cases[] = {
        {120, "8.62", {12000, 862}},
        {120, "32.30", {12000, 3230}},
        {120, "4.10", {12000, 410}},
        {120, "140.567", {12000, 14056}},
        {32.30f, "8.62", {3230, 862}},
        {4.80f, "", {480}},
        {4.01f, "", {401}},
    };
    for (const auto& c : cases) {
        for (const int on : {1, 2}) {
            QList<El> song{{"あ", 36, 480, {}}, {"R", 36, 480, {}}, {"い", 36, 480, {}}};
            if (*c.option) song[on].data = QStringLiteral("\t\t\t\t\ttempo=") + c.option;
            const QByteArray conductor = SmfTestTools::TrackBodies(Export(song, {}, c.tempo)).value(0);
            QList<qint64> want;
            for (const qint64 h : c.hundredths) {
                if (h != 0) want << 6000000000LL / h;
            }
            EXPECT_EQ(TempoMicros(conductor), want) << c.tempo << " " << c.option << " on " << on;
        }
    }
}

struct FailCase {
    const char* name;
    QList<El> song;
    QString mode;
    float tempo;
    int error;
};

class FailedExportTest : public SmfExportTest, public testing::WithParamInterface<FailCase> {};

// An export that fails part way leaves the earlier file as it was.
TEST_P(FailedExportTest, LeavesTheEarlierFile) {
    WriteTable("aquestone.cfg", "300\tx\t\x82\xa9\r\n");
    WriteTable("songtm.cfg", "200\tx\t\x82\xa9\r\n");
    TestFiles::Write(Path("song.mid"), "earlier");
    try {
        Export(GetParam().song, GetParam().mode, GetParam().tempo);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), GetParam().error);
    }
    EXPECT_EQ(SmfTestTools::ReadFile(Path("song.mid")), "earlier");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedExportTest,
    testing::Values(
        FailCase{"TempoZero", {{"あ", 36, 480, {}}}, {}, 0, ErrDivZero},
        FailCase{"TempoOptionZero", {{"あ", 36, 480, "\t\t\t\t\ttempo=0.001"}}, {}, 120, ErrDivZero},
        FailCase{"NegativeRest", {{"R", 36, -4000, {}}, {"あ", 36, 480, {}}}, {}, 120, ErrOverflow},
        FailCase{"NegativeIntensity", {{"あ", 36, 480, "\t-5"}}, {}, 120, ErrOverflow},
        // A key above 127 would read back as a status byte.
        FailCase{"KeyAbove127", {{"あ", 110, 480, {}}}, {}, 120, ErrOverflow},
        FailCase{"TableAbove255", {{"か", 36, 480, {}}}, "AQ", 120, ErrOverflow},
        FailCase{"ProgramAbove127", {{"か", 36, 480, {}}}, "TM", 120, ErrOverflow}),
    [](const auto& info) { return std::string(info.param.name); });

// The export read by an independent reader.
TEST_F(SmfExportTest, MidoReadsTheTracksTempoLyricsNotesAndBends) {
    SKIP_WITHOUT_PYTHON_MODULE("mido");
    Export({{QStringLiteral("さ"), 36, 1922, "\t\t\t\t\t"},
            {"R", 36, 958, {}},
            {QStringLiteral("くら"), 40, 1922, "\t80\t\t0Q120 100 -50\t\ttempo=150"}},
           {}, 120, {QStringLiteral("@rem project=テスト"), "@set tempo=120"});
    const QJsonObject dump = SmfTestTools::MidoDump(Path("song.mid"));
    ASSERT_EQ(dump["type"].toInt(), 1);
    EXPECT_EQ(dump["division"].toInt(), 480);
    const QJsonArray tracks = dump["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 2);

    auto summary = [](const QJsonArray& events) {
        QStringList out;
        for (const auto& v : events) {
            const QJsonObject e = v.toObject();
            QString line = QString::number(e["tick"].toInt()) + ' ' + e["type"].toString();
            for (const char* key : {"text", "tempo", "numerator", "denominator", "clocks", "n32", "channel",
                                    "note", "velocity", "pitch", "control", "value"}) {
                if (e.contains(key)) line += ' ' + e[key].toVariant().toString();
            }
            out << line;
        }
        return out;
    };
    // The tempo change lands where the voice track starts the second note: 1922 \ 4 + 958 \ 4 = 719.
    EXPECT_EQ(summary(tracks[0].toArray()),
              (QStringList{"0 track_name Control", "0 set_tempo 500000", "0 time_signature 4 4 24 8",
                           "0 marker Setup", "0 text Settings", QStringLiteral("0 text @rem project=テスト"),
                           "0 text @set tempo=120", "719 set_tempo 400000", "719 end_of_track"}));
    const QStringList voice = summary(tracks[1].toArray());
    ASSERT_GE(voice.size(), 2);
    EXPECT_EQ(voice[0], "0 track_name Voice A");
    EXPECT_EQ(voice[1],
              QStringLiteral("0 text このファイル形式は予告無く変更・廃止される可能性があります。\n"
                             "対応プログラムを作成する場合はそのリスクを覚悟の上作成してください。"));
    // The note walk divides each length by 4 on its own: the second note starts at 480 + 239.
    EXPECT_EQ(
        voice.mid(2),
        (QStringList{"0 control_change 0 101 0", "0 control_change 0 100 0", "0 control_change 0 6 10",
                     "0 control_change 0 38 0", QStringLiteral("0 lyrics さ"), "0 note_on 0 60 100",
                     "480 note_off 0 60 0", "719 text 0002: tempo=150", "719 text 0002: pitch=0Q120 100 -50",
                     QStringLiteral("719 lyrics くら"), "719 note_on 0 64 80", "719 pitchwheel 0 0",
                     "724 pitchwheel 0 819", "729 pitchwheel 0 -410", "734 pitchwheel 0 0",
                     "1199 note_off 0 64 0", "1199 end_of_track"}));
}

}  // namespace
