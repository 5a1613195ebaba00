// VSQ files: the export's bytes and text, its reading by mido, the import of hand-made and exported
// files, and failed or malformed files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <optional>

#include "Codepage.h"
#include "GlobalSettings.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SMF.h"
#include "SmfTestTools.h"
#include "SongScript.h"
#include "TempoEvents.h"
#include "VSQ.h"

using SmfTestTools::Hex;
using SmfTestTools::HexText;
using SmfTestTools::VsqFile;

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// The arrays of a song being exported or read.
struct Song {
    QList<qint32> Lengs, Notes;
    QStringList Words, Datas;

    void Add(const QString& word, qint32 note, qint32 length, const QString& data = {}) {
        Words << word;
        Notes << note;
        Lengs << length;
        Datas << data;
    }
    // "word|note|length|options" per element.
    QStringList Elements() const {
        QStringList out;
        for (qsizetype i = 0; i < Words.size(); ++i) {
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(Words[i])
                       .arg(Notes.value(i))
                       .arg(Lengs.value(i))
                       .arg(NoteMan::SplitRecord(Datas.value(i))[5]);
        }
        return out;
    }
};

// The text events of a track body: each event's bytes after "FF 01 length".
QList<QByteArray> TextEvents(const QByteArray& body) {
    QList<QByteArray> out;
    for (qsizetype at = body.indexOf(Hex("FF 01")); at >= 0; at = body.indexOf(Hex("FF 01"), at + 1)) {
        const int length = quint8(body[at + 2]);
        out << body.mid(at + 3, length);
        at += 2 + length;
    }
    return out;
}

// The text of a voice track as its events carry it: "DM:nnnn:" dropped, joined, decoded.
QString JoinedText(const QList<QByteArray>& events) {
    QByteArray bytes;
    for (const QByteArray& e : events) bytes += e.mid(8);
    return Codepage::FromAnsi(bytes);
}

// The text of hand-made files: the event list, then "[ID#" sections given as key lines, and lyric
// handles h#0001... holding the given lyrics.
QString EventText(const QStringList& eventList, const QList<QStringList>& notes, const QStringList& lyrics) {
    QString text = "[Common]\nVersion=DSB301\n[EventList]\n" + eventList.join('\n') + "\n";
    text += "[ID#0000]\nType=Singer\nIconHandle=h#0000\n";
    for (qsizetype k = 0; k < notes.size(); ++k) {
        text += QStringLiteral("[ID#%1]\n").arg(k + 1, 4, 10, QChar('0')) + notes[k].join('\n') + "\n";
    }
    text += "[h#0000]\nIconID=$07010000\n";
    for (qsizetype k = 0; k < lyrics.size(); ++k) {
        text += QStringLiteral("[h#%1]\nL0=\"%2\",\"a\",0.000000,64,0,0\n").arg(k + 1, 4, 10, QChar('0')).arg(lyrics[k]);
    }
    return text;
}

// The key lines of a sung note of the given file ticks.
QStringList Anote(qint64 length, qint64 note, int k, const QString& more = {}) {
    QStringList lines{"Type=Anote", QStringLiteral("Length=%1").arg(length), QStringLiteral("Note#=%1").arg(note),
                      "Dynamics=64", "PMBendDepth=8"};
    if (!more.isEmpty()) lines << more;
    lines << QStringLiteral("LyricHandle=h#%1").arg(k, 4, 10, QChar('0'));
    return lines;
}

// Where each note of a VSQ file starts, in seconds after the first event of its event list: its tick
// there, timed by the tempo events of the conductor as the file holds them.
QList<double> FileNoteStarts(const QByteArray& file) {
    const int division = (quint8(file[12]) << 8) | quint8(file[13]);
    const QList<QByteArray> tracks = SmfTestTools::TrackBodies(file);
    const QList<std::pair<qint64, qint64>> tempos = TempoEvents(tracks.value(0));
    const auto seconds = [&](qint64 at) {
        if (at < 0) return double(at) * double(tempos.value(0).second) / 1e6 / division;
        double sum = 0;
        for (qsizetype i = 0; i < tempos.size(); ++i) {
            const qint64 from = i == 0 ? 0 : tempos[i].first;
            const qint64 to = i + 1 < tempos.size() ? std::min(tempos[i + 1].first, at) : at;
            if (to > from) sum += double(to - from) * double(tempos[i].second) / 1e6 / division;
        }
        return sum;
    };
    QList<double> starts;
    std::optional<double> first;
    for (const QString& line : JoinedText(TextEvents(tracks.value(1))).split('\n')) {
        if (line == "[ID#0000]") break;  // the end of the event list
        if (!line.contains("=ID#")) continue;
        const double at = seconds(line.section('=', 0, 0).toLongLong());
        if (!first) first = at;
        if (!line.endsWith("=ID#0000")) starts << at - *first;
    }
    return starts;
}

class VsqTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        GlobalSettings::ResetToStart();
    }
    void TearDown() override { GlobalSettings::ResetToStart(); }

    QString Path(const QString& name = QStringLiteral("song.vsq")) const { return dir.filePath(name); }

    QByteArray Export(const Song& song, float tempo = 120) {
        VSQ::WriteVsqFile(tempo, song.Lengs, song.Words, song.Notes, song.Datas, Path());
        return SmfTestTools::ReadFile(Path());
    }
    QString Text(const Song& song) const { return VSQ::VsqText(song.Lengs, song.Words, song.Notes, song.Datas); }

    qint32 Import(const QByteArray& file, Song& song, float& tempo, qint16 track = 2) {
        SmfTestTools::MessageCapture capture;
        TestFiles::Write(Path("in.vsq"), file);
        const qint32 n = VSQ::ReadVsqSong(Path("in.vsq"), tempo, song.Lengs, song.Words, song.Notes, song.Datas,
                                          track);
        EXPECT_TRUE(capture.messages.isEmpty());
        return n;
    }

    // Reads the file and expects every note to start where the file has it, within a millisecond.
    Song ExpectTheFilesTimes(const QByteArray& file, const char* name) {
        Song song;
        float tempo = 120;
        const qint32 n = Import(file, song, tempo);
        const QList<double> want = FileNoteStarts(file);
        const QList<double> got = SmfTestTools::NoteStarts(song.Lengs, song.Words, song.Datas, n, tempo);
        EXPECT_EQ(got.size(), want.size()) << name;
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
            EXPECT_NEAR(got[i], want[i], 0.001) << name << ", note " << i;
        return song;
    }

    QTemporaryDir dir;
};

// ---- Export ----

