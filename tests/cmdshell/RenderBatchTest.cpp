// Render batches and helper batches, written line for line as the editor writes them, run against
// fake tools that log their arguments.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <sstream>

#include "../support/FakeBatchTools.h"
#include "../support/ReadOnlyFolder.h"
#include "BatchRunner.h"
#include "TestFolder.h"

namespace {

// Replaces every occurrence. The search resumes after the inserted text, so a replacement that
// contains from is not replaced again: "a\nb" with "\n" to "\r\n" gives "a\r\nb" in one pass.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Batch files are ANSI (CP932) text with CR LF after each line.
std::string BatchBytes(const std::string& utf8Lines) {
    // Line endings are changed before encoding; the buffer allows two bytes for each input byte,
    // plus four.
    std::string text = Replace(utf8Lines, "\n", "\r\n");
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(text.size() * 2 + 4, '\0');
    char* in = text.data();
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // Cuts the buffer down to the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

// CacheOn renders each note into a cache folder and reuses earlier renders, CacheOff resamples
// every note into one shared temporary file, and OnlyConcat never runs the resampler and splices
// the bank's samples directly.
enum class Mode { CacheOn, CacheOff, OnlyConcat };

// A render of notes 2 to 4: note 2 sung from ka.wav, note 3 from あ.wav, note 4 a rest.
std::string RenderBatch(Mode mode) {
    // OnlyConcat counts as cached here, so its batch also makes the cache folder and sets temp,
    // though its helper never reads them.
    bool cache = mode != Mode::CacheOff;
    // Render replaces ROOT with the test folder's path before the batch is written.
    std::string text = R"(@rem project=my song
@set tempo=120
@set samples=44100
@set oto=ROOT/my bank
@set tool=ROOT/fake tools/splicer
@set resamp=ROOT/fake tools/resampler
@set output=out put.wav
@set helper=my song_helper.bat
@set cachedir=my song.cache
@set flag=""
@set env=
@set stp=0

@del "%output%"
)";
    if (cache) text += "@mkdir \"%cachedir%\"\n";
    // The params value ends in a space; in the CacheOff log it still splits into just [80] and
    // [20].
    text += R"(
@set params=80 20 
@set flag="B50g-5"
@set env=0 5 35 0 100 100 0 20
@set stp=30
)";
    // temp carries its own quotes, so %temp% stays one word in the helper despite the space in the
    // cache folder's name.
    if (cache) text += "@set temp=\"%cachedir%\\2_ka_D4_600.wav\"\n";
    text += R"(call %helper% "%oto%\ka.wav" D4 960@120.00-15.5 60 0.0 600 100.0 0.0 2
@set params=100 0 !120 AB#3#
@set flag=""
@set env=0 5 35 0 100 100 0
@set stp=0
)";
    if (cache) text += "@set temp=\"%cachedir%\\3_あ_C4_550.wav\"\n";
    text += R"(call %helper% "%oto%\あ.wav" C4 480@120.00+10.0 50 12.5 550 80.0 20.0 3
"%tool%" "%output%" "%oto%\R.wav" 0 480@120.00+0.0 0 0

)";
    // Without the cache every note used temp$$$.wav, which is removed once all notes are spliced.
    if (!cache) text += "@del temp$$$.wav\n\n";
    // The footer joins the .whd and .dat parts into the output, and jumps to :E when either part
    // is missing.
    text += R"(@if not exist "%output%.whd" goto E
@if not exist "%output%.dat" goto E
copy /Y "%output%.whd" /B + "%output%.dat" /B "%output%"
del "%output%.whd"
del "%output%.dat"
:E
)";
    return text;
}

