// The render batch and helper batch as written, line for line, and as the batch interpreter runs them.
#include <QProcess>
#include <functional>

#include "Codepage.h"
#include "Fs.h"
#include "NoteMan.h"
#include "RenderBatch.h"
#include "RenderSongTest.h"
#include "RuntimeError.h"

namespace {

// Three render settings for the cases below: SetMode turns the cache on for both CacheOn and
// OnlyConcat, and turns on concatenation-only just for OnlyConcat.
enum class Mode { CacheOn, CacheOff, OnlyConcat };

// Every expected batch ends with these lines. If both the .whd and .dat parts of the output exist,
// they are joined into the output file and then deleted. Otherwise the batch jumps straight to
// label E.
const QStringList kFooter{"@if not exist \"%output%.whd\" goto E",
                          "@if not exist \"%output%.dat\" goto E",
                          "copy /Y \"%output%.whd\" /B + \"%output%.dat\" /B \"%output%\"",
                          "del \"%output%.whd\"",
                          "del \"%output%.dat\"",
                          ":E"};

// Shared fixture: a project folder, a song named in Japanese so that names pass through the ANSI
// code page, and tool paths that the expected header lines repeat.
class RenderBatchWriterTest : public RenderSongTest {
protected:
    void SetUp() override {
        RenderSongTest::SetUp();
        // Write puts every batch in this folder, and a batch whose folder does not exist is
        // refused.
        QDir().mkpath(Project());
        // The non-ASCII name shows up in the "@rem project=" line, in the helper name and in the
        // cache folder name, so all three go through the code page conversion.
        song.ProjectName = QStringLiteral("私の歌");
        song.Tool1 = QStringLiteral("/opt/voko/splicer");
        song.Tool2 = QStringLiteral("/opt/voko/resampler");
        song.OutFile = QStringLiteral("out.wav");
    }

    QString Project() const { return Path("proj"); }

    // Both settings are global, so each case sets them before it writes a batch rather than
    // relying on a previous case.
    void SetMode(Mode mode) {
        GlobalSettings::App().CacheEnable = mode != Mode::CacheOff;
        GlobalSettings::App().OnlyConcat = mode == Mode::OnlyConcat;
    }

    // A rest, then か (ka.wav, pre-utterance and overlap from the bank) and あ with its own values.
    void SetThreeNoteSong() {
        // か takes its pre-utterance (50) and overlap (10) from the bank. あ's note data sets
        // velocity 80, pitch data, the flags "B50 E", an envelope, stp and an expression option.
        SetBank({"ka.wav=か,12.5,80,20,50,10", "a.wav=あ,0,100,0,60,20"}, {"ka.wav", "a.wav"});
        SetNotes(
            {{"R", 36, 960, ""},
             {"か", 36, 1920, ""},
             {"あ", 38, 1920, "\t80\t\t0Q 5 5 5\tB50 E\tenv=0 10 30 0 100 100 0\\nstp=5\\nexpression=3 3"}});
    }

    // Expected header. Tempo, sample rate, tools and names are fixed by SetUp and the base
    // fixture. env is the envelope the header starts with, and the cache folder is created only
    // when the cache is on. The header always ends with an empty line.
    QStringList Header(bool cache, const QString& env = {}) const {
        QStringList lines{"@rem project=" + song.ProjectName,
                          "@set tempo=120",
                          "@set samples=44100",
                          "@set oto=" + Bank(),
                          "@set tool=/opt/voko/splicer",
                          "@set resamp=/opt/voko/resampler",
                          "@set output=out.wav",
                          "@set helper=私の歌_helper.bat",
                          "@set cachedir=私の歌.cache",
                          "@set flag=\"\"",
                          "@set env=" + env,
                          "@set stp=0",
                          "",
                          "@del \"%output%\""};
        if (cache) lines << "@mkdir \"%cachedir%\"";
        return lines << "";
    }

    // Expected tail: an empty line, then, without a cache, the deletion of the shared temp file
    // and another empty line, and finally kFooter.
    static QStringList Footer(bool cache) {
        QStringList lines{""};
        if (!cache)
            lines << "@del temp$$$.wav"
                  << "";
        return lines + kFooter;
    }

