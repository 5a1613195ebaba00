// The song script reader: byte-identical round trip, repairs and ranges, file structure, damaged files.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>

#include "Codepage.h"
#include "FakeWindowHost.h"
#include "Fs.h"
#include "NoteMan.h"
#include "RuntimeError.h"
#include "SongModel.h"
#include "SongScript.h"

namespace {

// Separator between note options in a record's sixth field; the tests use it to build expected
// option lists, such as "tempo=130.00" + S + "stp=20.5".
const QString S = NoteMan::kItemSeparator;

// Failure messages show texts, not UTF-16 units.
std::string U(const QString& text) { return text.toStdString(); }

// Everything ReadSongScript fills, with the values a caller would come in with.
struct Loaded {
    // ProjectName starts as "keep" so a case can tell whether the reader replaced it: the settings
    // cases without a ProjectName line still expect "keep".
    QString ProjectName = QStringLiteral("keep"), VoiceDir, OutFile, CacheDir, Tool1, Tool2, Flags;
    float Tempo = 0;
    // Starts true so the tests can see the reader turn it false. The settings cases show only an
    // exact "Mode2=True" line leaves it true.
    bool mode2 = true;
    // Index where read notes are stored. After Read it holds the returned value: 2 before reading
    // six notes gives 8.
    qint32 start = 0;
    // Lengs and Notes start with one zero and Datas with one empty string, while Words starts
    // empty. After a read, Words has exactly as many entries as notes, but the others may be
    // longer: an empty song still leaves Lengs as {0}.
    QList<qint32> Lengs{0}, Notes{0};
    QStringList Words, Datas{QString()};

