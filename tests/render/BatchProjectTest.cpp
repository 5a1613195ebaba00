// A render batch read back as a project: written batches round-trip, hand-written lines, failures.
#include "BatchProject.h"
#include "Conventions.h"
#include "ErrorTrap.h"
#include "PitchCodec.h"
#include "RenderBatch.h"
#include "RenderSongTest.h"
#include "RuntimeError.h"
#include "SongLength.h"

namespace {

// Collects the messages of trapped errors while it lives.
class ErrorCapture {
public:
    ErrorCapture() {
        ErrorTrap::SetMessageSink([this](const QString& text, const QString& title) {
            messages << text;
            titles << title;
        });
    }
    ~ErrorCapture() { ErrorTrap::SetMessageSink({}); }
    QStringList messages;
    QStringList titles;
};

class BatchProjectTest : public RenderSongTest {
protected:
    void SetUp() override {
        RenderSongTest::SetUp();
        SetBank({"a.wav=あ,0,100,0,60,20", "sub\\ka.wav=か,12.5,80,20,50,10", "sa ku.wav=さく,0,50,0,30,5"},
                {"a.wav", "sub/ka.wav", "sa ku.wav"});
    }

    QString Batch() const { return Path("song.bat"); }

    // The first lines the writer puts in every batch, with the voice folder of the test bank.
    QStringList Header(const QString& tempo, const QString& flags) const {
        return {"@rem project=歌",
                "@set tempo=" + tempo,
                "@set samples=44100",
                "@set oto=" + Bank(),
                "@set tool=/opt/splicer",
                "@set resamp=/opt/resampler",
                "@set output=song.wav",
                "@set helper=song_helper.bat",
                "@set cachedir=song.cache",
                "@set flag=\"" + flags + "\"",
                "@set env=",
                "@set stp=0",
                "",
                "@del \"%output%\"",
                ""};
    }

    void WriteBatch(const QStringList& lines) const { WriteBytes(Batch(), AnsiLines(lines)); }

    // A freshly reset project, as the open command hands it over.
    static void Reset(SongModel& s) {
        s.ClearSong();
        s.ProjectName = s.VoiceDir = s.Tool1 = s.Tool2 = s.Flags = QString();
        s.Tempo = 120;
    }

    // Opens the batch that song was saved as into a fresh project (with another voice bank loaded) and
    // expects the notes and the project fields back; saving that project again must write the same
    // bytes, so nothing grows or changes from save to save.
    void ExpectSameProjectOnReopen(QString path, const QList<TestNote>& notes, const std::string& what) {
        const QByteArray written = ReadBytes(path);
        FakeWindowHost otherHost;
        SongModel read{otherHost};
        Reset(read);
        OtoSettings::LoadOtoIni(Path("elsewhere"));
        BatchProject::OpenBatchProject(read, otherHost, path);
        ExpectNotes(read, notes, what);
        EXPECT_EQ(read.ProjectName, song.ProjectName) << what;
        EXPECT_EQ(read.VoiceDir, song.VoiceDir) << what;
        EXPECT_EQ(read.Tool1, song.Tool1) << what;
        EXPECT_EQ(read.Tool2, song.Tool2) << what;
        EXPECT_EQ(read.OutFile, song.OutFile) << what;
        EXPECT_EQ(read.Flags, song.Flags) << what;
        EXPECT_EQ(read.Tempo, song.Tempo) << what;
        EXPECT_EQ(otherHost.tempoText, Conventions::FloatText(song.Tempo)) << what;

        RenderBatch::WriteProjectBatch(read, otherHost, path);
        EXPECT_EQ(ReadBytes(path), written) << what;
    }