    // Decodes the ANSI bytes and splits at CR LF. A file whose last line ends in CR LF leaves an
    // empty final element, which is checked and dropped here.
    static QStringList Lines(const QString& path) {
        QStringList lines = Codepage::FromAnsi(ReadBytes(path)).split("\r\n");
        EXPECT_EQ(lines.takeLast(), QString()) << "every line ends in CR LF";
        return lines;
    }

    // The logging stand-ins made the song's tools; returns their folder.
    QString UseFakeTools() {
        const QString tools = Path("fake tools");
        // The logging tools replace the song's splicer and resampler, so a batch run records each
        // tool call in calls.log in this folder.
        InstallFakeTools(tools);
        song.Tool1 = tools + "/splicer";
        song.Tool2 = tools + "/resampler";
        return tools;
    }

    // The batch always goes in the project folder. song.OutFile is passed by reference, so the
    // writer may complete it.
    QString Write(qint32 first, qint32 last, const QString& name = QStringLiteral("私の歌.bat")) {
        const QString batch = Project() + "/" + name;
        RenderBatch::WriteRenderBatch(song, host, song.ProjectName, batch, first, last, song.OutFile);
        return batch;
    }
};

// One song written in each mode. The main batch differs only in the cache lines, while the helper
// changes shape: with the cache it skips the resampler when the cached file exists and deletes
// older files for that note; without it, it resamples into temp$$$.wav; in concatenation-only mode
// it just calls the splicer on its first argument.
TEST_F(RenderBatchWriterTest, ThreeNoteSongLineForLine) {
    struct Case {
        Mode mode;
        QStringList helper;
    } cases[] = {
        {Mode::CacheOn,
         {"@if exist %temp% goto A", "@if exist \"%cachedir%\\%9_*.wav\" del \"%cachedir%\\%9_*.wav\"",
          "@\"%resamp%\" %1 %temp% %2 100 %flag% %5 %6 %7 %8 %params%", ":A",
          "@\"%tool%\" \"%output%\" %temp% %stp% %3 %env%"}},
        {Mode::CacheOff,
         {"@set temp=\"temp$$$.wav\"", "@\"%resamp%\" %1 %temp% %2 100 %flag% %5 %6 %7 %8 %params%",
          "@\"%tool%\" \"%output%\" %temp% %stp% %3 %env%"}},
        {Mode::OnlyConcat, {"@\"%tool%\" \"%output%\" %1 %5 %3 %env%"}},
    };
    for (const Case& c : cases) {
        SetMode(c.mode);
        SetThreeNoteSong();
        // Concatenation-only mode counts as cached too, because SetMode leaves CacheEnable on.
        const bool cache = c.mode != Mode::CacheOff;
        // The rest calls the splicer directly on R.wav. For a sung note, the params and env lines
        // come before its call. For か the envelope ends in the bank's overlap, 10.
        QStringList notes{"\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 240@120.00-40.0 0 0",
                          "@set params=100 100 ", "@set env=0 5 35 0 100 100 0 10"};
        // The cached file name is the note index, sample name, pitch and length joined by "_",
        // e.g. 1_ka_C4_550.wav for note 1.
        if (cache) notes << "@set temp=\"%cachedir%\\1_ka_C4_550.wav\"";
        // あ's flags "B50 E" are written as "B50/E". stp=5 and its envelope, with the bank overlap
        // 20 appended, each get their own set line before its call.
        notes << "call %helper% \"%oto%\\ka.wav\" C4 480@120.00+10.0 50 12.5 550 80.0 20.0 1"
              << "@set params=80 100 !120 AAAF#2#"
              << "@set flag=\"B50/E\""
              << "@set env=0 10 30 0 100 100 0 20"
              << "@set stp=5";
        if (cache) notes << "@set temp=\"%cachedir%\\2_a_D4_600.wav\"";
        notes << "call %helper% \"%oto%\\a.wav\" D4 480@120.00+60.0 60 0.0 600 100.0 0.0 2";

        const QString batch = Write(0, 2);
        EXPECT_EQ(Lines(batch), Header(cache) + notes + Footer(cache));
        EXPECT_EQ(Lines(Project() + "/私の歌_helper.bat"), c.helper);
        // The file starts with the ANSI bytes of the first line, so the writer does not add a
        // byte-order mark.
        const QByteArray firstLine = Codepage::ToAnsi("@rem project=私の歌\r\n");
        EXPECT_EQ(ReadBytes(batch).left(firstLine.size()), firstLine);
        // Writing drops only the "expression" option from the note's data. That change leaves the
        // song unmodified and out of the undo history, and triggers exactly one redraw.
        EXPECT_EQ(song.Datas[2], "\t80\t\t0Q 5 5 5\tB50 E\tenv=0 10 30 0 100 100 0\\nstp=5");
        EXPECT_FALSE(song.Modified);
        EXPECT_EQ(song.History.Count(), 0);
        EXPECT_EQ(host.redraws, 1);
        // The counter is reset so that each mode's case again expects exactly one redraw.
        host.redraws = 0;
    }
}

// Note 1 repeats note 0, so only its params and call lines appear: params are written before every
// call, while flag, env and stp are written only when they change. Note 2's overlap of 10 forces
// an env line. The rest's tempo=150 is set before the rest's own line. Note 4 writes its envelope
// again without the overlap value.
TEST_F(RenderBatchWriterTest, SetLinesAppearOnlyOnChanges) {
    SetMode(Mode::CacheOff);
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    const QString sung = QStringLiteral("50:0\t\t\t\tB50\tstp=3");
    SetNotes({{"a", 36, 1920, sung},
              {"a", 36, 1920, sung},
              {"a", 36, 1920, "50:10\t\t\t\tB50\tstp=3"},
              {"R", 36, 1920, "\t\t\t\t\ttempo=150"},
              {"a", 36, 1920, sung}});
    const QStringList notes{"@set params=100 100 ",
                            "@set flag=\"B50\"",
                            "@set env=0 5 35 0 100 100 0",
                            "@set stp=3",
                            "call %helper% \"%oto%\\a.wav\" C4 480@120.00+.0 50 0.0 550 0.0 0.0 0",
                            "@set params=100 100 ",
                            "call %helper% \"%oto%\\a.wav\" C4 480@120.00+10.0 50 0.0 550 0.0 0.0 1",
                            "@set params=100 100 ",
                            "@set env=0 5 35 0 100 100 0 10",  // an overlap always writes its envelope
                            "call %helper% \"%oto%\\a.wav\" C4 480@120.00+50.0 50 0.0 600 0.0 0.0 2",
                            "@set tempo=150",
                            "\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 480@150.00-50.0 0 0",
                            "@set params=100 100 ",
                            "@set env=0 5 35 0 100 100 0",
                            "call %helper% \"%oto%\\a.wav\" C4 480@150.00+50.0 50 0.0 500 0.0 0.0 4"};
    EXPECT_EQ(Lines(Write(0, 4)), Header(false) + notes + Footer(false));
}

// For a range starting at note 1, the header carries note 1's own envelope. The tempo of 140 from
// note 0 is not in the header; it is written as a set line before the first call. The call keeps
// the song's note index, 1.
TEST_F(RenderBatchWriterTest, ARangeTakesTempoAndEnvelopeFromTheNotesBeforeIt) {
    SetMode(Mode::CacheOff);
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    SetNotes({{"a", 36, 1920, "0:0\t\t\t\t\ttempo=140\\nenv=0 5 20 0 100 100 0"},
              {"a", 36, 1920, "0:0\t\t\t\t\tenv=1 5 20 0 100 100 0"},
              {"a", 36, 1920, "0:0"}});
    const QStringList lines = Lines(Write(1, 1));
    const QStringList header = Header(false, "1 5 20 0 100 100 0");
    EXPECT_EQ(lines.mid(0, header.size()), header);
    EXPECT_EQ(lines.mid(header.size(), 3),
              (QStringList{"@set params=100 100 ", "@set tempo=140",
                           "call %helper% \"%oto%\\a.wav\" C4 480@140.00+.0 0 0.0 500 0.0 0.0 1"}));
}

// An empty range (0 to -1) still writes a header, a footer and a helper. A first index of -1
// writes neither the batch nor its helper.
TEST_F(RenderBatchWriterTest, AnEmptyRangeWritesHeaderAndFooterAndNothingForMinusOne) {
    SetMode(Mode::CacheOff);
    SetNotes({});
    EXPECT_EQ(Lines(Write(0, -1)), Header(false) + Footer(false));
    EXPECT_TRUE(QFile::exists(Project() + "/私の歌_helper.bat"));

    const QString untouched = Write(-1, -1, QStringLiteral("none.bat"));
    EXPECT_FALSE(QFile::exists(untouched));
    EXPECT_FALSE(QFile::exists(Project() + "/none_helper.bat"));
}

// The project path chooses the batch: .VOS (any case) and .wsq go to temp.bat in the work folder,
// .bat is used as it is, and any other name gets ".bat" appended. With no project path, both the
// batch and the cache use the work folder's temp name. The cache folder is named after the project
// file minus its last extension, and the helper sits next to the batch as <stem>_helper.bat.
TEST_F(RenderBatchWriterTest, ProjectPathsChooseTheBatchAndTheCache) {
    SetMode(Mode::CacheOn);
    SetNotes({});
    const QString proj = Project();
    const QString temp = Work() + "\\temp.bat";
    struct Case {
        QString path, batch, cacheDir, cacheLine;
    } cases[] = {
        {proj + "/song.VOS", temp, proj + "/song.cache", proj + "/song.cache"},
        {proj + "/old.wsq", temp, proj + "/old.cache", proj + "/old.cache"},
        {proj + "/song.bat", proj + "/song.bat", proj + "/song.cache", proj + "/song.cache"},
        {proj + "/song.txt", proj + "/song.txt.bat", proj + "/song.txt.cache", proj + "/song.txt.cache"},
        {"", temp, Work() + "\\temp.cache", Work() + "\\temp.cache"},
    };
    for (const Case& c : cases) {
        song.CacheDir.clear();
        QString path = c.path;
        RenderBatch::WriteProjectBatch(song, host, path);
        EXPECT_EQ(path, c.batch) << c.path.toStdString();
        EXPECT_EQ(song.CacheDir, c.cacheDir) << c.path.toStdString();
        EXPECT_TRUE(Lines(path).contains("@set cachedir=" + c.cacheLine)) << c.path.toStdString();
        EXPECT_TRUE(
            QFile::exists(Fs::FolderOf(path) + "/" + Fs::FileName(path).section('.', 0, -2) + "_helper.bat"))
            << c.path.toStdString();
    }
}

// Without a cache folder of its own, a batch takes the one every project gets from its file name.
TEST_F(RenderBatchWriterTest, TheFallbackCacheFolderFollowsTheCacheFolderRule) {
    // "take^1.bat" gives take1.cache, so the caret is dropped. "song.v2.bat" gives song.v2.cache,
    // so only the last extension is removed.
    SetMode(Mode::CacheOn);
    SetNotes({});
    for (const auto& [name, cache] :
         {std::pair<QString, QString>{"take^1.bat", "take1.cache"}, {"song.v2.bat", "song.v2.cache"}}) {
        song.CacheDir.clear();
        QString outFile;
        RenderBatch::WriteRenderBatch(song, host, "x", Work() + "/" + name, 0, -1, outFile);
        EXPECT_TRUE(Lines(Work() + "/" + name).contains("@set cachedir=" + cache)) << name.toStdString();
    }
}

TEST_F(RenderBatchWriterTest, ProjectNameAndOutputAreCompleted) {
    SetNotes({});
    struct Case {
        QString projectName, outFile, writtenName, writtenOut;
    } cases[] = {
        {"", "take1", "song.bat", "take1.wav"},
        {"mine", "take1.WAV", "mine", "take1.WAV"},
        {"mine", "take.1", "mine", "take.1.wav"},
        {"mine", "", "mine", ".wav"},
    };
    for (const Case& c : cases) {
        song.ProjectPath = Project() + "/song.bat";
        song.ProjectName = c.projectName;
        song.OutFile = c.outFile;
        QString path = song.ProjectPath;
        const int titles = host.titleUpdates;
        RenderBatch::WriteProjectBatch(song, host, path);
        EXPECT_EQ(song.ProjectName, c.writtenName);
        EXPECT_EQ(song.OutFile, c.writtenOut);
        EXPECT_EQ(host.titleUpdates, titles + 1);
        const QStringList lines = Lines(path);
        EXPECT_EQ(lines.value(0), "@rem project=" + c.writtenName);
        EXPECT_EQ(lines.value(6), "@set output=" + c.writtenOut);
    }

    // A range render with no output names it after the batch.
    QString outFile;
    RenderBatch::WriteRenderBatch(song, host, "x", Work() + "/temp.bat", 0, -1, outFile);
    EXPECT_EQ(outFile, "temp.wav");
}

// Old helpers are the exact <stem>_helper.bat and <stem>_helper followed by a number, matched
// without regard to case. These are removed, and the new helper replaces the first one. Names with
// other stems, prefixes or extensions are kept.
TEST_F(RenderBatchWriterTest, OldHelperBatchesAreMatchedByTheirExactName) {
    SetNotes({});
    const QStringList old{"song_helper.bat", "song_helper2.bat", "SONG_HELPER3.BAT"};
    const QStringList kept{"song.bat.txt", "songx_helper.bat", "my song_helper.bat", "song_helper.txt",
                           "s_helper.bat"};
    for (const QString& name : old + kept) WriteBytes(Project() + "/" + name, "old");
    // A folder whose name also begins like a helper sits beside the files.
    WriteBytes(Project() + "/song_helperdir.bat/inside", "folder");
    Write(0, -1, "song.bat");
    EXPECT_EQ(ReadBytes(Project() + "/song_helper.bat").left(3), "@se");  // the new one
    for (const QString& name : old.mid(1))
        EXPECT_FALSE(QFile::exists(Project() + "/" + name)) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(Project() + "/" + name)) << name.toStdString();