    // Returns the index just past the last note read, counted from the incoming start, not only
    // the number of notes in the file.
    qint32 Read(const QString& path) {
        return NoteMan::ReadSongScript(path, ProjectName, VoiceDir, OutFile, CacheDir, Tool1, Tool2, Flags,
                                       Tempo, mode2, start, Lengs, Words, Notes, Datas);
    }
    void Write(const QString& path) const {
        NoteMan::WriteSongScript(path, ProjectName, VoiceDir, OutFile, CacheDir, Tool1, Tool2, Flags, Tempo,
                                 mode2, Lengs, Words, Notes, Datas);
    }
};

class SongScriptReaderTest : public ::testing::Test {
protected:
    // Every file a test makes lives in the fixture's temporary directory. The default name is
    // "song.vos".
    QString Path(const QString& name = QStringLiteral("song.vos")) const { return dir.path() + u'/' + name; }
    // A file of the given lines in the ANSI code page, each ended by CR LF.
    QString FileOf(const QString& text) const {
        // Always writes to the default path, so each call replaces the file left by the previous
        // case.
        Fs::WriteAll(Path(), Codepage::ToAnsi(text));
        return Path();
    }
    QTemporaryDir dir;
};

// A TAB inside a value read from a file becomes a blank, so the numbers it separated stay apart
// when the song is saved again.
TEST_F(SongScriptReaderTest, ATabInsideAValueIsSavedAsABlank) {
    Loaded song;
    // One note section followed by a track end gives a count of 1.
    EXPECT_EQ(song.Read(FileOf(QStringLiteral("[#SETTING]\r\n[#0000]\r\nLength=480\r\nLyric=あ\r\n"
                                              "Flags=65\t180\r\nVBR=65\t180,35\r\n[#TRACKEND]\r\n"))),
              1);
    song.Write(Path(QStringLiteral("saved.vos")));
    const QString saved = Codepage::FromAnsi(Fs::ReadAll(Path(QStringLiteral("saved.vos"))));
    // The TAB in the Flags value became a blank when read, so the two numbers stay separate words
    // in the saved line.
    EXPECT_TRUE(saved.contains(QStringLiteral("\r\nFlags=65 180\r\n"))) << saved.toStdString();
    // VBR's TAB also became a blank. The option is then written with commas between its items, as
    // the "Envelope" and "VBR" cases show happens to option blanks.
    EXPECT_TRUE(saved.contains(QStringLiteral("\r\nVBR=65,180,35\r\n"))) << saved.toStdString();
}

TEST_F(SongScriptReaderTest, RichFixtureRoundTripsByteForByte) {
    // VOKO_FIXTURES is a string-literal macro pasted in front of the relative path.
    const QString fixture = QStringLiteral(VOKO_FIXTURES "/songscript/rich.vos");
    Loaded song;
    // The fixture holds six notes. Reading from start 0 returns 6 and leaves start at 6.
    EXPECT_EQ(song.Read(fixture), 6);
    EXPECT_EQ(song.start, 6);
    song.Write(Path());
    // Reader and writer agree exactly: saving what was read reproduces the fixture's bytes.
    EXPECT_EQ(Fs::ReadAll(Path()), Fs::ReadAll(fixture));

    // A few values as the song holds them in memory.
    EXPECT_EQ(song.ProjectName, QStringLiteral("春の歌=試作"));
    EXPECT_FLOAT_EQ(song.Tempo, 123.45f);
    EXPECT_TRUE(song.mode2);
    EXPECT_EQ(song.Flags, QStringLiteral("g-5B40"));
    // Lengths are kept in ticks, four per file unit. A file Length of 480 becomes 1920, and 13824
    // is 3456 times 4.
    EXPECT_EQ(song.Lengs, (QList<qint32>{1920, 1920, 960, 7680, 4, 13824}));
    // Notes are kept 24 below the file's NoteNum: NoteNum 60 becomes 36, and the limits 12 and 180
    // become -12 and 156.
    EXPECT_EQ(song.Notes, (QList<qint32>{36, 36, 38, 43, -12, 156}));
    EXPECT_EQ(song.Words[2], QStringLiteral("きゃ"));
    // A record always has six TAB-separated fields. An empty pre-utterance and overlap are held as
    // ":".
    EXPECT_EQ(song.Datas[0], QStringLiteral(":\t\t\t\t\t"));
    // The fields are pre-utterance:overlap, intensity, modulation, pitches, flags, and options
    // joined by S. File keys such as Tempo and StartPoint arrive renamed as tempo and stp.
    EXPECT_EQ(song.Datas[1], QStringLiteral("40:15\t100\t0\t0Q 5 -3 12 0\tB50g-3\ttempo=130.00") + S +
                                 QStringLiteral("stp=20.5") + S + QStringLiteral("env=0 5 35 0 100 100 0"));
    // GetNoteOption reads one key from the options field. Items written with commas in the file
    // are held with blanks.
    EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[2], QStringLiteral("VBR")),
              QStringLiteral("65 180 35 20 20 0 0 100"));
    EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[3], QStringLiteral("$environ")), QStringLiteral("1"));
    EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[3], QStringLiteral("$memo")),
              QStringLiteral("tempo env stp"));
    EXPECT_EQ(NoteMan::GetNoteOption(song.Datas[3], QStringLiteral("tempo")), QStringLiteral("95.5"));
}