TEST_F(VsqTest, OneNoteWritesTheLayout) {
    Song song;
    song.Add(U(u"あ"), 36, 1920);
    const QByteArray file = Export(song);
    EXPECT_TRUE(file.startsWith(Hex("4D 54 68 64 00 00 00 06 00 01 00 02 01 E0")));
    const QList<QByteArray> tracks = SmfTestTools::TrackBodies(file);
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(HexText(tracks[0]), HexText(SmfTestTools::Meta(3, "Master Track") +
                                          Hex("00 FF 51 03 07 A1 20 00 FF 58 04 04 02 18 08 00 FF 2F 00")));

    const QStringList lines = Text(song).split('\n');
    for (const char* line : {"0=ID#0000", "1920=ID#0001", "2400=EOS", "Length=480", "Note#=60", "Dynamics=100"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_TRUE(lines.contains(U(u"L0=\"あ\",\"a\",0.000000,64,0,0")));
    EXPECT_TRUE(Text(song).endsWith("\n"));

    const QByteArray& voice = tracks[1];
    ASSERT_TRUE(voice.startsWith(SmfTestTools::Meta(3, "Voice1")));
    const QByteArray first = voice.mid(SmfTestTools::Meta(3, "Voice1").size(), 4 + 8 + 119);
    EXPECT_EQ(HexText(first.left(4)), "00 FF 01 7F");
    EXPECT_EQ(first.mid(4, 8), "DM:0000:");
    EXPECT_TRUE(first.mid(12).startsWith("[Common]\n"));
    EXPECT_EQ(JoinedText(TextEvents(voice)), Text(song));
    // The nine controllers, each with its full status byte, then the end of the track.
    EXPECT_TRUE(voice.endsWith(Hex("00 B0 63 60 00 B0 62 00 00 B0 06 00 00 B0 26 00 00 B0 62 01 00 B0 06 00 "
                                   "00 B0 63 35 00 B0 62 02 00 B0 06 00 00 FF 2F 00")));

    VSQ::WriteVsqFile(120, {0}, {}, {0}, {QString()}, Path("empty.vsq"));
    EXPECT_FALSE(QFile::exists(Path("empty.vsq")));
}

TEST_F(VsqTest, TheTextIsCutIntoEventsOfAtMost127Bytes) {
    Song one;
    one.Add("x", 36, 480);
    const qsizetype base = Codepage::ToAnsi(Text(one)).size();
    // The smallest song's text is longer than two events; the cut is the same at every multiple of 119.
    for (const auto& [size, events, lastLength] : {std::tuple{595, 5, 127}, {596, 6, 9}, {1000, 9, 56}}) {
        Song song;
        song.Add(QString(qsizetype(size - base + 1), QChar(u'x')), 36, 480);
        ASSERT_EQ(Codepage::ToAnsi(Text(song)).size(), size);
        const QList<QByteArray> texts = TextEvents(SmfTestTools::TrackBodies(Export(song)).value(1));
        ASSERT_EQ(texts.size(), events) << size;
        for (qsizetype k = 0; k < texts.size(); ++k) {
            EXPECT_EQ(texts[k].left(8), "DM:" + QByteArray::number(k).rightJustified(4, '0') + ':');
            EXPECT_EQ(texts[k].size(), k + 1 < texts.size() ? 127 : lastLength) << size;
        }
    }
}

TEST_F(VsqTest, ValuesOfTheNotes) {
    Song song;
    for (const char* rest : {"R", "r", "", "  "}) song.Add(rest, 36, 480);
    song.Add(U(u"あ"), 36, 1921, "\t150");
    song.Add(U(u"ア"), 38, 480, "\t80");
    song.Add("a", 40, 480);
    song.Add(U(u"あ "), 41, 480);
    const QStringList lines = Text(song).split('\n');
    // Four rests of 120 file ticks move the first note to 1920 + 480.
    for (const char* line : {"2400=ID#0001", "2880=ID#0002", "3000=ID#0003", "3120=ID#0004", "3240=EOS",
                             "Length=480.25", "Dynamics=127", "Dynamics=80"})
        EXPECT_TRUE(lines.contains(line)) << line;
    EXPECT_FALSE(lines.contains("[ID#0005]"));
    EXPECT_TRUE(lines.contains(U(u"L0=\"ア\",\"a\",0.000000,64,0,0")));
    EXPECT_TRUE(lines.contains("L0=\"a\",\"a\",0.000000,64,0,0"));
    EXPECT_TRUE(lines.contains(U(u"L0=\"あ \",\"a\",0.000000,64,0,0")));

    const struct {
        const char16_t* lyric;
        const char16_t* symbol;
    } table[] = {{u"あ", u"a"},    {u"きゃ", u"k' a"}, {u"ふぃ", u"p\\' M"}, {u"ん", u"N"},
                 {u"吐2", u"br5"}, {u"ぁ", u"h\\ a"},  {u"き゜ぇ", u"N' e"}, {u"ア", u"a"},
                 {u"あ ", u"a"},   {u"", u"a"}};
    for (const auto& row : table) EXPECT_EQ(VSQ::KanaToPhonetic(U(row.lyric)), U(row.symbol)) << U(row.lyric).toStdString();
}

TEST_F(VsqTest, TempoChangesAreCutToTwoDecimalsAndPlacedByRealLengths) {
    Song song;
    for (int i = 0; i < 3; ++i) song.Add(U(u"あ"), 36, 1920);
    song.Add(U(u"い"), 36, 1920, "\t\t\t\t\ttempo=140.567");
    const QByteArray conductor = SmfTestTools::TrackBodies(Export(song)).value(0);
    // 1920 + 3 x 480 = 3360 (9A 20), 60,000,000 / 140.56 = 426863 (06 83 6F).
    EXPECT_TRUE(conductor.endsWith(Hex("9A 20 FF 51 03 06 83 6F 00 FF 2F 00"))) << HexText(conductor).toStdString();
    EXPECT_EQ(conductor.count(Hex("FF 51 03")), 2);
}

TEST_F(VsqTest, AFailedExportWritesNothingAndKeepsTheEarlierFile) {
    const struct {
        const char* name;
        float tempo;
        QString lyric;
        QString data;
        int error;
    } cases[] = {
        {"tempo option 0", 120, U(u"あ"), "\t\t\t\t\ttempo=0", ErrDivZero},
        {"project tempo 0", 0, U(u"あ"), {}, ErrDivZero},
        {"negative project tempo", -120, U(u"あ"), {}, ErrInvalidCall},
        {"line break in a lyric", 120, U(u"あ\nい"), {}, ErrInvalidCall},
        {"line break in an intensity", 120, U(u"あ"), "\t80\r", ErrInvalidCall},
    };
    for (const auto& c : cases) {
        TestFiles::Write(Path(), "earlier");
        Song song;
        song.Add(U(u"か"), 36, 480);
        song.Add(c.lyric, 36, 480, c.data);
        try {
            Export(song, c.tempo);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), c.error) << c.name;
            if (c.error == ErrInvalidCall && c.tempo > 0) {
                EXPECT_TRUE(e.Description().contains(QStringLiteral("1「"))) << e.Description().toStdString();
            }
        }
        EXPECT_EQ(SmfTestTools::ReadFile(Path()), "earlier") << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"song.vsq"}) << c.name;
    }
    Song song;
    song.Add(U(u"あ"), 36, 480);
    EXPECT_THROW(VSQ::WriteVsqFile(120, song.Lengs, song.Words, song.Notes, song.Datas, Path("no/such/x.vsq")),
                 RuntimeError);
}