    static void ExpectNotes(const SongModel& s, const QList<TestNote>& expected, const std::string& what) {
        ASSERT_EQ(s.NoteCount, expected.size()) << what;
        ASSERT_EQ(s.Words.size(), s.NoteCount) << what;
        ASSERT_EQ(s.Notes.size(), std::max(s.NoteCount, 1)) << what;
        ASSERT_EQ(s.Lengs.size(), std::max(s.NoteCount, 1)) << what;
        ASSERT_EQ(s.Datas.size(), std::max(s.NoteCount, 1)) << what;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(s.Words[i], expected[i].lyric) << what << " note " << i;
            EXPECT_EQ(s.Notes[i], expected[i].note) << what << " note " << i;
            EXPECT_EQ(s.Lengs[i], expected[i].ticks) << what << " note " << i;
            EXPECT_EQ(s.Datas[i], expected[i].record) << what << " note " << i;
        }
    }
};

// Lengths that survive both forms (multiples of 40 ticks), every value the batch carries, a tempo
// change on a note, one back on a note after a rest, envelopes and start points that carry over to
// notes without their own lines, and a sample name with a blank.
const QList<TestNote> kRichSong{
    {"あ", 36, 1920, "50:0\t100\t100\t0Q120 5 10\tBRE\tenv=10 20 30 0 100 90 0"},
    {"か", 38, 960, "40:12\t80\t50\t\t\ttempo=130.00\\nenv=0 10 30 0 100 100 0\\nstp=20"},
    {"さく", 36, 960, "30:0\t100\t100\t3Q130 1 2\t\tenv=0 10 30 0 100 100 0\\nstp=20"},
    {"R", 36, 480, ""},
    {"か", 36, 1440, "45:0\t100\t100\t\tBRE\ttempo=120.00\\nenv=0 10 30 0 100 100 0"},
    {"あ", 40, 1920, "60:20\t100\t100\t\t\t"},
};

TEST_F(BatchProjectTest, AWrittenBatchReadsBackAsTheSameSongInBothLengthForms) {
    for (const bool oldTime : {false, true}) {
        const std::string form = oldTime ? "milliseconds" : "ticks";
        GlobalSettings::App().OldTime = oldTime;
        SetNotes(kRichSong);
        song.ProjectName = "私の歌";
        song.Flags = "Ne";
        song.Tool1 = "/opt/splicer";
        song.Tool2 = "/opt/resampler";
        song.OutFile = "take.wav";
        QString path = Batch();
        RenderBatch::WriteProjectBatch(song, host, path);
        const QByteArray written = ReadBytes(path);
        ASSERT_TRUE(written.contains("@set params=100 100 !120 ")) << "the pitch list goes encoded";
        ASSERT_TRUE(written.contains("@set flag=\"BR/EN/e\"")) << "own flags, project flags, escapes";
        ASSERT_TRUE(written.contains("\"%oto%\\sa ku.wav\""));

        ExpectSameProjectOnReopen(path, kRichSong, form);
        EXPECT_EQ(OtoSettings::GetFileAlias("sub\\ka"), "か") << "the batch's voice folder is loaded";
    }
}

// The writer doubles every "%" of a value; reading the batch back gives the values as they were, so a
// save and reopen keeps them and writes the same batch again.
TEST_F(BatchProjectTest, PercentSignsInValuesSurviveASaveAndReopen) {
    for (const QString mark : {"%", "%x%", "%%"}) {
        const std::string what = mark.toStdString();
        const QString bank = Path("bank 50" + mark);
        WriteBytes(bank + "/oto.ini", AnsiLines({"a" + mark + ".wav=あ,0,100,0,60,20"}));
        WriteBytes(bank + "/a" + mark + ".wav", {});
        OtoSettings::LoadOtoIni(bank);
        const QList<TestNote> notes{{"あ", 36, 1920, "50:0\t100\t100\t\tB" + mark + "\t"},
                                    {"あ", 38, 960, "40:0\t80\t50\t\t\t"}};
        SetNotes(notes);
        song.VoiceDir = bank;
        song.ProjectName = "歌" + mark;
        song.Flags = "N" + mark;
        song.Tool1 = "/opt/" + mark + "/splicer";
        song.Tool2 = "/opt/" + mark + "/resampler";
        song.OutFile = "take" + mark + ".wav";
        QString path = Batch();
        RenderBatch::WriteProjectBatch(song, host, path);
        const QByteArray written = ReadBytes(path);
        const QString doubled = QString(mark).replace("%", "%%");
        ASSERT_TRUE(written.contains(Codepage::ToAnsi("@set oto=" + Path("bank 50" + doubled) + "\r\n")))
            << what;
        ExpectSameProjectOnReopen(path, notes, what);
    }
}