// The CacheOn helper skips resampling when the note's file exists. Otherwise it first deletes
// older renders of the same note number: for note 3, "3_*.wav" matches 3_あ_C4_500.wav but not
// 13_あ_C4_550.wav.
std::string HelperBatch(Mode mode) {
    switch (mode) {
        case Mode::OnlyConcat:
            return "@\"%tool%\" \"%output%\" %1 %5 %3 %env%\n";
        case Mode::CacheOn:
            return R"(@if exist %temp% goto A
@if exist "%cachedir%\%9_*.wav" del "%cachedir%\%9_*.wav"
@"%resamp%" %1 %temp% %2 100 %flag% %5 %6 %7 %8 %params%
:A
@"%tool%" "%output%" %temp% %stp% %3 %env%
)";
        case Mode::CacheOff:
            break;
    }
    // CacheOff falls through to here: every note is resampled into the same temp$$$.wav and
    // spliced straight after.
    return R"(@set temp="temp$$$.wav"
@"%resamp%" %1 %temp% %2 100 %flag% %5 %6 %7 %8 %params%
@"%tool%" "%output%" %temp% %stp% %3 %env%
)";
}

class RenderBatchTest : public ::testing::Test {
protected:
    // The same fake script is written, as executable, under both tool names, so the log names each
    // call by the tool's file name.
    void SetUp() override {
        root_ = folder_ / "render root";
        for (const char* tool : {"splicer", "resampler"})
            folder_.Write(std::string("render root/fake tools/") + tool, kFakeBatchTool, true);
        project_ = root_ + "/proj dir";
        std::filesystem::create_directories(project_);
    }

    // Both batches are written again before each run, so a second Render in one test starts from
    // the same batches, with the cache the first run left.
    BatchRunner::Status Render(Mode mode) {
        folder_.Write("render root/proj dir/my song.bat",
                      BatchBytes(Replace(RenderBatch(mode), "ROOT", root_)));
        folder_.Write("render root/proj dir/my song_helper.bat", BatchBytes(HelperBatch(mode)));
        return Run("my song.bat");
    }

    // Each run gets a new runner in the project folder. Tool output is discarded, while errors_
    // collects messages across runs until a test clears it.
    BatchRunner::Status Run(const std::string& batch) {
        std::ostringstream out;
        BatchRunner runner(project_, out, errors_);
        return runner.RunFile(batch);
    }

    std::string WriteBatch(const std::string& name, const std::string& lines) {
        folder_.Write("render root/proj dir/" + name, BatchBytes(Replace(lines, "ROOT", root_)));
        return name;
    }

    // The test folder's path in the log becomes ROOT again, so the expected text does not depend
    // on where the folder was made.
    std::string Log() const {
        return Replace(TestFolder::Read(root_ + "/fake tools/calls.log"), root_, "ROOT");
    }
    std::string InProject(const std::string& name) const { return project_ + "/" + name; }

    TestFolder folder_;
    std::string root_;
    std::string project_;
    std::ostringstream errors_;
};