// mido reads every export: the tracks, tempo, time signature and the text line for line.
TEST_F(VsqTest, MidoReadsTheExport) {
    SKIP_WITHOUT_PYTHON_MODULE("mido");
    Song song;
    song.Add(U(u"あ"), 36, 1920);
    song.Add("R", 36, 960);
    song.Add(U(u"きゃ"), 40, 1921, "\t\t\t\t\ttempo=98.5");
    for (int i = 0; i < 40; ++i) song.Add(U(u"らりるれろ").mid(i % 5, 1), 36 + i % 12, 480);
    Export(song);
    const QJsonObject dump = SmfTestTools::MidoDump(Path(), true);
    ASSERT_EQ(dump["type"].toInt(), 1);
    EXPECT_EQ(dump["division"].toInt(), 480);
    const QJsonArray tracks = dump["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 2);
    QStringList conductor;
    for (const auto& v : tracks[0].toArray()) {
        const QJsonObject e = v.toObject();
        conductor << QString::number(e["tick"].toInt()) + ' ' + e["type"].toString() + ' ' +
                         (e.contains("tempo") ? QString::number(e["tempo"].toInt()) : e["text"].toString()) +
                         (e.contains("clocks") ? QStringLiteral("%1/%2 %3 %4")
                                                     .arg(e["numerator"].toInt())
                                                     .arg(e["denominator"].toInt())
                                                     .arg(e["clocks"].toInt())
                                                     .arg(e["n32"].toInt())
                                               : QString());
    }
    // The tempo change comes after 1920 + 480 + 240 ticks.
    EXPECT_EQ(conductor, (QStringList{"0 track_name Master Track", "0 set_tempo 500000",
                                      "0 time_signature 4/4 24 8", "2640 set_tempo 609137", "2640 end_of_track "}));
    const QJsonArray voice = tracks[1].toArray();
    EXPECT_EQ(voice.first().toObject()["text"].toString(), "Voice1");
    EXPECT_EQ(voice.last().toObject()["type"].toString(), "end_of_track");
    QList<QByteArray> texts;
    int controllers = 0;
    for (const auto& v : voice) {
        const QJsonObject e = v.toObject();
        if (e["type"].toString() == "text") texts << e["text"].toString().toLatin1();
        if (e["type"].toString() == "control_change") ++controllers;
    }
    EXPECT_EQ(controllers, 9);
    EXPECT_GT(texts.size(), 10);
    EXPECT_EQ(JoinedText(texts).split('\n'), Text(song).split('\n'));
}

// ---- Import ----

TEST_F(VsqTest, AnExportedSongReadsBackAfterAPreMeasureRest) {
    Song song;
    song.Add(U(u"あ"), 36, 1920);
    song.Add(U(u"い"), 38, 960);
    Export(song);
    GlobalSettings::App().DefaultModulation = 5;
    Song read;
    float tempo = 100;
    qint16 track = 2;
    EXPECT_EQ(VSQ::ReadVsqSong(Path(), tempo, read.Lengs, read.Words, read.Notes, read.Datas, track), 3);
    EXPECT_EQ(tempo, 120.0f);
    EXPECT_EQ(read.Elements(), (QStringList{"R|36|7680|tempo=120.00", U(u"あ|36|1920|"), U(u"い|38|960|")}));
    EXPECT_EQ(read.Datas[1], "\t100\t5\t\t\t") << "the defaults of a new note";
}

TEST_F(VsqTest, GapsBetweenEventsBecomeRestsOrMoveTheNotes) {
    const auto read = [&](const QStringList& eventList, const QList<QStringList>& notes, qint16 track = 2,
                          int tracks = 2) {
        const QString text = EventText(eventList, notes, {U(u"か"), U(u"き"), U(u"く")});
        QByteArray file = VsqFile({"0 500000"}, text);
        if (tracks == 3) file = SmfTestTools::SmfFile(1, 480, SmfTestTools::TrackBodies(file) << SmfTestTools::Meta(3, "x") + Hex("00 FF 2F 00"));
        Song song;
        float tempo = 120;
        Import(file, song, tempo, track);
        return song.Elements();
    };
    const QStringList three{"0=ID#0000", "1920=ID#0001", "2410=ID#0002", "2899=ID#0003", "3379=EOS"};
    const QList<QStringList> notes{Anote(480, 60, 1), Anote(480, 62, 2), Anote(480, 64, 3)};
    // 10 file ticks after the first note: a rest of 40; 9 before the third: too short for a rest, the
    // note before takes them.
    EXPECT_EQ(read(three, notes), (QStringList{"R|36|7680|tempo=120.00", U(u"か|36|1920|"), "R|36|40|",
                                               U(u"き|38|1956|"), U(u"く|40|1920|")}));
    // The second event starts 100 file ticks before the first note's end: that note loses 400.
    EXPECT_EQ(read({"0=ID#0000", "1920=ID#0001", "2300=ID#0002", "2780=ID#0003", "3260=EOS"}, notes),
              (QStringList{"R|36|7680|tempo=120.00", U(u"か|36|1520|"), U(u"き|38|1920|"), U(u"く|40|1920|")}));
    // Track 1, and one past the count, read track 2.
    for (const auto& [track, tracks] : {std::pair<qint16, int>{1, 2}, {3, 2}, {5, 3}})
        EXPECT_EQ(read(three, notes, track, tracks).size(), 5) << track;
}

TEST_F(VsqTest, OnlyDmTextsCountAndFileOrderJoinsThem) {
    const QString text = EventText({"0=ID#0000", "1920=ID#0001", "2400=EOS"}, {Anote(480, 60, 1)}, {U(u"か")});
    const QByteArray bytes = Codepage::ToAnsi(text);
    ASSERT_LE(bytes.size(), 300);
    // Counters out of order, and text events without "DM:" in between.
    QByteArray events;
    const char* counters[] = {"DM:0002:", "DM:0000:", "DM:0001:"};
    for (int k = 0; k < 3; ++k) {
        const QByteArray event = counters[k] + bytes.mid(k * 100, 100);
        events += Hex("00 FF 01") + char(event.size()) + event;
        events += Hex("00 FF 01 05") + "hello";
    }
    Song song;
    float tempo = 120;
    EXPECT_EQ(Import(VsqFile({"0 500000"}, {}, 480, 119, events), song, tempo), 2);
    EXPECT_EQ(song.Elements(), (QStringList{"R|36|7680|tempo=120.00", U(u"か|36|1920|")}));
}

TEST_F(VsqTest, BendsBelongToTheElementTheyFallIn) {
    const QString bends = "[PitchBendBPList]\n1920=4096\n2160=-4096\n2400=8191\n";
    const auto read = [&](const QStringList& eventList, const QString& depth1, const QString& more = {}) {
        QList<QStringList> notes{Anote(480, 60, 1), Anote(480, 62, 2)};
        notes[0].replaceInStrings("PMBendDepth=8", depth1);
        const QString text = EventText(eventList, notes, {U(u"か"), U(u"き")}) + bends + more;
        Song song;
        float tempo = 120;
        Import(VsqFile({"0 500000"}, text), song, tempo);
        QStringList pitches;
        for (const QString& d : song.Datas) pitches << NoteMan::SplitRecord(d)[3];
        return pitches;
    };
    const QStringList contiguous{"0=ID#0000", "1920=ID#0001", "2400=ID#0002", "2880=EOS"};
    // Depth 8: 4096 is 400 cents. The point at 2400 is the second note's start: it belongs to it.
    const QString first = "400Q120.00" + QStringLiteral(" 400").repeated(47) + " -400 -400 -400";
    EXPECT_EQ(read(contiguous, "PMBendDepth=8"), (QStringList{"", first, ""}));
    EXPECT_EQ(read(contiguous, "PMBendDepth=0"), (QStringList{"", "", ""}));
    EXPECT_EQ(read(contiguous, "Dynamics=64"), (QStringList{"", "", ""}));
    // With a gap rest after the first note, the note keeps its points and the rest takes none.
    EXPECT_EQ(read({"0=ID#0000", "1920=ID#0001", "2600=ID#0002", "3080=EOS"}, "PMBendDepth=8"),
              (QStringList{"", first, "", ""}));
}

TEST_F(VsqTest, TheTempoMapGivesTempoOptionsWhereItChanges) {
    for (const bool restAfter : {false, true}) {
        const QString end = restAfter ? "4800=EOS" : "4320=EOS";
        const QString text = EventText({"0=ID#0000", "1920=ID#0001", "3840=ID#0002", end},
                                       {Anote(1920, 60, 1), Anote(480, 62, 2)}, {U(u"か"), U(u"き")});
        Song song;
        float tempo = 120;
        Import(VsqFile({"0 500000", "3840 400000"}, text), song, tempo);
        EXPECT_EQ(tempo, 120.0f);
        ASSERT_GE(song.Words.size(), 3);
        EXPECT_EQ(song.Elements().mid(0, 3), (QStringList{"R|36|7680|tempo=120.00", U(u"か|36|7680|"),
                                                          U(u"き|38|1920|tempo=150.00")}))
            << restAfter;
    }
}

// Every note starts at the file's time, wherever its tempo changes fall, and every tempo is one a song
// keeps.
TEST_F(VsqTest, NotesStartAtTheFilesTimes) {
    const QList<QStringList> notes{Anote(480, 60, 1), Anote(480, 62, 2)};
    const struct {
        const char* name;
        QStringList tempos;
        QStringList eventList;
        QList<double> starts;
        QStringList elements;  // when given
    } cases[] = {
        // 120, then 60 and 240 inside the rest from 2400 to 3840: a rest for each tempo.
        {"two changes inside one rest",
         {"0 500000", "2880 1000000", "3360 250000"},
         {"0=ID#0000", "1920=ID#0001", "3840=ID#0002", "4320=EOS"},
         {2.0, 4.25},
         {"R|36|7680|tempo=120.00", "a|36|1920|", "R|36|1920|", "R|36|1920|tempo=60.00",
          "R|36|1920|tempo=240.00", "b|38|1920|"}},
        {"a change inside a note",
         {"0 500000", "2160 1000000"},
         {"0=ID#0000", "1920=ID#0001", "2400=ID#0002", "2880=EOS"},
         {2.0, 2.75},
         {}},
        {"a tempo of 1000",
         {"0 60000"},
         {"0=ID#0000", "1920=ID#0001", "2400=ID#0002", "2880=EOS"},
         {0.24, 0.3},
         {}},
    };
    for (const auto& c : cases) {
        Song song;
        float tempo = 120;
        const qint32 n = Import(VsqFile(c.tempos, EventText(c.eventList, notes, {"a", "b"})), song, tempo);
        if (!c.elements.isEmpty()) {
            EXPECT_EQ(song.Elements(), c.elements) << c.name;
        }
        const QList<double> starts = SmfTestTools::NoteStarts(song.Lengs, song.Words, song.Datas, n, tempo);
        ASSERT_EQ(starts.size(), c.starts.size()) << c.name;
        for (qsizetype i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i], c.starts[i], 0.001) << c.name << " note " << i;
        for (const QString& data : song.Datas) {
            const double t = NoteMan::GetNoteOption(data, QStringLiteral("tempo")).toDouble();
            EXPECT_TRUE(t == 0 || (t >= 4 && t <= 600)) << c.name << " tempo " << t;
        }
    }
}