TEST_F(BatchProjectTest, HandWrittenLines) {
    const QString call = "call %helper% \"%oto%\\a.wav\" ";
    struct Case {
        const char* what;
        QStringList prefixMap;
        QStringList body;
        QList<TestNote> notes;
    } cases[] = {
        {"a call line as the writer gives it",
         {},
         {"@set params=100 100 ", call + "C4 480@120.00+10.0 50 12.5 550 80.0 20.0 12"},
         {{"あ", 36, 1920, "50:0\t100\t100\t\t\t"}}},
        {"an alias without the prefix of its note's row",
         {"C4\t強"},
         {"@set params=100 100 ", call + "C4 480@120.00+10.0 50 12.5 550 80.0 20.0 0"},
         {{"?あ", 36, 1920, "50:0\t100\t100\t\t\t"}}},
        {"flags carry to the next note; the project's flags alone are no flags",
         {},
         {"@set params=100 100 ", "@set flag=\"B50N\"", call + "C4 120@120.00+.0 50 0 0 0 0 0",
          "@set params=100 100 ", call + "C4 120@120.00+.0 50 0 0 0 0 1", "@set params=100 100 ",
          "@set flag=\"N\"", call + "C4 120@120.00+.0 50 0 0 0 0 2"},
         {{"あ", 36, 480, "50:0\t100\t100\t\tB50\t"},
          {"あ", 36, 480, "50:0\t100\t100\t\tB50\t"},
          {"あ", 36, 480, "50:0\t100\t100\t\t\t"}}},
        {"a default envelope with an overlap; a second envelope part stays",
         {},
         {"@set params=100 100 ", "@set env=0 5 35 0 100 100 0 12", call + "C4 120@120.00+.0 50 0 0 0 0 0",
          "@set params=100 100 ", "@set env=0 5 35 0 100 100 0 0 10 10 50",
          call + "C4 120@120.00+.0 50 0 0 0 0 1"},
         {{"あ", 36, 480, "50:12\t100\t100\t\t\t"},
          {"あ", 36, 480, "50:0\t100\t100\t\t\tenv=0 5 35 0 100 100 0 % 10 10 50"}}},
        {"an encoded pitch list and another option",
         {},
         {"@set params=100 100 !120 AAAF#2#", "@set temp=\"%cachedir%\\0_a_C4_550.wav\"",
          call + "C4 480@120.00+10.0 50 0 550 0 0 0"},
         {{"あ", 36, 1920, "50:0\t100\t100\t0Q120 5 5 5\t\ttemp=\"%cachedir%\\0_a_C4_550.wav\""}}},
        {"a tick length below 4 and a blank in the sample's name",
         {},
         {"@set params=100 100 ", "call %helper% \"%oto%\\sa ku.wav\" D4 0@120.00+.0 30 0 50 0 0 0"},
         {{"さく", 38, 20, "30:0\t100\t100\t\t\t"}}},
        {"rests: the first after the header's tempo records it, one of length 0 is skipped",
         {},
         {"\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 240@120.00+.0 0 0",
          "\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 0@120.00+.0 0 0",
          "\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 120@120.00+.0 0 0"},
         {{"R", 36, 960, "\t\t\t\t\ttempo=120.00"}, {"R", 36, 480, ""}}},
        {"a group without its call line is dropped with the line that ends it",
         {},
         {"@set params=100 100 ", "\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 240@120.00+.0 0 0",
          "@set params=100 100 ", "@set flag=\"X\""},
         {}},
        {"the older form",
         {},
         {"@set pitches=0 5 10", call + "C4 250 40 0 300 0 100 80"},
         {{"あ", 36, 960, "40\t100\t80\t0 5 10"}}},
    };
    for (const Case& c : cases) {
        SetBank({"a.wav=あ,0,100,0,60,20", "sa ku.wav=さく,0,50,0,30,5"}, {"a.wav", "sa ku.wav"},
                c.prefixMap);
        WriteBatch(Header("120", "N") + c.body);
        Reset(song);
        BatchProject::OpenBatchProject(song, host, Batch());
        ExpectNotes(song, c.notes, c.what);
        EXPECT_EQ(song.Flags, "N") << c.what;
    }
}