    // Wildcard characters in a project's name match only themselves.
    for (const QString& name : QStringList{"s*_helper.bat", "sa_helper.bat", "s?_helper2.bat"})
        WriteBytes(Project() + "/" + name, "old");
    // "*" and "?" in the project name stand only for themselves: only s*_helper.bat is rewritten,
    // and the look-alikes stay.
    Write(0, -1, "s*.bat");
    EXPECT_TRUE(QFile::exists(Project() + "/sa_helper.bat"));
    EXPECT_TRUE(QFile::exists(Project() + "/s?_helper2.bat"));
    EXPECT_TRUE(QFile::exists(Project() + "/s_helper.bat"));
    EXPECT_EQ(ReadBytes(Project() + "/s*_helper.bat").left(3), "@se");
}

// A refusal names the value as the file system names it (a path with "/" only), a NUL shown as "<NUL>": a NUL
// would also name another file, so the batch's own path holding one is refused too.
TEST_F(RenderBatchWriterTest, ValuesThatWouldBreakTheBatchAreRefused) {
    // Each case changes one value of an otherwise writable two-note song. The refusal must come
    // before any file is touched, so p.bat keeps "previous" and no helper appears.
    SetMode(Mode::CacheOn);
    SetBank({"a.wav=a,0,0,0,0,0"}, {"a.wav"});
    const QString nul(QChar(u'\0'));
    struct Case {
        const char* what;
        std::function<void(SongModel&)> change;
        QString named;  // what holds the value, then the value
        QString batch = "p.bat";
    } cases[] = {
        {"project name with LF", [](SongModel& s) { s.ProjectName += "\nx"; }, "プロジェクト名「p\nx」"},
        {"voice folder with CR", [](SongModel& s) { s.VoiceDir += "\r"; },
         "原音フォルダ「" + Bank() + "\r」"},
        {"voice folder with NUL", [&](SongModel& s) { s.VoiceDir += nul + "\\x"; },
         "原音フォルダ「" + Bank() + "<NUL>/x」"},
        {"tool with NUL", [&](SongModel& s) { s.Tool1 += nul; },
         "ツール１（連結ツール）のパス「/t/splicer<NUL>」"},
        {"resampler with NUL", [&](SongModel& s) { s.Tool2 += nul + "x"; },
         "ツール２（リサンプラー）のパス「/t/resampler<NUL>x」"},
        {"resampler with a quote", [](SongModel& s) { s.Tool2 += "\""; },
         "ツール２（リサンプラー）のパス「/t/resampler\"」"},
        {"output with a quote", [](SongModel& s) { s.OutFile = "a\".wav"; }, "出力wavファイル「a\".wav」"},
        {"output with NUL", [&](SongModel& s) { s.OutFile = "a.wav" + nul + ".wav"; },
         "出力wavファイル「a.wav<NUL>.wav」"},
        {"cache folder with LF", [](SongModel& s) { s.CacheDir = "c\nd"; }, "キャッシュフォルダ「c\nd」"},
        {"cache folder with NUL", [&](SongModel& s) { s.CacheDir = "c" + nul + "\\d"; },
         "キャッシュフォルダ「c<NUL>/d」"},
        {"project flags with a quote", [](SongModel& s) { s.Flags = "\"N\""; }, "生成時オプション「\"N\"」"},
        {"note flags with a quote", [](SongModel& s) { s.Datas[1] = "0:0\t\t\t\tB\"5"; },
         "2番目のノート（歌詞「a」）のフラグ「B\"5」"},
        {"envelope with a quote", [](SongModel& s) { s.Datas[1] = "0:0\t\t\t\t\tenv=0 5 \" 0 100 100 0"; },
         "2番目のノート（歌詞「a」）のエンベロープ「0 5 \" 0 100 100 0」"},
        {"header envelope with CR",
         [](SongModel& s) { s.Datas[0] = "0:0\t\t\t\t\tenv=0 5 35\r 0 100 100 0"; },
         "エンベロープ「0 5 35\r 0 100 100 0」"},
        {"pitch data with a quote", [](SongModel& s) { s.Datas[1] = "0:0\t\t\t5 \"6"; },
         "2番目のノート（歌詞「a」）のパラメータ「100 100 5 \"6」"},
        {"lyric naming a sample with a quote", [](SongModel& s) { s.Words[1] = "a\"b"; },
         "2番目のノート（歌詞「a\"b」）の原音ファイル「a\"b.wav」"},
        {"lyric naming a sample with NUL", [&](SongModel& s) { s.Words[1] = "a" + nul; },
         "2番目のノート（歌詞「a<NUL>」）の原音ファイル「a<NUL>.wav」"},
        {"the batch's own path with NUL", [](SongModel&) {},
         "バッチファイルのパス「" + Project() + "/p.bat<NUL>/x」", "p.bat" + nul + "\\x"},
    };
    for (const Case& c : cases) {
        SetNotes({{"a", 36, 1920, "0:0"}, {"a", 36, 1920, "0:0"}});
        song.ProjectName = "p";
        song.VoiceDir = Bank();
        song.Tool1 = "/t/splicer";
        song.Tool2 = "/t/resampler";
        song.OutFile = "out.wav";
        song.CacheDir.clear();
        song.Flags.clear();
        WriteBytes(Project() + "/p.bat", "previous");
        QFile::remove(Project() + "/p_helper.bat");
        c.change(song);
        try {
            Write(0, 1, c.batch);
            ADD_FAILURE() << c.what << ": written";
        } catch (const RuntimeError& e) {
            // A refusal is raised as ErrInvalidCall. Its description names what holds the value,
            // then the value, in the fixed sentence below. The envelope of note 0 is named as the
            // header envelope, without a note number.
            EXPECT_EQ(e.Number(), ErrInvalidCall) << c.what;
            EXPECT_EQ(e.Description(),
                      c.named + "に改行、NUL、\" のいずれかが含まれているため、バッチファイルを書けません。")
                << c.what;
        }
        EXPECT_EQ(ReadBytes(Project() + "/p.bat"), "previous") << c.what;
        EXPECT_FALSE(QFile::exists(Project() + "/p_helper.bat")) << c.what;
    }
}