TEST_F(VsqTest, LyricsComeBackWholeAndANulLyricGivesThePhonetics) {
    Song song;
    // A lyric placed so that one of its two-byte characters is cut between two events.
    Song probe;
    probe.Add(U(u"あ"), 36, 480);
    const qsizetype before = Codepage::ToAnsi(Text(probe)).indexOf(Codepage::ToAnsi(U(u"L0=\"あ")));
    int pad = int((119 * 100 - (before + 5)) % 119);
    if (pad == 0) pad = 119;
    song.Add(QString(pad, 'x') + U(u"漢字かな"), 36, 480);
    const qsizetype at = Codepage::ToAnsi(Text(song)).indexOf(Codepage::ToAnsi(U(u"漢")));
    ASSERT_EQ((at + 1) % 119, 0) << "the first character straddles a cut";
    Export(song);
    Song read;
    float tempo = 120;
    qint16 track = 2;
    VSQ::ReadVsqSong(Path(), tempo, read.Lengs, read.Words, read.Notes, read.Datas, track);
    EXPECT_EQ(read.Words.value(1), song.Words[0]);

    QString text = EventText({"0=ID#0000", "1920=ID#0001", "2400=EOS"}, {Anote(480, 60, 1)}, {});
    text += QStringLiteral("[h#0001]\nL0=\"か") + QChar(0) + "\",\"k a\",0.000000,64,0,0\n";
    Import(VsqFile({"0 500000"}, text), read, tempo);
    EXPECT_EQ(read.Words.value(1), "ka");
}