// Linux paths (and lyrics) may hold characters CP932 has not, or maps one way only ("¥" comes back as
// "\\", a separator): such a song is written as UTF-8 after a byte order mark and reads back unchanged,
// in whichever value the character stands.
TEST_F(SongScriptReaderTest, ValuesCp932CannotHoldMakeAUtf8FileThatReadsBackUnchanged) {
    // One setter per text-bearing place in a song, so each troublesome value is tried in every
    // place a character can stand.
    const struct {
        const char* name;
        std::function<void(Loaded&, const QString&)> set;
    } fields[] = {
        {"ProjectName", [](Loaded& l, const QString& v) { l.ProjectName = v; }},
        {"VoiceDir", [](Loaded& l, const QString& v) { l.VoiceDir = "/home/" + v + "/voice"; }},
        {"OutFile", [](Loaded& l, const QString& v) { l.OutFile = v + ".wav"; }},
        {"CacheDir", [](Loaded& l, const QString& v) { l.CacheDir = v + ".cache"; }},
        {"Tool1", [](Loaded& l, const QString& v) { l.Tool1 = "/opt/" + v + "/splicer"; }},
        {"Tool2", [](Loaded& l, const QString& v) { l.Tool2 = "/opt/" + v + "/resampler"; }},
        {"Flags", [](Loaded& l, const QString& v) { l.Flags = "g-5" + v; }},
        {"lyric", [](Loaded& l, const QString& v) { l.Words[0] = v; }},
        {"note flags", [](Loaded& l, const QString& v) { l.Datas[0] = "10:5\t\t\t\tB50" + v + "\t"; }},
        {"note option", [](Loaded& l, const QString& v) { l.Datas[0] = ":\t\t\t\t\t$memo=" + v + " x"; }},
    };
    for (const QString& value : {QStringLiteral("é"), QStringLiteral("한"), QStringLiteral("😀"),
                                 QStringLiteral("¥"), QStringLiteral("〜")}) {
        for (const auto& field : fields) {
            // The song is rebuilt for each value and field so that only the one field under test
            // holds the character.
            Loaded song;
            song.Tempo = 120;
            song.mode2 = false;
            song.Lengs = {480};
            song.Notes = {36};
            song.Words = {QStringLiteral("あ")};
            song.Datas = {QStringLiteral("10:5\t\t\t\t\t")};
            field.set(song, value);
            song.Write(Path());
            const QByteArray bytes = Fs::ReadAll(Path());
            // EF BB BF is the UTF-8 byte order mark.
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << field.name << " " << U(value);
            EXPECT_TRUE(bytes.contains(value.toUtf8())) << field.name << " " << U(value);

            Loaded back;
            // Cleared so the comparison below passes only if the reader actually set the name from
            // the file, rather than keeping the default "keep".
            back.ProjectName.clear();
            EXPECT_EQ(back.Read(Path()), 1) << field.name;
            EXPECT_EQ((QStringList{back.ProjectName, back.VoiceDir, back.OutFile, back.CacheDir, back.Tool1,
                                   back.Tool2, back.Flags, back.Words[0], back.Datas[0]}),
                      (QStringList{song.ProjectName, song.VoiceDir, song.OutFile, song.CacheDir, song.Tool1,
                                   song.Tool2, song.Flags, song.Words[0], song.Datas[0]}))
                << field.name << " " << U(value);
            // A file that starts with the mark is still recognised as a song script.
            EXPECT_TRUE(NoteMan::IsSongScriptFile(Path())) << field.name;
            // Saved again as read, the file stays as it is.
            back.Write(Path(QStringLiteral("again.vos")));
            // Reading and writing again must reproduce the first file byte for byte, mark
            // included.
            EXPECT_EQ(Fs::ReadAll(Path(QStringLiteral("again.vos"))), bytes) << field.name << " " << U(value);
        }
    }
    // The mark decides: the same text without it is CP932 (the UTF-8 bytes of "é" are two CP932
    // characters), and a CP932 file that fits is never UTF-8.
    Fs::WriteAll(Path(), QByteArray("[#SETTING]\r\nVoiceDir=\xC3\xA9\r\n[#TRACKEND]\r\n"));
    Loaded plain;
    plain.Read(Path());
    // Without the mark, the same bytes are decoded through the ANSI code page.
    EXPECT_EQ(plain.VoiceDir, Codepage::FromAnsi("\xC3\xA9"));
}