// Writing into a folder that does not exist throws rather than creating the folder.
TEST_F(RenderBatchWriterTest, AFolderThatDoesNotExistIsAnError) {
    SetNotes({});
    QString outFile = "o.wav";
    EXPECT_THROW(RenderBatch::WriteRenderBatch(song, host, "p", Path("missing/p.bat"), 0, -1, outFile),
                 RuntimeError);
}

// The written files run through the batch interpreter, with tools that log their arguments.
TEST_F(RenderBatchWriterTest, TheBatchInterpreterRunsTheWrittenBatch) {
    // The batch runs in the cmdshell interpreter. The log has one line per tool call, with the
    // tool's name and each argument in brackets, and the bank path replaced by BANK so the
    // expectation does not depend on the test folder.
    const QString tools = UseFakeTools();
    SetMode(Mode::CacheOn);
    SetThreeNoteSong();
    song.ProjectName = "my song";
    const QString batch = Write(0, 2, "my song.bat");
    EXPECT_EQ(QProcess::execute(QStringLiteral(VOKO_BIN "/cmdshell"), {batch}), 0);

    const QString log = QString::fromUtf8(ReadBytes(tools + "/calls.log")).replace(Bank(), "BANK");
    EXPECT_EQ(
        log,
        "splicer [out.wav] [BANK\\R.wav] [0] [240@120.00-40.0] [0] [0]\n"
        "resampler [BANK\\ka.wav] [my song.cache\\1_ka_C4_550.wav] [C4] [100] [] [12.5] [550] [80.0] "
        "[20.0] [100] [100]\n"
        "splicer [out.wav] [my song.cache\\1_ka_C4_550.wav] [0] [480@120.00+10.0] [0] [5] [35] [0] [100] "
        "[100] [0] [10]\n"
        "resampler [BANK\\a.wav] [my song.cache\\2_a_D4_600.wav] [D4] [100] [B50/E] [0.0] [600] [100.0] "
        "[0.0] [80] [100] [!120] [AAAF#2#]\n"
        "splicer [out.wav] [my song.cache\\2_a_D4_600.wav] [5] [480@120.00+60.0] [0] [10] [30] [0] [100] "
        "[100] [0] [20]\n");
    // The output is the footer's join of the two parts: the expected bytes hold one "H" per
    // splicer call (three), followed by the three input paths in call order.
    EXPECT_EQ(
        ReadBytes(Project() + "/out.wav"),
        "HHH" +
            (Bank() + "\\R.wav\nmy song.cache\\1_ka_C4_550.wav\nmy song.cache\\2_a_D4_600.wav\n").toUtf8());
    // The cache file is left in place after the run, so a later run can reuse it.
    EXPECT_TRUE(QFile::exists(Project() + "/my song.cache/2_a_D4_600.wav"));
}