TEST_F(VsqTest, MalformedFilesGiveAFormatErrorOrNothingAndNeverCrash) {
    constexpr qint32 kAny = -100, kFormat = -101, kError = -102;
    const QString good = EventText({"0=ID#0000", "1920=ID#0001", "2400=EOS"}, {Anote(480, 60, 1)}, {U(u"か")});
    const struct {
        const char* name;
        QByteArray file;
        qint32 result;  // -1, 0 or a count; kAny: any count; kFormat: the format error; kError: another
    } cases[] = {
        {"not an SMF", "RIFF....", -1},
        {"format 2", SmfTestTools::SmfFile(2, 480, {}), -1},
        {"no voice track", SmfTestTools::SmfFile(1, 480, {SmfTestTools::Meta(3, "M") + Hex("00 FF 2F 00")}),
         0},
        {"no tempo event", VsqFile({}, good), kFormat},
        {"division 0", VsqFile({"0 500000"}, good, 0), kFormat},
        {"a header on the last line", VsqFile({"0 500000"}, good + "[ID#0001]"), kAny},
        {"runaway sections",
         VsqFile({"0 500000"}, "[EventList]\n1=ID#0001\n[ID#0001]\nLength=99999\n[h#0001]\nL0=\"x"), kAny},
        {"bends with no elements", VsqFile({"0 500000"}, "[PitchBendBPList]\n5=1\n6=2"), 0},
        {"an event tick past any range",
         VsqFile({"0 500000"}, "[EventList]\n99999999999=ID#0001\n[ID#0001]\nLength=1\n"), kFormat},
        {"a next event past any range",
         VsqFile({"0 500000"}, "[EventList]\n0=ID#0001\n99999999999=EOS\n[ID#0001]\nLength=1\n"), kFormat},
    };
    for (const auto& c : cases) {
        Song song;
        float tempo = 120;
        try {
            const qint32 n = Import(c.file, song, tempo);
            if (c.result != kAny) {
                EXPECT_EQ(n, c.result) << c.name;
            }
            EXPECT_EQ(song.Words.size(), std::max(n, 0)) << c.name;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(c.result, e.Number() == ErrBadFileFormat ? kFormat : kError) << c.name << ": " << e.Number();
            EXPECT_TRUE(song.Words.isEmpty()) << c.name;
        }
    }
}

// Past 9,999 text events the counter has five digits ("DM:10000:"): 12,000 notes come back whole.
TEST_F(VsqTest, ASongOfTwelveThousandNotesRoundTrips) {
    const QStringList kana = U(u"あ,か,きゃ,ん,ふぃ,吸1").split(',');
    Song song;
    for (int i = 0; i < 12000; ++i)
        song.Add(kana[i % kana.size()] + QString::number(i), i % 84, 40 * (1 + i % 7));
    const QByteArray file = Export(song);
    ASSERT_TRUE(file.contains("DM:10000:")) << "too few text events to reach five digits";
    Song read;
    float tempo = 100;
    qint16 track = 2;
    SmfTestTools::MessageCapture capture;
    ASSERT_EQ(VSQ::ReadVsqSong(Path(), tempo, read.Lengs, read.Words, read.Notes, read.Datas, track), 12001);
    EXPECT_TRUE(capture.messages.isEmpty());
    EXPECT_EQ(read.Words.mid(1), song.Words);
    EXPECT_EQ(read.Notes.mid(1), song.Notes);
    EXPECT_EQ(read.Lengs.mid(1), song.Lengs);
}

// Note numbers and lengths the song script would refuse, and values whose arithmetic would overflow,
// are refused with the format message; the edges the song script takes are read.
TEST_F(VsqTest, OutOfRangeNotesAndLengthsGiveTheFormatMessage) {
    const struct {
        const char* name;
        QStringList eventList;
        QList<QStringList> notes;
        bool mode2;
        qint32 result;  // -1: the format message
    } cases[] = {
        {"a length of -2^29 with the next event a tick later",
         {"0=ID#0000", "1920=ID#0001", "1921=ID#0002", "2400=EOS"},
         {Anote(-536870912, 60, 1), Anote(480, 60, 2)},
         false,
         -1},
        {"adjacent notes near +-2^31 with Mode2",
         {"0=ID#0000", "1920=ID#0001", "2400=ID#0002", "2880=EOS"},
         {Anote(480, 2147483671, 1), Anote(480, -2147483624, 2)},
         true,
         -1},
        {"note 976", {"0=ID#0000", "1920=ID#0001", "2400=EOS"}, {Anote(480, 1000, 1)}, false, -1},
        {"note -31", {"0=ID#0000", "1920=ID#0001", "2400=EOS"}, {Anote(480, -7, 1)}, false, -1},
        {"a length past what the song script takes",
         {"0=ID#0000", "1920=ID#0001", "2400=EOS"},
         {Anote(3456000, 60, 1)},
         false,
         -1},
        {"the lowest and the highest note, the longest length",
         {"0=ID#0000", "1920=ID#0001", "2400=ID#0002", "3458399=EOS"},
         {Anote(480, 12, 1), Anote(3455999, 180, 2)},
         true,
         3},
    };
    for (const auto& c : cases) {
        GlobalSettings::App().Mode2 = c.mode2;
        const QString text = EventText(c.eventList, c.notes, {U(u"か"), U(u"き")});
        Song song;
        float tempo = 120;
        try {
            EXPECT_EQ(Import(VsqFile({"0 500000"}, text), song, tempo), c.result) << c.name;
            if (c.result == 3) {
                EXPECT_EQ(song.Notes.mid(1), (QList<qint32>{-12, 156})) << c.name;
                EXPECT_EQ(song.Lengs.mid(1), (QList<qint32>{1920, 13823996})) << c.name;
            }
        } catch (const RuntimeError& e) {
            EXPECT_EQ(c.result, -1) << c.name;
            EXPECT_EQ(e.Number(), ErrBadFileFormat) << c.name;
            EXPECT_EQ(e.Description(), QStringLiteral("ファイル形式が正しくありません。")) << c.name;
            EXPECT_TRUE(song.Words.isEmpty()) << c.name;
        }
    }
}