// Each case merges its lines into the same note; untouched parts keep the note's values.
TEST(SongScriptParseTest, RepairsAndRanges) {
    // Base record: pre 10, overlap 20, intensity 50, modulation 60, pitches "1 2", flags "F", and
    // options "EQZ=1".
    const QString base = QStringLiteral("10:20\t50\t60\t1 2\tF\tEQZ=1");
    struct Case {
        QString lines;
        // These defaults equal what the loop passes in, so a case that names only its lines
        // expects that nothing changed.
        qint32 length = 1000;
        QString lyric = QStringLiteral("元");
        qint32 note = 30;
        QString record = QStringLiteral("10:20\t50\t60\t1 2\tF\tEQZ=1");
    };
    // Expected record equal to the base with one field replaced.
    const auto rec = [&](int field, const QString& value) {
        QStringList f = NoteMan::SplitRecord(base);
        f[field] = value;
        return NoteMan::JoinRecord(f);
    };
    // Expected record with the given options added after the base's "EQZ=1".
    const auto opts = [&](const QString& options) { return rec(5, QStringLiteral("EQZ=1") + S + options); };
    // Traced examples: "Length=7.3" gives 7.3 * 4 = 29.2, kept as 29 ticks. "Length=1.5" gives 6,
    // yet "Length=0.5" is refused, so the range is checked on the rounded file value.
    // "Piches=0,20000,30000,10" repairs left to right: 20000 becomes (0 + 30000) / 2 = 15000, then
    // 30000 becomes (15000 + 10) / 2 = 7505. Each repair uses the already repaired left item and
    // the raw right item. An out-of-range end item becomes 0. A leading "Q" is added unless a
    // "PBType=OldData" line came earlier. Intensity and modulation are clamped, while out-of-range
    // pre-utterance, tempo and start point leave the note as it was. "Flags=" empties the field,
    // but "Piches=" keeps it.
    const Case cases[] = {
        // Lengths: 480 per quarter in the file, rounded into ticks, 1..3455999 after rounding.
        {.lines = "Length=120", .length = 480},
        {.lines = "Length=7.3", .length = 29},
        {.lines = "Length= 12 ", .length = 48},
        {.lines = "Length=1.5", .length = 6},
        {.lines = "Length=0.5"},
        {.lines = "Length=0"},
        {.lines = "Length=-5"},
        {.lines = "Length=3455999", .length = 13823996},
        {.lines = "Length=3456000"},
        {.lines = "Length=12abc"},
        {.lines = "Length=&H10"},
        {.lines = "Length="},
        {.lines = "Length"},
        // Note numbers 12..180 before rounding.
        {.lines = "NoteNum=12", .note = -12},
        {.lines = "NoteNum=180", .note = 156},
        {.lines = "NoteNum=60.5", .note = 36},
        {.lines = "NoteNum=11"},
        {.lines = "NoteNum=180.5"},
        // Lyrics: empty keeps, long ones are cut, "=" belongs to the value.
        {.lines = "Lyric="},
        {.lines = "Lyric=a=b", .lyric = "a=b"},
        {.lines = "Lyric=" + QString(300, u'ら'), .lyric = QString(255, u'ら')},
        // Pre-utterance and overlap, rounded half to even.
        {.lines = "PreUtterance=40.5", .record = rec(0, "40:20")},
        {.lines = "PreUtterance=", .record = base},
        {.lines = "PreUtterance=60000", .record = base},
        {.lines = "VoiceOverlap=-59999", .record = rec(0, "10:-59999")},
        {.lines = "Intensity=250", .record = rec(1, "200")},
        {.lines = "Intensity=-3", .record = rec(1, "0")},
        {.lines = "Intensity=loud", .record = base},
        {.lines = "Moduration=-150", .record = rec(2, "-100")},
        {.lines = "Moduration=12.5", .record = rec(2, "12")},
        // "Piches": far items repaired from their neighbours; the type line counts only before it.
        {.lines = "Piches=0,20000,10", .record = rec(3, "0Q 5 10")},
        {.lines = "PBType=OldData\\nPiches=0,5,-3", .record = rec(3, "0 5 -3")},
        {.lines = "Piches=0,5,-3\\nPBType=OldData", .record = rec(3, "0Q 5 -3")},
        {.lines = "Piches=20000,5,-10801", .record = rec(3, "0Q 5 0")},
        {.lines = "Piches=0,20000,30000,10", .record = rec(3, "0Q 15000 7505 10")},
        {.lines = "Piches=", .record = base},
        {.lines = "Flags=", .record = rec(4, "")},
        {.lines = "Flags=" + QString(1100, u'B'), .record = rec(4, QString(1024, u'B'))},
        // Tempo forms and the other renamed options.
        {.lines = "Tempo=130.00", .record = opts("tempo=130.00")},
        {.lines = "Tempo= 140 ", .record = opts("tempo=140")},
        {.lines = "Tempo=600.4", .record = opts("tempo=600.4")},
        {.lines = "Tempo=3.5", .record = opts("tempo=3.5")},
        {.lines = "Tempo=2.5", .record = base},
        {.lines = "Tempo=600.5", .record = opts("tempo=600.5")},
        {.lines = "Tempo=600.6", .record = base},
        {.lines = "Tempo=fast", .record = base},
        {.lines = "StartPoint=-60000", .record = opts("stp=-60000")},
        {.lines = "StartPoint=60001", .record = base},
        {.lines = "Envelope=0,5,35,0,100,100,0", .record = opts("env=0 5 35 0 100 100 0")},
        {.lines = "Envelope=0,5,35,0,100,100", .record = base},
        {.lines = "Envelope=0,5,35,0,100,100,%", .record = base},
        // Carried options; keys the editor fills itself are not taken from a file.
        {.lines = "$x=a,b\\nVBR=1,2", .record = opts("$x=a b" + S + "VBR=1 2")},
        {.lines = "EQZ=7", .record = rec(5, "EQZ=7")},
        {.lines = "pitches=1\\nexpression=2\\nPBS=\\nenv=1,2,3,4,5,6,7", .record = base},
        // A backslash and n split a line; a TAB could not split the record.
        {.lines = "Lyric=か\\nNoteNum=62", .lyric = "か", .note = 38},
        {.lines = "Flags=B5\tX\r\nLyric=\tさ", .lyric = " さ", .record = rec(4, "B5 X")},
    };
    // Every case starts from the same values, so one case's changes cannot leak into the next.
    for (const Case& c : cases) {
        qint32 length = 1000, note = 30;
        QString lyric = QStringLiteral("元"), record = base;
        // The text begins after the "[#" of the section head, and each case's lines are ended with
        // CR LF.
        NoteMan::ParseNoteSection(QStringLiteral("0003]\r\n") + c.lines + QStringLiteral("\r\n"), length,
                                  lyric, note, record);
        EXPECT_EQ(length, c.length) << c.lines.toStdString();
        EXPECT_EQ(U(lyric), U(c.lyric)) << c.lines.toStdString();
        EXPECT_EQ(note, c.note) << c.lines.toStdString();
        EXPECT_EQ(U(record), U(c.record)) << c.lines.toStdString();
    }
}