// A 1.3 KB batch whose pitch list asks for 64 runs of 2^20 points took gigabytes; each list keeps its
// first points, as an imported one does.
TEST_F(BatchProjectTest, APitchListOfManyMaximalRunsIsHeldToTheBound) {
    QString runs;
    for (int run = 0; run < 64; ++run) runs += PitchCodec::EncodePitch12(qint16(run)) + "#1048575#";
    const QString call = "call %helper% \"%oto%\\a.wav\" C4 480@120.00+10.0 50 0 550 0 0 ";
    WriteBatch(Header("120", "N") + QStringList{"@set params=100 100 !120 " + runs, call + "0",
                                                "@set params=100 100 !120 AF#3#AB", call + "1"});
    ASSERT_LT(QFileInfo(Batch()).size(), 2000);
    Reset(song);
    BatchProject::OpenBatchProject(song, host, Batch());
    const QString held = "0Q120" + QString(" 0").repeated(PitchCodec::kMaxPitchPoints - 1);
    ExpectNotes(song,
                {{"あ", 36, 1920, "50:0\t100\t100\t" + held + "\t\t"},
                 {"あ", 36, 1920, "50:0\t100\t100\t5Q120 5 5 5 1\t\t"}},
                "many runs");
}

// The lists of one batch share one budget of points: each takes what is left of it, and once it is spent
// every later list keeps its first point, however long it is.
TEST_F(BatchProjectTest, PitchListsSpendOneBudgetOfPointsAcrossTheBatch) {
    constexpr int kPoints = 40, kLists = 6, kBudget = 100;
    const QString call = "call %helper% \"%oto%\\a.wav\" C4 480@120.00+10.0 50 0 550 0 0 ";
    QStringList body;
    QList<TestNote> expected;
    // Each list its own values, so the points kept show which they are.
    const int kept[kLists] = {40, 40, 20, 1, 1, 1};
    for (int list = 0; list < kLists; ++list) {
        QString codes;
        QStringList points;
        for (int point = 0; point < kPoints; ++point) {
            const int value = 100 * list + point;
            codes += PitchCodec::EncodePitch12(qint16(value));
            if (point < kept[list]) points << QString::number(value) + (point == 0 ? "Q120" : "");
        }
        body << "@set params=100 100 !120 " + codes << call + QString::number(list);
        expected.append({"あ", 36, 1920, "50:0\t100\t100\t" + points.join(' ') + "\t\t"});
    }
    WriteBatch(Header("120", "N") + body);
    Reset(song);
    BatchProject::OpenBatchProject(song, host, Batch(), kBudget);
    ExpectNotes(song, expected, "one budget");
}