// Events far apart give rests longer than a song script keeps, and together more ticks than a song
// has: the file is refused with the format message and the arrays stay as they were.
TEST_F(VsqTest, FarApartEventsAreRefusedAndLeaveTheArrays) {
    const QStringList near{"0=ID#0000", "1920=ID#0001", "2400=ID#0002", "2880=ID#0003", "3360=EOS"};
    struct {
        const char* name;
        QStringList eventList;
    } cases[] = {
        {"two gaps of 5*10^8 ticks",
         {"0=ID#0000", "1920=ID#0001", "500000000=ID#0002", "1000000000=ID#0003", "1000000480=EOS"}},
        {"one gap of a song script's longest rest and a tick more",
         {"0=ID#0000", "1920=ID#0001", "3458400=ID#0002", "3458880=ID#0003", "3459360=EOS"}},
        {"events at -5*10^8 and 5*10^8 ticks",
         {"0=ID#0000", "-500000000=ID#0001", "500000000=ID#0002", "500000480=EOS"}},
        {"gaps that fit one by one but not together", {}},
    };
    QList<QStringList> notes{Anote(480, 60, 1), Anote(480, 62, 2), Anote(480, 64, 3)};
    for (auto& c : cases) {
        if (!c.eventList.isEmpty()) continue;
        // Five rests of 13.6 million ticks: each one a song script keeps, together longer than the
        // roll can show.
        c.eventList << "0=ID#0000";
        for (int k = 1; k <= 5; ++k)
            c.eventList << QStringLiteral("%1=ID#%2").arg(3400000LL * k).arg(k, 4, 10, QChar('0'));
        c.eventList << QStringLiteral("%1=EOS").arg(3400000LL * 6);
        while (notes.size() < 5) notes << Anote(480, 60, int(notes.size()) + 1);
    }
    for (const auto& c : cases) {
        Song song;
        song.Add("x", 1, 2, "y");
        float tempo = 90;
        try {
            Import(VsqFile({"0 500000"},
                           EventText(c.eventList, notes.mid(0, c.eventList.size() - 2), {"a", "b", "c"})),
                   song, tempo);
            ADD_FAILURE() << c.name << ": read";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrBadFileFormat) << c.name;
            EXPECT_EQ(e.Description(), QStringLiteral("ファイル形式が正しくありません。")) << c.name;
        }
        EXPECT_EQ(song.Elements(), QStringList{"x|1|2|"}) << c.name;
        EXPECT_EQ(tempo, 90.0f) << c.name;
    }
    Song song;
    float tempo = 90;
    EXPECT_EQ(Import(VsqFile({"0 500000"}, EventText(near, notes.mid(0, 3), {"a", "b", "c"})), song, tempo),
              4);
}

// A song whose rests and notes carry tempo options, rests one after another among them, is sung at
// the same times after export and import (after the pre-measure rest).
TEST_F(VsqTest, AnExportedSongIsSungAtTheSameTimes) {
    const SmfTestTools::TempoSong made = SmfTestTools::RandomTempoSong(300, 55202612);
    VSQ::WriteVsqFile(120, made.Lengs, made.Words, made.Notes, made.Datas, Path());
    Song read;
    float tempo = 120;
    const qint32 n = Import(SmfTestTools::ReadFile(Path()), read, tempo);
    ASSERT_GT(n, 1);
    ASSERT_EQ(read.Elements()[0], "R|36|7680|tempo=120.00") << "the pre-measure";
    SmfTestTools::ExpectSameTimes(
        SmfTestTools::NoteStarts(read.Lengs, read.Words, read.Datas, n, tempo, 1),
        SmfTestTools::NoteStarts(made.Lengs, made.Words, made.Datas, made.Words.size(), 120));
}

// Tempo changes land where the event list places their elements, also after lengths that are no
// multiple of 4: the change on the third note is that note's, not the fourth's.
TEST_F(VsqTest, ATempoChangeAfterUnevenLengthsStaysOnItsNote) {
    Song song;
    song.Add("a", 36, 1922);
    song.Add("b", 36, 1922);
    song.Add("c", 36, 1920, "\t\t\t\t\ttempo=150");
    song.Add("d", 36, 1920);
    Export(song);
    Song read;
    float tempo = 120;
    ASSERT_EQ(Import(SmfTestTools::ReadFile(Path()), read, tempo), 5);
    EXPECT_EQ(read.Elements().mid(1),
              (QStringList{"a|36|1920|", "b|36|1920|", "c|36|1920|tempo=150.00", "d|36|1920|"}));
}

// Seeded random songs: export then import keeps every sung note and every rest of 40 or more.
TEST_F(VsqTest, RandomSongsRoundTrip) {
    const QStringList kana = U(u"あ,い,う,か,きゃ,ふぃ,ん,吸1,を,ぴょ,が").split(',');
    QRandomGenerator random(20261214);
    for (int round = 0; round < 30; ++round) {
        Song song;
        QStringList expected;
        bool rest = false;
        const int count = random.bounded(1, 40);
        for (int i = 0; i < count; ++i) {
            const qint32 length = 4 * random.bounded(10, 1000);
            if (random.bounded(4) == 0 && !rest && i > 0) {
                song.Add("R", 36, length);
                rest = true;
                if (length >= 40) expected << QStringLiteral("R|%1").arg(length);
                continue;
            }
            rest = false;
            const QString lyric = kana[random.bounded(int(kana.size()))];
            const qint32 note = random.bounded(0, 84);
            const QString data = random.bounded(5) == 0 ? QStringLiteral("\t\t\t\t\ttempo=%1").arg(random.bounded(60, 200))
                                                        : QString();
            song.Add(lyric, note, length, data);
            expected << QStringLiteral("%1|%2|%3").arg(lyric).arg(note).arg(length);
        }
        Export(song);
        Song read;
        float tempo = 120;
        qint16 track = 2;
        const qint32 n = VSQ::ReadVsqSong(Path(), tempo, read.Lengs, read.Words, read.Notes, read.Datas, track);
        ASSERT_GE(n, 1);
        QStringList got;
        for (qint32 i = 1; i < n; ++i) {  // element 0 is the pre-measure rest
            got << (NoteMan::IsRest(read.Words[i]) ? QStringLiteral("R|%1").arg(read.Lengs[i])
                                                   : QStringLiteral("%1|%2|%3")
                                                         .arg(read.Words[i])
                                                         .arg(read.Notes[i])
                                                         .arg(read.Lengs[i]));
        }
        EXPECT_EQ(got, expected) << round;
    }
}