TEST(SongScriptParseTest, FreshSlotGetsEmptyPreAndOverlap) {
    qint32 length = 0, note = 0;
    QString lyric, record;
    // This time the whole head is passed, starting from empty values.
    NoteMan::ParseNoteSection(QStringLiteral("[#0000]\r\nLyric=あ\r\n"), length, lyric, note, record);
    // An empty record is filled out to six fields, with ":" for the empty pre-utterance and
    // overlap.
    EXPECT_EQ(record, QStringLiteral(":\t\t\t\t\t"));
    EXPECT_EQ(lyric, QStringLiteral("あ"));
}

TEST_F(SongScriptReaderTest, SectionsAndSettings) {
    // Every case starts with Tempo=100, so a wrong section split would show up as a changed tempo.
    const QString head = QStringLiteral("[#SETTING]\r\nTempo=100\r\n");
    struct Case {
        const char* name;
        QString text;
        QStringList words;
        QList<qint32> lengs;
    };
    // A note without a Length line gets 60 ticks, and Length=240 gives 960. Only sections closed
    // by another head count, and reading stops at the first [#TRACKEND].
    const Case cases[] = {
        {"empty song", head + "[#TRACKEND]\r\n", {}, {0}},
        {"last section without an end is lost",
         head + "[#0000]\r\nLyric=a\r\n[#0001]\r\nLyric=b\r\nLength=240\r\n",
         {"a"},
         {60}},
        {"nothing after the end is read",
         head + "[#0000]\r\nLyric=a\r\nLength=240\r\n[#TRACKEND]\r\n[#0001]\r\nLyric=b\r\n[#TRACKEND]\r\n",
         {"a"},
         {960}},
        {"heads in file order, whatever their numbers",
         head + "[#0005]\r\nLyric=a\r\n[#0002]\r\nLyric=b\r\n[#NOTE]\r\nLyric=c\r\n[#TRACKEND]\r\n",
         {"a", "b", "c"},
         {60, 60, 60}},
        {"a settings section drops the note before it",
         head +
             "[#0000]\r\nLyric=a\r\n[#SETTING]\r\nProjectName=later\r\n[#0001]\r\nLyric=b\r\n[#TRACKEND]\r\n",
         {"b"},
         {60}},
        {"lone LF and CR line ends", head + "[#0000]\nLyric=a\rLength=1\n[#TRACKEND]", {"a"}, {4}},
    };
    for (const Case& c : cases) {
        Loaded song;
        const qint32 count = song.Read(FileOf(c.text));
        // Starting from index 0, the returned count equals the number of notes read.
        EXPECT_EQ(count, c.words.size()) << c.name;
        EXPECT_EQ(song.start, count) << c.name;
        EXPECT_EQ(song.Words, c.words) << c.name;
        EXPECT_EQ(song.Lengs, c.lengs) << c.name;
        EXPECT_FLOAT_EQ(song.Tempo, 100) << c.name;
    }
}