TEST_F(BatchProjectTest, TempoLines) {
    const QString call = "call %helper% \"%oto%\\a.wav\" C4 ";
    WriteBatch(QStringList{"@rem tempo=90", "@set oto=" + Bank(), "@set params=100 100 ",
                           call + "250 0 0 0 0 0 0", "@set tempo=60",
                           "\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 500 0 0"});
    Reset(song);
    BatchProject::OpenBatchProject(song, host, Batch());
    EXPECT_EQ(song.Tempo, 90.0f) << "a tempo line after the first note leaves the song's tempo";
    EXPECT_EQ(host.tempoText, "90");
    ExpectNotes(song, {{"あ", 36, 720, "0:0\t100\t100\t\t\t"}, {"R", 36, 960, "\t\t\t\t\ttempo=60.00"}},
                "tempo");
}

TEST_F(BatchProjectTest, AMillisecondLengthBeforeAnyTempoIsAnErrorThatLeavesTheSongWhole) {
    const QStringList body{"@set params=100 100 ", "call %helper% \"%oto%\\a.wav\" C4 500 50 0 0 0 0 0"};
    WriteBatch(QStringList{"@set oto=" + Bank(), "@set params=100 100 ",
                           "call %helper% \"%oto%\\a.wav\" C4 480@120.00+.0 50 0 0 0 0 0"} +
               body);
    Reset(song);
    try {
        BatchProject::OpenBatchProject(song, host, Batch());
        FAIL() << "the length needs a tempo";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), ErrDivZero);
    }
    ExpectNotes(song, {}, "open");

    SetNotes({{"か", 36, 1920, "1:2\t\t\t\t\t"}});
    const SongState before = song.Snapshot();
    ErrorCapture errors;
    EXPECT_FALSE(BatchProject::AppendBatchProject(song, host, Batch()));
    EXPECT_EQ(errors.messages, QStringList{RuntimeError(ErrDivZero).Description()});
    EXPECT_EQ(errors.titles, QStringList{"予期せぬエラー"});
    EXPECT_EQ(song.Snapshot(), before);
}

// A batch whose song the project could not keep is refused before anything changes: opened (checked
// first, as the open command does), appended to a song, or read into a reset project. The batch names
// another voice bank and a song tempo of its own: neither reaches the project that refused it.
TEST_F(BatchProjectTest, ABatchThatCannotBecomeASongIsRefusedWhole) {
    const QString other = Path("other");
    WriteBytes(other + "/oto.ini", AnsiLines({"sub\\ka.wav=き,0,100,0,60,20"}));
    WriteBytes(other + "/sub/ka.wav", {});
    WriteBytes(other + "/prefix.map", AnsiLines({"C4\t\tS"}));
    const QString note = "call %helper% \"%oto%\\a.wav\" C4 480@120.00+.0 0 0 0 0 0 0";
    const auto rests = [](int count, const QString& ticks) {
        QStringList lines;
        for (int k = 0; k < count; ++k)
            lines << "\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 " + ticks + "@120.00+.0 0 0";
        return lines;
    };
    const struct {
        const char* what;
        QStringList lines;
    } cases[] = {
        // A song script keeps a note's tempo only from 4 to 600: saved and reopened, the note would
        // be sung at the tempo before it.
        {"a note's tempo of 1000", {"@set params=100 100 ", "@set tempo=1000", note}},
        {"a rest's tempo of 3", QStringList{"@set params=100 100 ", note, "@set tempo=3"} + rests(1, "480")},
        // Longer than the roll can show (32,735 beats), and a rest longer than a song script holds.
        {"five rests of 7,200 beats", rests(5, "3455999")},
        {"a rest past a song script's longest", rests(1, "3456000")},
        {"a rest past 32 bits", rests(1, "600000000")},
    };
    for (const auto& c : cases) {
        WriteBatch(QStringList{"@rem project=long", "@set tempo=120", "@rem tempo=80", "@set oto=" + other} +
                   c.lines);
        // The project's own bank, which the open of the last case replaced.
        OtoSettings::LoadOtoIni(Bank());
        OtoSettings::LoadPrefixMap(Bank());
        SetNotes({{"か", 36, 1920, "1:2\t\t\t\t\ttempo=90.00"}});
        song.Tempo = 100;
        song.ProjectName = "mine";
        const SongState before = song.Snapshot();
        host.tempoText = "100";
        try {
            BatchProject::CheckBatchProject(host, Batch());
            ADD_FAILURE() << c.what << ": the check let it through";
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(SongLength::IsFormatError(e)) << c.what << ": " << e.what();
        }
        EXPECT_EQ(OtoSettings::GetFileAlias("sub\\ka"), "か") << c.what;
        EXPECT_EQ(OtoSettings::ApplyPrefixMap(36, "か"), "か") << c.what;
        host.messages.clear();
        EXPECT_FALSE(BatchProject::AppendBatchProject(song, host, Batch())) << c.what;
        EXPECT_EQ(host.messages, QStringList{"ファイル形式が正しくありません。"}) << c.what;
        EXPECT_EQ(song.Snapshot(), before) << c.what;
        EXPECT_EQ(song.Tempo, 100.0f) << c.what;
        EXPECT_EQ(song.ProjectName, "mine") << c.what;
        EXPECT_EQ(host.tempoText, "100") << c.what;

        Reset(song);
        EXPECT_THROW(BatchProject::OpenBatchProject(song, host, Batch()), RuntimeError) << c.what;
        EXPECT_EQ(song.NoteCount, 0) << c.what;
    }
}