TEST_F(RenderBatchTest, CacheOnRendersMissingNotesIntoTheCacheAndJoins) {
    // Note 2 was rendered before; note 3 has an older render of another length; note 13 is not ours.
    folder_.Write("render root/proj dir/my song.cache/2_ka_D4_600.wav", "");
    folder_.Write("render root/proj dir/my song.cache/3_あ_C4_500.wav", "");
    folder_.Write("render root/proj dir/my song.cache/13_あ_C4_550.wav", "");
    // Note 2 is cached, so only the splicer runs for it. Note 3 has no file of length 550, so the
    // old one is deleted and the resampler runs. The empty flag "" reaches the resampler as the
    // empty argument []. The rest R.wav goes straight to the splicer.
    EXPECT_EQ(Render(Mode::CacheOn), BatchRunner::Completed) << errors_.str();
    EXPECT_EQ(Log(),
              "splicer [out put.wav] [my song.cache\\2_ka_D4_600.wav] [30] [960@120.00-15.5] "
              "[0] [5] [35] [0] [100] [100] [0] [20]\n"
              "resampler [ROOT/my bank\\あ.wav] [my song.cache\\3_あ_C4_550.wav] [C4] [100] [] [12.5] [550] "
              "[80.0] [20.0] [100] [0] [!120] [AB#3#]\n"
              "splicer [out put.wav] [my song.cache\\3_あ_C4_550.wav] [0] [480@120.00+10.0] "
              "[0] [5] [35] [0] [100] [100] [0]\n"
              "splicer [out put.wav] [ROOT/my bank\\R.wav] [0] [480@120.00+0.0] [0] [0]\n");
    EXPECT_FALSE(TestFolder::Exists(InProject("my song.cache/3_あ_C4_500.wav")));
    EXPECT_TRUE(TestFolder::Exists(InProject("my song.cache/3_あ_C4_550.wav")));
    EXPECT_TRUE(TestFolder::Exists(InProject("my song.cache/13_あ_C4_550.wav")));
    EXPECT_TRUE(TestFolder::Exists(InProject("my song.cache/2_ka_D4_600.wav")));
    EXPECT_EQ(
        TestFolder::Read(InProject("out put.wav")),
        "HHHmy song.cache\\2_ka_D4_600.wav\nmy song.cache\\3_あ_C4_550.wav\n" + root_ + "/my bank\\R.wav\n");
    EXPECT_FALSE(TestFolder::Exists(InProject("out put.wav.whd")));
    EXPECT_FALSE(TestFolder::Exists(InProject("out put.wav.dat")));

    // Everything is cached now: a second render starts no resampler.
    std::filesystem::remove(root_ + "/fake tools/calls.log");
    // With every note now cached, a second render calls only the splicer, once for each of the
    // three notes.
    EXPECT_EQ(Render(Mode::CacheOn), BatchRunner::Completed) << errors_.str();
    std::string log = Log();
    EXPECT_EQ(log.find("resampler"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
}

TEST_F(RenderBatchTest, CacheOffRendersEveryNoteIntoOneTemporaryFile) {
    EXPECT_EQ(Render(Mode::CacheOff), BatchRunner::Completed) << errors_.str();
    // Each resampler call writes temp$$$.wav and the splicer reads it at once, so the one file
    // serves each note in turn.
    EXPECT_EQ(
        Log(),
        "resampler [ROOT/my bank\\ka.wav] [temp$$$.wav] [D4] [100] [B50g-5] [0.0] [600] [100.0] [0.0] "
        "[80] [20]\n"
        "splicer [out put.wav] [temp$$$.wav] [30] [960@120.00-15.5] [0] [5] [35] [0] [100] [100] [0] [20]\n"
        "resampler [ROOT/my bank\\あ.wav] [temp$$$.wav] [C4] [100] [] [12.5] [550] [80.0] [20.0] "
        "[100] [0] [!120] [AB#3#]\n"
        "splicer [out put.wav] [temp$$$.wav] [0] [480@120.00+10.0] [0] [5] [35] [0] [100] [100] [0]\n"
        "splicer [out put.wav] [ROOT/my bank\\R.wav] [0] [480@120.00+0.0] [0] [0]\n");
    // The CacheOff batch deletes temp$$$.wav at its end and never runs mkdir, so no cache folder
    // exists.
    EXPECT_FALSE(TestFolder::Exists(InProject("temp$$$.wav")));
    EXPECT_FALSE(TestFolder::Exists(InProject("my song.cache")));
    EXPECT_TRUE(TestFolder::Exists(InProject("out put.wav")));
}

TEST_F(RenderBatchTest, OnlyConcatJoinsTheRawSamplesFromTheirOffsets) {
    EXPECT_EQ(Render(Mode::OnlyConcat), BatchRunner::Completed) << errors_.str();
    // The OnlyConcat helper passes %5 as the splicer's offset, so each note starts at its own
    // point in the sample (0.0, then 12.5); the rest line is the same as in the other modes.
    EXPECT_EQ(Log(),
              "splicer [out put.wav] [ROOT/my bank\\ka.wav] [0.0] [960@120.00-15.5] "
              "[0] [5] [35] [0] [100] [100] [0] [20]\n"
              "splicer [out put.wav] [ROOT/my bank\\あ.wav] [12.5] [480@120.00+10.0] [0] [5] [35] [0] [100] "
              "[100] [0]\n"
              "splicer [out put.wav] [ROOT/my bank\\R.wav] [0] [480@120.00+0.0] [0] [0]\n");
}

// Tries all four combinations of parts. Only when both exist do the copy and the two dels run;
// otherwise goto E skips them, and any part that exists stays.
TEST_F(RenderBatchTest, AMissingPartSkipsTheJoinAndKeepsTheParts) {
    struct Case {
        bool header, data;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        // o.wav is removed before each case, so a file joined in an earlier case cannot satisfy a
        // later check.
        std::filesystem::remove(InProject("o.wav"));
        if (c.header) folder_.Write("render root/proj dir/o.wav.whd", "H");
        if (c.data) folder_.Write("render root/proj dir/o.wav.dat", "D");
        WriteBatch("footer.bat", R"(@set output=o.wav

@if not exist "%output%.whd" goto E
@if not exist "%output%.dat" goto E
copy /Y "%output%.whd" /B + "%output%.dat" /B "%output%"
del "%output%.whd"
del "%output%.dat"
:E
)");
        EXPECT_EQ(Run("footer.bat"), BatchRunner::Completed);
        bool joined = c.header && c.data;
        EXPECT_EQ(TestFolder::Exists(InProject("o.wav")), joined);
        if (joined) {
            EXPECT_EQ(TestFolder::Read(InProject("o.wav")), "HD");
            // A new file's usual mode, as the parts got, not a temporary file's private one.
            struct stat output {
            }, part{};
            stat(InProject("o.wav").c_str(), &output);
            stat(InProject("footer.bat").c_str(), &part);
            // The permission bits must match those of a batch the test wrote in the same folder,
            // which has the usual mode of a new file.
            EXPECT_EQ(output.st_mode & 0777, part.st_mode & 0777);
        }
        EXPECT_EQ(TestFolder::Exists(InProject("o.wav.whd")), c.header && !joined);
        EXPECT_EQ(TestFolder::Exists(InProject("o.wav.dat")), c.data && !joined);
        std::filesystem::remove(InProject("o.wav.whd"));
        std::filesystem::remove(InProject("o.wav.dat"));
    }
}

TEST_F(RenderBatchTest, ValuesReachTheToolsAsLiteralTextAndRunNothingElse) {
    folder_.Write("render root/proj dir/my song_helper.bat", BatchBytes(HelperBatch(Mode::CacheOff)));
    WriteBatch("evil.bat", R"batch(@set oto=ROOT/my bank
@set tool=ROOT/fake tools/splicer
@set resamp=ROOT/fake tools/resampler
@set output=out put.wav
@set helper=my song_helper.bat
@set params=100 0 a&b|c;d $(touch pwned1) `touch pwned2` 50% >pwned3
@set flag="x&y|z;$(touch pwned4)"
@set env=0 5 35 0 100 100 0 ; touch pwned5
@set stp=0
call %helper% "%oto%\a&b;$(touch pwned6) `x` 5%.wav" C4 480@120.00+10.0 50 12.5 550 80.0 20.0 0
)batch");
    // Every shell character in a value or a parameter reaches the tool as plain text. Unquoted
    // values split only at spaces and quoted ones stay whole. No substitution, redirection or
    // chaining takes effect, which the search for pwned files below checks.
    EXPECT_EQ(Run("evil.bat"), BatchRunner::Completed) << errors_.str();
    EXPECT_EQ(
        Log(),
        "resampler [ROOT/my bank\\a&b;$(touch pwned6) `x` 5%.wav] [temp$$$.wav] [C4] [100] "
        "[x&y|z;$(touch pwned4)] [12.5] [550] [80.0] [20.0] [100] [0] [a&b|c;d] [$(touch] [pwned1)] "
        "[`touch] [pwned2`] [50%] [>pwned3]\n"
        "splicer [out put.wav] [temp$$$.wav] [0] [480@120.00+10.0] [0] [5] [35] [0] [100] [100] [0] [;] "
        "[touch] [pwned5]\n");
    // Searches the whole test tree, so a file made by any of the commands written into the values
    // fails the test wherever it appears.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path())) {
        EXPECT_EQ(entry.path().filename().string().find("pwned"), std::string::npos) << entry.path();
    }
}

// A bank unpacked from a Windows archive names its files by their CP932 bytes (ソ is 83 5C, 表 95 5C).
// The batch names them by their text: its own commands find them, and the tools get the very bytes.
TEST_F(RenderBatchTest, FilesNamedInCp932BytesReachTheToolsByThoseBytes) {
    // Three bank files are named by raw CP932 bytes: two samples, and one .frq file for the del
    // with a wildcard.
    folder_.Write("render root/my bank/\x83\x5c.wav", "");
    folder_.Write("render root/my bank/\x82\xa0.wav", "");
    folder_.Write("render root/my bank/\x95\x5c_wav.frq", "");
    WriteBatch("bank.bat", R"(@set oto=ROOT/my bank
@set tool=ROOT/fake tools/splicer
@set resamp=ROOT/fake tools/resampler
@if not exist "%oto%\ソ.wav" goto E
"%resamp%" "%oto%\ソ.wav" "ソ_C4.wav" C4 100
"%tool%" "out.wav" "%oto%\あ.wav" 0 480
"%tool%" "out.wav" "%oto%\い.wav" 0 480
del "%oto%\表*.frq"
:E
)");
    EXPECT_EQ(Run("bank.bat"), BatchRunner::Completed) << errors_.str();
    // Files found on disk are handed over as their disk bytes, joined with /. い.wav has no file,
    // so it is passed as written, with its backslash. The if exist line found the CP932 file by
    // its text, which is why the run did not jump to :E.
    EXPECT_EQ(Log(),
              "resampler [ROOT/my bank/\x83\x5c.wav] [ソ_C4.wav] [C4] [100]\n"
              "splicer [out.wav] [ROOT/my bank/\x82\xa0.wav] [0] [480]\n"
              "splicer [out.wav] [ROOT/my bank\\い.wav] [0] [480]\n");
    // ソ_C4.wav matches no file on disk, so the name reaches the resampler unchanged and the file
    // appears under that UTF-8 name.
    EXPECT_TRUE(TestFolder::Exists(InProject("ソ_C4.wav")));
    // del matched 表*.frq against the file named by its CP932 bytes, so wildcards also compare
    // names by their text.
    EXPECT_FALSE(TestFolder::Exists(root_ + "/my bank/\x95\x5c_wav.frq"));
}

TEST_F(RenderBatchTest, ALineOutsideTheAcceptedSetStopsTheRun) {
    const char* lines[] = {"echo hello",     "\"%tool%\" x > log.txt", "%tool% unquoted",
                           "start calc",     "goto nowhere",           "call %prog%",
                           "call %helper% x"};
    // bad_helper.bat runs a tool and a rem before its dir line, so the call %helper% case stops
    // partway through a called batch.
    folder_.Write("render root/proj dir/bad_helper.bat", BatchBytes("@\"%tool%\" inside\nrem ok\ndir\n"));
    // Every one of these lines stops the run. That includes dir inside the called helper, which
    // shows that a stop in a called batch stops the batch that called it.
    for (const char* line : lines) {
        std::filesystem::remove(root_ + "/fake tools/calls.log");
        WriteBatch("bad.bat",
                   std::string("@set tool=ROOT/fake tools/splicer\n@set prog=ROOT/fake tools/splicer\n"
                               "@set helper=bad_helper.bat\n\"%tool%\" before\n") +
                       line + "\n\"%tool%\" after\n");
        // errors_ is emptied for each line, so the colon check sees only this run's message.
        errors_.str("");
        EXPECT_EQ(Run("bad.bat"), BatchRunner::Stopped) << line;
        EXPECT_EQ(TestFolder::Read(root_ + "/fake tools/calls.log").find("after"), std::string::npos) << line;
        EXPECT_NE(errors_.str().find(":"), std::string::npos) << line;
    }
}

TEST_F(RenderBatchTest, BatchVariablesNeverReachTheEnvironmentOfTools) {
    // The probe writes its environment's values of tool and VOKO_PROBE, or "unset" for each one
    // missing. Both must stay unset although the batch set them.
    folder_.Write("render root/fake tools/probe",
                  "#!/bin/sh\necho \"${tool-unset} ${VOKO_PROBE-unset}\" > probe.txt\n", true);
    WriteBatch("probe.bat", "@set tool=ROOT/fake tools/probe\n@set VOKO_PROBE=leak\n\"%tool%\"\n");
    EXPECT_EQ(Run("probe.bat"), BatchRunner::Completed) << errors_.str();
    EXPECT_EQ(TestFolder::Read(InProject("probe.txt")), "unset unset\n");
}

TEST_F(RenderBatchTest, AToolThatCannotStartIsReportedAndTheRunGoesOn) {
    // Missing, or there but refused by the system when started (its interpreter is missing).
    folder_.Write("render root/fake tools/no interpreter", "#!/no/such/interpreter\n", true);
    // A tool fails to start either because the file is absent or because exec is refused when its
    // #! interpreter does not exist. Either way the message names the tool, the next tool line
    // still runs, and the run ends as SomethingFailed.
    for (const char* tool : {"nothing here", "no interpreter"}) {
        WriteBatch("missing.bat", "@set tool=ROOT/fake tools/" + std::string(tool) + R"(
@set resamp=ROOT/fake tools/splicer
"%tool%" first
"%resamp%" second
)");
        std::filesystem::remove(root_ + "/fake tools/calls.log");
        errors_.str("");
        EXPECT_EQ(Run("missing.bat"), BatchRunner::SomethingFailed) << tool;
        EXPECT_NE(errors_.str().find(tool), std::string::npos) << errors_.str();
        EXPECT_EQ(Log(), "splicer [second]\n") << tool;
    }
    // Checked after the loop, so this covers the message of the last case, the missing
    // interpreter.
    EXPECT_NE(errors_.str().find("cannot start"), std::string::npos) << errors_.str();
}

// A called batch is read again at each call: one rewritten between calls (here to the same size, within
// one tick of the file clock) runs as it now reads, also when it rewrites itself while it runs.
TEST_F(RenderBatchTest, ACalledBatchRewrittenBetweenCallsRunsAsItNowReads) {
    WriteBatch("one.bat", "@\"%tool%\" one\n");
    WriteBatch("two.bat", "@\"%tool%\" two\n");
    // self.bat overwrites helper.bat while it is itself running as helper.bat, then calls it, so
    // that call must read two.bat's lines.
    WriteBatch("self.bat", "@\"%tool%\" self\n@copy /Y \"two.bat\" \"helper.bat\"\n@call helper.bat\n");
    WriteBatch("main.bat", R"(@set tool=ROOT/fake tools/splicer
@copy /Y "one.bat" "helper.bat"
@call helper.bat
@copy /Y "two.bat" "helper.bat"
@call helper.bat
@copy /Y "self.bat" "helper.bat"
@call helper.bat
)");
    EXPECT_EQ(Run("main.bat"), BatchRunner::Completed) << errors_.str();
    // Four calls in order: one, two, self, then two from inside self.
    EXPECT_EQ(Log(), "splicer [one]\nsplicer [two]\nsplicer [self]\nsplicer [two]\n");
}

// A tool that exits non-zero or is ended by a signal makes the whole run fail, though the run goes on
// to its end; a tool that exits 0 does not.
TEST_F(RenderBatchTest, AToolThatFailsMakesTheRunFail) {
    // The probe exits 0, 1 or 255, or kills itself with signal 9; only exit 0 leaves the status
    // Completed.
    const struct {
        const char* name;
        const char* script;
        BatchRunner::Status status;
    } tools[] = {
        {"succeeds", "#!/bin/sh\nexit 0\n", BatchRunner::Completed},
        {"exits 1", "#!/bin/sh\nexit 1\n", BatchRunner::SomethingFailed},
        {"exits 255", "#!/bin/sh\nexit 255\n", BatchRunner::SomethingFailed},
        {"killed", "#!/bin/sh\nkill -9 $$\n", BatchRunner::SomethingFailed},
    };
    for (const auto& t : tools) {
        folder_.Write("render root/fake tools/probe", t.script, true);
        WriteBatch("probe.bat",
                   "@set resamp=ROOT/fake tools/probe\n@set tool=ROOT/fake tools/splicer\n"
                   "\"%resamp%\" note\n\"%tool%\" after\n");
        std::filesystem::remove(root_ + "/fake tools/calls.log");
        EXPECT_EQ(Run("probe.bat"), t.status) << t.name << ": " << errors_.str();
        // The splicer line after the probe runs in every case, so a failing tool is recorded and
        // the run does not stop.
        EXPECT_EQ(Log(), "splicer [after]\n") << t.name;
    }
}

// A copy that cannot read a source, or a del that cannot remove a file that exists, fails the run; a
// del of a missing file stays harmless.
TEST_F(RenderBatchTest, FailedDelAndCopyFailTheRun) {
    // A del of a file that does not exist completes without error.
    WriteBatch("gone.bat", "del \"missing.wav\"\n");
    EXPECT_EQ(Run("gone.bat"), BatchRunner::Completed) << errors_.str();
    WriteBatch("copy.bat", "copy /Y \"no.whd\" /B + \"no.dat\" /B \"out.wav\"\n");
    // With both sources missing the copy fails and leaves no destination file.
    EXPECT_EQ(Run("copy.bat"), BatchRunner::SomethingFailed);
    EXPECT_FALSE(std::filesystem::exists(InProject("out.wav")));
    folder_.Write("render root/proj dir/locked/old.wav", "old");
    WriteBatch("del.bat", "del \"locked\\old.wav\"\n");
    {
        // For this scope the folder is read-only, so del cannot remove old.wav; the test stops
        // when locked.Works() is false.
        const ReadOnlyFolder locked(InProject("locked"));
        ASSERT_TRUE(locked.Works()) << locked.Missing();
        EXPECT_EQ(Run("del.bat"), BatchRunner::SomethingFailed);
    }
    // After the scope ends the file still holds its text, so the failed del removed nothing.
    EXPECT_EQ(TestFolder::Read(InProject("locked/old.wav")), "old");
}

// A NUL byte would cut an operand short in the programs the batch starts: the batch is refused whole,
// before any line runs, as text outside the code page is.
TEST_F(RenderBatchTest, ABatchHoldingANulByteRunsNothing) {
    folder_.Write("render root/proj dir/keep.wav", "keep");
    // The NUL comes in the last line, after a tool line that would have logged. The length 21
    // keeps the NUL and the bytes after it, which the string would otherwise end at.
    folder_.Write(
        "render root/proj dir/nul.bat",
        Replace(BatchBytes("@set tool=ROOT/fake tools/splicer\n\"%tool%\" first\n"), "ROOT", root_) +
            std::string("del \"keep.wav\0.bak\"\r\n", 21));
    // Stopped, with no calls.log at all, shows the whole file was checked before its first line
    // ran.
    EXPECT_EQ(Run("nul.bat"), BatchRunner::Stopped);
    EXPECT_NE(errors_.str().find("NUL"), std::string::npos) << errors_.str();
    EXPECT_EQ(TestFolder::Read(InProject("keep.wav")), "keep");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/fake tools/calls.log"));
}

}  // namespace