TEST_F(SongScriptReaderTest, SettingValues) {
    struct Case {
        QString lines;
        float tempo;
        bool mode2;
        QString projectName;
    };
    // Missing, zero and overflowing (1e39) tempos end as 120, while -20 is kept. Only the exact
    // text "True" sets Mode2. A blank line, or an unknown line with no "=", is passed over.
    const Case cases[] = {
        {"Tempo=140.5\r\nMode2=True", 140.5f, true, "keep"},
        {"Mode2=true\r\nProjectName=a=b", 120, false, "a=b"},
        {"Tempo=0\r\nProjectName=", 120, false, ""},
        {"Tempo=1e39\r\nTracks", 120, false, "keep"},
        {"Tempo=-20\r\n\r\nMode2=True ", -20, false, "keep"},
    };
    for (const Case& c : cases) {
        Loaded song;
        song.Read(FileOf("[#SETTING]\r\n" + c.lines + "\r\n[#TRACKEND]\r\n"));
        EXPECT_FLOAT_EQ(song.Tempo, c.tempo) << c.lines.toStdString();
        EXPECT_EQ(song.mode2, c.mode2) << c.lines.toStdString();
        EXPECT_EQ(song.ProjectName, c.projectName) << c.lines.toStdString();
    }
}

TEST_F(SongScriptReaderTest, ErrorsGoToTheCaller) {
    // The same Loaded object is reused, since each failing read is expected to throw.
    Loaded song;
    for (const char* line : {"VoiceDir", "Tempo", "Mode2"}) {
        try {
            // A known setting written without "=" must throw ErrSubscript, not be skipped.
            song.Read(FileOf(QStringLiteral("[#SETTING]\r\n") + line + "\r\n[#TRACKEND]\r\n"));
            ADD_FAILURE() << line;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), ErrSubscript) << line;
        }
    }
    try {
        // A missing file is reported through RuntimeError with ErrFileNotFound.
        song.Read(Path(QStringLiteral("missing.vos")));
        ADD_FAILURE();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrFileNotFound);
    }
}

TEST_F(SongScriptReaderTest, AppendsFromTheStartIndex) {
    Loaded song;
    song.Words = {QStringLiteral("x"), QStringLiteral("y")};
    song.Lengs = {1, 2};
    song.Notes = {3, 4};
    song.Datas = {QStringLiteral("d1"), QStringLiteral("d2")};
    song.start = 2;
    // Six notes read from start 2 give 8.
    EXPECT_EQ(song.Read(QStringLiteral(VOKO_FIXTURES "/songscript/rich.vos")), 8);
    EXPECT_EQ(song.start, 8);
    // The first fixture note, "R" with 1920 ticks, lands at index 2, and the notes before it are
    // untouched.
    EXPECT_EQ(song.Words.mid(0, 3), (QStringList{"x", "y", "R"}));
    EXPECT_EQ(song.Lengs.mid(0, 3), (QList<qint32>{1, 2, 1920}));
    EXPECT_EQ(song.Datas.size(), 8);
}