// A project tempo beyond a note's range is the song's own tempo, which a song script keeps: the batch
// saved from such a song opens again, its first rest without an option it would lose.
TEST_F(BatchProjectTest, AProjectTempoBeyondANotesRangeComesBackAsTheSongTempo) {
    SetNotes({{"R", 36, 960, ""}, {"あ", 36, 1920, ""}, {"R", 36, 480, ""}});
    song.Tempo = 1000;
    QString path = Batch();
    RenderBatch::WriteProjectBatch(song, host, path);
    EXPECT_NO_THROW(BatchProject::CheckBatchProject(host, path));
    FakeWindowHost otherHost;
    SongModel read{otherHost};
    Reset(read);
    BatchProject::OpenBatchProject(read, otherHost, path);
    EXPECT_EQ(read.Tempo, 1000.0f);
    EXPECT_EQ(otherHost.tempoText, "1000");
    EXPECT_EQ(read.Words, QStringList({"R", "あ", "R"}));
    EXPECT_EQ(read.Lengs, QList<qint32>({960, 1920, 480}));
    for (const QString& record : read.Datas) EXPECT_FALSE(record.contains("tempo=")) << record.toStdString();
}

TEST_F(BatchProjectTest, AppendingKeepsTheProjectAndTheLastNote) {
    // A millisecond-form batch of two notes whose first starts with a pre-utterance.
    WriteBatch(Header("120", "X") + QStringList{"@set params=100 100 ", "@set flag=\"BX\"",
                                                "call %helper% \"%oto%\\a.wav\" C4 240 40 0 0 0 0 0",
                                                "@set params=90 100 ", "@set flag=\"X\"",
                                                "call %helper% \"%oto%\\sub\\ka.wav\" C4 550 50 0 0 0 0 1"});
    SetNotes({{"あ", 36, 1000, ""}, {"あ", 36, 1000, ""}});
    song.ProjectName = "mine";
    song.Flags = "N";
    ASSERT_TRUE(BatchProject::AppendBatchProject(song, host, Batch()));
    ExpectNotes(song,
                {{"あ", 36, 1000, ""},
                 {"あ", 36, 1000, ""},
                 {"あ", 36, 960, "40:0\t100\t100\t\tB\t"},
                 {"か", 36, 1920, "50:0\t90\t100\t\t\t"}},
                "append");
    EXPECT_EQ(song.ProjectName, "mine");
    EXPECT_EQ(song.Flags, "N");
    EXPECT_EQ(song.VoiceDir, Bank());
}

}  // namespace