// Values holding "%" reach the tools as written: the interpreter expands only the writer's own
// references, never text that looks like one inside a value.
TEST_F(RenderBatchWriterTest, PercentSignsInValuesReachTheToolsLiterally) {
    // Each mark goes into the bank folder, sample name, flag, project, output and batch names at
    // once. The log is removed and the cache folder cleared, so each round's log and cache name
    // come from that round alone.
    const QString tools = UseFakeTools();
    SetMode(Mode::CacheOn);
    for (const QString mark : {"%", "%x%", "%%", "50%oto%"}) {
        const std::string what = mark.toStdString();
        const QString bank = Path("bank" + mark);
        WriteBytes(bank + "/oto.ini", AnsiLines({"a" + mark + ".wav=あ,0,100,0,60,20"}));
        WriteBytes(bank + "/a" + mark + ".wav", {});
        OtoSettings::LoadOtoIni(bank);
        SetNotes({{"R", 36, 960, ""}, {"あ", 36, 1920, "0:0\t\t\t\tY" + mark}});
        song.VoiceDir = bank;
        song.ProjectName = "p" + mark;
        song.OutFile = "out" + mark + ".wav";
        song.CacheDir.clear();
        QFile::remove(tools + "/calls.log");

        const QString batch = Write(0, 1, "song" + mark + ".bat");
        // In the "@rem" line, each "%" of the project name is doubled, so the interpreter prints
        // it as written.
        EXPECT_EQ(Lines(batch).value(0), "@rem project=p" + QString(mark).replace("%", "%%")) << what;
        EXPECT_EQ(QProcess::execute(QStringLiteral(VOKO_BIN "/cmdshell"), {batch}), 0) << what;

        const QString cached = "song" + mark + ".cache\\1_a" + mark + "_C4_550.wav";
        const QString out = "out" + mark + ".wav";
        EXPECT_EQ(QString::fromUtf8(ReadBytes(tools + "/calls.log")),
                  "splicer [" + out + "] [" + bank + "\\R.wav] [0] [240@120.00+.0] [0] [0]\n" +
                      "resampler [" + bank + "\\a" + mark + ".wav] [" + cached + "] [C4] [100] [Y" + mark +
                      "] [0.0] [550] [100.0] [0.0] [100] [100]\n" + "splicer [" + out + "] [" + cached +
                      "] [0] [480@120.00+.0] [0] [5] [35] [0] [100] " + "[100] [0]\n")
            << what;
        // The output again holds one "H" and one input path per splicer call, with the marks left
        // unexpanded.
        EXPECT_EQ(ReadBytes(Project() + "/" + out), "HH" + (bank + "\\R.wav\n" + cached + "\n").toUtf8())
            << what;
    }
}

}  // namespace