// Values holding line breaks are written on one line, so they cannot end the song or add keys.
TEST_F(SongScriptReaderTest, LineBreaksInValuesStayInTheirLine) {
    Loaded song;
    // CR LF inside values is dropped when written. A "[#0000]" head or a "[#TRACKEND]" end then
    // stays part of its line.
    song.ProjectName = QStringLiteral("a\r\n[#0000]");
    song.Words = {QStringLiteral("x\r\n[#TRACKEND]"), QStringLiteral("y")};
    song.Lengs = {480, 480};
    song.Notes = {36, 36};
    song.Datas = {QStringLiteral("\t\t\t\tB5\r\nNoteNum=99\t"), QString()};
    song.Write(Path());
    Loaded back;
    // Both notes come back: the track end inside the first lyric did not end the song.
    EXPECT_EQ(back.Read(Path()), 2);
    EXPECT_EQ(back.ProjectName, QStringLiteral("a[#0000]"));
    EXPECT_EQ(back.Words, (QStringList{"x[#TRACKEND]", "y"}));
    EXPECT_EQ(back.Notes, (QList<qint32>{36, 36}));
    // The line break inside the flags field was removed, so "NoteNum=99" stayed in the flags and
    // did not become a key.
    EXPECT_EQ(NoteMan::SplitRecord(back.Datas[0])[4], QStringLiteral("B5NoteNum=99"));
}

// Cut anywhere, or sprinkled with stray bytes, a file loads what it can; only a known setting line that
// lost its "=" is refused.
TEST_F(SongScriptReaderTest, DamagedFilesLoadWhatTheyCan) {
    const QByteArray good = Fs::ReadAll(QStringLiteral(VOKO_FIXTURES "/songscript/rich.vos"));
    QList<QByteArray> damaged;
    // Every prefix of the fixture, in steps of 5 bytes, imitates a file cut short.
    for (qsizetype cut = 0; cut < good.size(); cut += 5) damaged.append(good.left(cut));
    // A fixed seed makes the same damaged files on every run.
    QRandomGenerator random(4);
    for (int n = 0; n < 150; ++n) {
        QByteArray bytes = good;
        for (int k = 0; k < 8; ++k) {
            const char junk[] = {'\0', '\r', '\n', '=', '[', '#', ']', char(0x81), char(0xff), ','};
            // Eight junk bytes are inserted per copy, taken from line ends, section marks,
            // separators, NUL and bytes that can start a double-byte character.
            bytes.insert(random.bounded(int(bytes.size())), junk[random.bounded(int(sizeof junk))]);
        }
        damaged.append(bytes);
    }
    for (const QByteArray& bytes : damaged) {
        Fs::WriteAll(Path(), bytes);
        Loaded song;
        try {
            const qint32 count = song.Read(Path());
            // Rules that must hold for whatever is loaded. Lengs and Datas may be longer than the
            // count because they start with one entry.
            EXPECT_EQ(song.Words.size(), count);
            EXPECT_GE(song.Lengs.size(), count);
            EXPECT_GE(song.Datas.size(), count);
            for (qint32 i = 0; i < count; ++i) {
                EXPECT_GE(song.Lengs[i], 1);
                // Each record must already be in split form: splitting it and joining with TAB
                // gives it back unchanged.
                EXPECT_EQ(NoteMan::SplitRecord(song.Datas[i]).join(u'\t'), song.Datas[i]);
            }
        } catch (const RuntimeError& e) {
            // The only failure allowed is the one for a setting line that lost its "=".
            EXPECT_EQ(e.Number(), ErrSubscript);
        }
    }
}