// Songs with rests too short to come back as rests, and tempos of two decimals on notes and on rests:
// each tempo is written as it stands, and every note comes back at the file's time with the tempo
// as it was written.
TEST_F(VsqTest, ShortRestsAndTwoDecimalTemposComeBackAtTheFilesTimes) {
    struct Element {
        const char* word;
        qint32 length;
        const char* tempo;
    };
    const struct {
        const char* name;
        float tempo;
        QList<Element> song;
        QList<qint64> hundredths;  // the conductor's tempos in hundredths of a beat per minute
        QStringList options;       // the tempo options read back
    } cases[] = {
        {"rests of 4 ticks",
         120,
         {{"a", 480, ""},
          {"R", 4, ""},
          {"b", 480, ""},
          {"R", 4, ""},
          {"c", 480, ""},
          {"R", 4, ""},
          {"d", 480, ""}},
         {12000},
         {"120.00"}},
        {"rests of 36 ticks",
         120,
         {{"a", 480, ""}, {"R", 36, ""}, {"b", 480, ""}, {"R", 36, ""}, {"c", 480, ""}},
         {12000},
         {"120.00"}},
        {"8.62 on a note of a song at 32.30",
         32.30f,
         {{"a", 480, ""}, {"R", 16, ""}, {"b", 480, "8.62"}, {"R", 36, ""}, {"c", 480, ""}},
         {3230, 862},
         {"32.30", "8.62"}},
        {"32.30 on a rest of 16 ticks",
         120,
         {{"a", 480, ""}, {"R", 16, "32.30"}, {"b", 480, ""}, {"R", 4, ""}, {"c", 480, ""}},
         {12000, 3230},
         {"120.00", "32.30"}},
        {"4.10 on a rest of 36 ticks, 8.62 on a note",
         32.30f,
         {{"a", 480, ""}, {"R", 36, "4.10"}, {"b", 480, ""}, {"R", 16, ""}, {"c", 480, "8.62"}},
         {3230, 410, 862},
         {"32.30", "4.10", "8.62"}},
        {"a song at 4.80, written as 12,500,000 microseconds",
         4.80f,
         {{"a", 480, ""}, {"R", 16, ""}, {"b", 480, ""}},
         {480},
         {"4.80"}},
        {"4.10 on a note of a song at 8.62",
         8.62f,
         {{"a", 480, ""}, {"R", 4, ""}, {"b", 480, "4.10"}, {"R", 36, ""}, {"c", 480, ""}},
         {862, 410},
         {"8.62", "4.10"}},
    };
    for (const auto& c : cases) {
        Song song;
        for (const Element& e : c.song)
            song.Add(e.word, 36, e.length,
                     *e.tempo ? QStringLiteral("\t\t\t\t\ttempo=") + e.tempo : QString());
        const QByteArray file = Export(song, c.tempo);
        const QByteArray conductor = SmfTestTools::TrackBodies(file).value(0);
        QList<qint64> want;
        for (const qint64 h : c.hundredths) want << 6000000000LL / h;
        EXPECT_EQ(TempoMicros(conductor), want) << c.name;

        const Song read = ExpectTheFilesTimes(file, c.name);
        QStringList options;
        for (const QString& data : read.Datas) {
            const QString t = NoteMan::GetNoteOption(data, QStringLiteral("tempo"));
            if (!t.isEmpty()) options << t;
        }
        EXPECT_EQ(options, c.options) << c.name;
    }
}

// Files whose notes lie a few ticks apart, at other tempos and divisions: every note starts at the
// file's time, also where the tempo changes inside a gap and where no length of a song ends a note
// exactly where the file does.
TEST_F(VsqTest, NotesAFewTicksApartStartAtTheFilesTimes) {
    const struct {
        const char* name;
        int division;
        int length;     // of each note, in file ticks
        int gap;        // after each note
        int count;      // notes, the first one measure in
        int gapMicros;  // the tempo of every gap, back to 120 at the next note; 0: none
        QStringList tempos;
    } cases[] = {
        {"41 notes 4 ticks apart", 480, 480, 4, 41, 0, {}},
        {"a tempo of 60 from the middle of a gap of 9 ticks", 480, 480, 9, 2, 0, {"2404 1000000"}},
        {"gaps of 15 ticks at division 960", 960, 960, 15, 5, 0, {}},
        {"a tempo of 100 in each of 8 gaps of 3 ticks", 480, 480, 3, 9, 600000, {}},
    };
    for (const auto& c : cases) {
        QStringList eventList{"0=ID#0000"}, tempos{"0 500000"}, lyrics;
        QList<QStringList> notes;
        qint64 tick = 4 * c.division;
        for (int k = 1; k <= c.count; ++k) {
            eventList << QStringLiteral("%1=ID#%2").arg(tick).arg(k, 4, 10, QChar('0'));
            notes << Anote(c.length, 60, k);
            lyrics << "a";
            if (c.gapMicros != 0 && k > 1) tempos << QStringLiteral("%1 500000").arg(tick);
            tick += c.length;
            if (c.gapMicros != 0 && k < c.count) tempos << QStringLiteral("%1 %2").arg(tick).arg(c.gapMicros);
            tick += c.gap;
        }
        eventList << QStringLiteral("%1=EOS").arg(tick);
        tempos << c.tempos;
        ExpectTheFilesTimes(VsqFile(tempos, EventText(eventList, notes, lyrics), c.division), c.name);
    }
}