// The recovery file written after each push, undo and redo reads back as the song in the window.
TEST(SongScriptRecoveryTest, RecoveryFileReadsBackAsTheSongAfterEveryStep) {
    QTemporaryDir work;
    FakeWindowHost host;
    // The mode comes from the host, and the read-back checks that it was written.
    host.mode2 = true;
    SongModel song(host);
    song.TempFolder = work.path();
    song.ProjectName = QStringLiteral("復旧");
    song.Tempo = 98.5f;
    for (const QString& lyric : {QStringLiteral("あ"), QStringLiteral("R"), QStringLiteral("きゃ")}) {
        qint32 i = song.NoteCount;
        // Inserting at NoteCount appends each note at the end.
        song.InsertToneOrRaise(i, 960, lyric, 40, false);
    }
    NoteMan::SetNoteOption(song.Datas[0], QStringLiteral("env"), QStringLiteral("0 5 35 0 100 100 0"));
    // The record is rewritten by hand but keeps the options field, where env was just stored.
    song.Datas[0] = QStringLiteral("40:15\t100\t0\t0Q 5 -3\tB50\t") + NoteMan::SplitRecord(song.Datas[0])[5];
    song.Datas[1] = QStringLiteral(":\t\t\t\t\t");
    song.Datas[2] = QStringLiteral("12:\t80\t20\t\tg-2\t$x=1 2");

    // A song script keeps an empty pre-utterance and overlap as ":".
    const auto stored = [](const QStringList& records) {
        QStringList out;
        for (const QString& r : records) {
            QStringList f = NoteMan::SplitRecord(r);
            if (f[0].isEmpty()) f[0] = QStringLiteral(":");
            out << NoteMan::JoinRecord(f);
        }
        return out;
    };
    const auto expectFileIsTheSong = [&](const char* step) {
        Loaded back;
        // Read should return the song's note count. Entries past NoteCount in the model's lists
        // are left out of every comparison.
        EXPECT_EQ(back.Read(song.RecoveryFilePath()), song.NoteCount) << step;
        EXPECT_EQ(back.ProjectName, song.ProjectName) << step;
        EXPECT_FLOAT_EQ(back.Tempo, song.Tempo) << step;
        EXPECT_TRUE(back.mode2) << step;
        EXPECT_EQ(back.Words, song.Words.mid(0, song.NoteCount)) << step;
        EXPECT_EQ(back.Lengs.mid(0, song.NoteCount), song.Lengs.mid(0, song.NoteCount)) << step;
        EXPECT_EQ(back.Notes.mid(0, song.NoteCount), song.Notes.mid(0, song.NoteCount)) << step;
        EXPECT_EQ(back.Datas.mid(0, song.NoteCount), stored(song.Datas.mid(0, song.NoteCount))) << step;
    };
    // Pushing a history entry writes the recovery file, which is then checked.
    song.PushHistory(QStringLiteral("DEL\t0\t2"), QString(), QStringLiteral("挿入"));
    expectFileIsTheSong("push");

    // With the selection at 1, the insert below adds a fourth note.
    song.SelStart = song.SelEnd = 1;
    QString word = QStringLiteral("く");
    song.InsertTonePub(word, 45, 480, false);
    ASSERT_EQ(song.NoteCount, 4);
    expectFileIsTheSong("insert");
    // Undo and redo each rewrite the file, so it must follow the note count from 4 to 3 and back
    // to 4.
    song.Undo();
    ASSERT_EQ(song.NoteCount, 3);
    expectFileIsTheSong("undo");
    song.Redo();
    ASSERT_EQ(song.NoteCount, 4);
    expectFileIsTheSong("redo");
}

}  // namespace

namespace {

// The recovery file written on every step keeps what CP932 cannot hold, so a recovered project
// renders from the same folders.
TEST(SongScriptRecoveryTest, RecoveryFileKeepsValuesCp932CannotHold) {
    QTemporaryDir work;
    FakeWindowHost host;
    SongModel song(host);
    song.TempFolder = work.path();
    song.VoiceDir = QStringLiteral("/home/é/voice");
    song.Tool2 = QStringLiteral("/opt/한/resampler");
    QString lyric = QStringLiteral("😀");
    // Inserting a note alone writes the recovery file that is read below, with no history push.
    song.InsertTonePub(lyric, 40, 480, false);
    const QByteArray bytes = Fs::ReadAll(song.RecoveryFilePath());
    // The values here cannot be held in CP932, so the file is UTF-8 with a byte order mark.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    Loaded back;
    EXPECT_EQ(back.Read(song.RecoveryFilePath()), 1);
    EXPECT_EQ(back.VoiceDir, song.VoiceDir);
    EXPECT_EQ(back.Tool2, song.Tool2);
    EXPECT_EQ(back.Words, QStringList{lyric});
}

}  // namespace