// Files whose events begin a measure or more in, or before the file's start, none at tick 0: every note
// starts where the file has it after the first event, within the two ticks a song's element may end off the
// file's time, at the tempo the element before it is sung at; no element's rounding, and no tempo the song
// keeps only to two decimals, adds up over the song.
TEST_F(VsqTest, EveryNoteStartsAtTheFilesTimeAfterTheFirstEvent) {
    const struct {
        const char* name;
        QStringList tempos;
        qint64 singer;  // the singer's tick; -1: the list begins with the first note
        qint64 first;   // the first note's tick
        int count;
        int length;  // of each note, in file ticks
        int gap;     // after each note
    } cases[] = {
        {"120, then 60 inside the first note, two measures in",
         {"0 500000", "4080 1000000"},
         -1,
         3840,
         3,
         480,
         0},
        {"120, then 60 inside a gap of 9 ticks, a measure in",
         {"0 500000", "2404 1000000"},
         -1,
         1920,
         3,
         480,
         9},
        {"a rest of 4 ticks at 5 before notes of a measure at 120",
         {"0 12000000", "1921 500000"},
         1920,
         1930,
         4,
         1920,
         0},
        {"100 quarter notes at 1,999,667 microseconds (30.005)", {"0 1999667"}, -1, 1920, 100, 480, 0},
        {"two notes before the start, 60 inside the third", {"0 500000", "240 1000000"}, -1, -960, 3, 480, 0},
    };
    for (const auto& c : cases) {
        QStringList eventList, lyrics;
        QList<QStringList> notes;
        if (c.singer >= 0) eventList << QStringLiteral("%1=ID#0000").arg(c.singer);
        qint64 tick = c.first;
        for (int k = 1; k <= c.count; ++k) {
            eventList << QStringLiteral("%1=ID#%2").arg(tick).arg(k, 4, 10, QChar('0'));
            notes << Anote(c.length, 60, k);
            lyrics << "a";
            tick += c.length + c.gap;
        }
        eventList << QStringLiteral("%1=EOS").arg(tick - c.gap);
        const QByteArray file = VsqFile(c.tempos, EventText(eventList, notes, lyrics));
        Song song;
        float tempo = 120;
        const qint32 n = Import(file, song, tempo);
        const QList<double> want = FileNoteStarts(file);
        ASSERT_EQ(want.size(), c.count) << c.name;
        // The song's note starts, and how far each may lie off: two ticks of the element before it.
        QList<double> got, slack;
        double seconds = 0, sungAt = tempo, before = 0;
        for (qint32 i = 0; i < n; ++i) {
            const QString option = NoteMan::GetNoteOption(song.Datas[i], QStringLiteral("tempo"));
            if (!option.isEmpty()) sungAt = option.toDouble();
            if (!NoteMan::IsRest(song.Words[i])) {
                got << seconds;
                slack << before + 1e-9;
            }
            seconds += song.Lengs[i] / (32.0 * sungAt);
            before = 2 / (32.0 * sungAt);
        }
        ASSERT_EQ(got.size(), want.size()) << c.name;
        qsizetype worst = 0;
        for (qsizetype i = 0; i < got.size(); ++i) {
            if (std::abs(got[i] - want[i]) - slack[i] > std::abs(got[worst] - want[worst]) - slack[worst])
                worst = i;
        }
        EXPECT_NEAR(got[worst], want[worst], slack[worst]) << c.name << ", note " << worst << " (the worst)";
    }
}

// A note shorter than a song script keeps comes in at 4 ticks and the note after it makes that up, a
// part of a rest that ends within two ticks of the song's time makes no element, and neither does an
// event other than a note that the song has already sung past; every element is a whole multiple of 4
// ticks, the last note still starts at the file's time, and every note at the same time once the song is
// saved as a song script and opened again.
TEST_F(VsqTest, ShortNotesComeInAtFourTicksAndTheNextMakesThemUp) {
    const struct {
        const char* name;
        QStringList tempos;
        QStringList eventList;
        QList<QStringList> notes;
        qint32 count;
        QList<qint32> fourTicks;  // the notes that come in at 4 ticks
    } cases[] = {
        {"notes of 1 and 3 ticks, each before a quarter, and a rest of 42: its first tick at 120, then 150",
         {"0 500000", "11525 400000"},
         {"0=ID#0000", "7680=ID#0001", "7681=ID#0002", "9601=ID#0003", "9604=ID#0004", "11566=ID#0005",
          "13486=EOS"},
         {Anote(1, 60, 1), Anote(1920, 60, 2), Anote(3, 60, 3), Anote(1920, 60, 4), Anote(1920, 60, 5)},
         7,
         {1, 3}},
        {"a singer 2 ticks after a note of 1 tick, a tick before the next note",
         {"0 500000"},
         {"0=ID#0000", "7680=ID#0001", "7682=ID#0002", "7683=ID#0003", "9603=EOS"},
         {Anote(1, 60, 1), {"Type=Singer"}, Anote(1920, 60, 3)},
         3,
         {1}},
    };
    for (const auto& c : cases) {
        // At 1920 ticks a quarter.
        const QByteArray file =
            VsqFile(c.tempos, EventText(c.eventList, c.notes, {"a", "b", "c", "d", "e"}), 1920);
        Song song;
        float tempo = 120;
        const qint32 n = Import(file, song, tempo);
        EXPECT_EQ(n, c.count) << c.name << ": " << song.Elements().join(' ').toStdString();
        for (qint32 i = 0; i < n; ++i) {
            EXPECT_EQ(song.Lengs[i] % 4, 0) << c.name << ": " << song.Elements()[i].toStdString();
            EXPECT_GE(song.Lengs[i], 4) << c.name << ": " << song.Elements()[i].toStdString();
        }
        for (const qint32 i : c.fourTicks) EXPECT_EQ(song.Lengs.value(i), 4) << c.name << ": element " << i;
        const QList<SmfTestTools::SungStart> starts =
            SmfTestTools::SungStarts(song.Lengs, song.Words, song.Datas, n, tempo);
        EXPECT_NEAR(starts.last().seconds, FileNoteStarts(file).last(), starts.last().within)
            << c.name << ": the last note";

        NoteMan::WriteSongScript(Path("song.vos"), "", "", "", "", "", "", "", tempo, false, song.Lengs,
                                 song.Words, song.Notes, song.Datas);
        Song reopened;
        float reopenedTempo = 0;
        QString name, voice, out, cache, tool1, tool2, flags;
        bool mode2 = false;
        qint32 first = 0;
        const qint32 count = NoteMan::ReadSongScript(Path("song.vos"), name, voice, out, cache, tool1, tool2,
                                                     flags, reopenedTempo, mode2, first, reopened.Lengs,
                                                     reopened.Words, reopened.Notes, reopened.Datas);
        EXPECT_EQ(
            SmfTestTools::NoteStarts(reopened.Lengs, reopened.Words, reopened.Datas, count, reopenedTempo),
            SmfTestTools::NoteStarts(song.Lengs, song.Words, song.Datas, n, tempo))
            << c.name << ": reopened";
    }
}

}  // namespace
