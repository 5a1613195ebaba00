// The resampler programs end to end: usage, input errors, length rules and the written note.
#include <gtest/gtest.h>

#include "../support/OutsideTools.h"
#include "ResampleFlow.h"
#include "TestAudio.h"

using namespace testaudio;

namespace {

std::string Join(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) line += " " + Quote(a);
    return line;
}

RunResult Resample(const std::string& program, const std::vector<std::string>& args) {
    return RunCommand(Program(program) + Join(args));
}

std::string UsageOf(const char* version, const char* program) {
    return std::string(version) + "Usage is ...\n" + program +
           ".exe <input wavfile> <output file> <pitch_percent> <time_percent>"
           " [<flags> [<offset> <length_require> [<fixed length> [<end_blank> [<volume> [<modulation> [<pich "
           "bend>...]]]]]]]\n"
           "flags:\n    N : No formant filter\n    G : (Re)Genetate frequency list\n"
           "    T : Export text frequency list\n    B : Bressiness parameter. B0..B100, default B50\n"
           "ex :\nresampler.exe infile.wav outfile.wav 120 100 GB60\n";
}

}  // namespace

TEST(ResampleFlow, TooFewArgumentsPrintTheBuildsUsageAndExit255) {
    const struct {
        const char* program;
        std::string usage;
    } builds[] = {{"resampler", UsageOf("Voice Resampler Tool Ver5.42\n", "resampler")},
                  {"warbler", UsageOf("Voice Resampler Ver7.62deb\n", "warbler")}};
    for (const auto& b : builds) {
        for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "100"}}) {
            const RunResult r = Resample(b.program, args);
            EXPECT_EQ(r.exitCode, 255) << b.program;
            EXPECT_EQ(r.output, b.usage) << b.program;
        }
    }
}

TEST(ResampleFlow, InputsThatCannotBeUsedExit255WithTheirMessage) {
    TempDir dir;
    WavSpec eight;
    eight.bits = 8;
    WriteFile(dir.Path("eight.wav"),
              Riff({Chunk("fmt ", FmtBody(eight)), Chunk("data", std::string(100, '\x80'))}));
    WavSpec noAlign;
    noAlign.blockAlign = 0;
    WriteFile(dir.Path("align0.wav"), Wav(Sine(100, 440, 44100), noAlign));
    WriteFile(dir.Path("upper.AIFF"), Aiff(Sine(100, 440, 44100), 1, 44100, 100));
    WriteFile(dir.Path("lower.aiff"), Aiff(Sine(100, 440, 44100), 1, 44100, 100, 8));
    const struct {
        const char* input;
        std::string output;
    } cases[] = {
        {"eight.wav", "read=100\nfile format error.(16 bit only.\n\n"},
        {"align0.wav", "file load error.\n"},
        {"missing.wav", "file load error.\n"},
        {"upper.AIFF", "file format error.\n\nfile load error.\n"},
        {"lower.aiff", "16ビットフォーマットではありません\n"},
        {"missing.aiff", "ファイルが開けません\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = Resample("resampler", {dir.Path(c.input), dir.Path("out.wav"), "100", "100"});
        EXPECT_EQ(r.exitCode, 255) << c.input;
        EXPECT_EQ(r.output, c.output) << c.input;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav"))) << c.input;
    }
}

// Output sample counts of the length rules, as another program reads the written file.
TEST(ResampleFlow, LengthRulesGiveTheOutputSampleCount) {
    ASSERT_TRUE(OutsideTools::Have("soxi"));
    TempDir dir;
    WriteFile(dir.Path("s44.wav"), Wav(Sine(44100, 220, 44100)));
    WriteFile(dir.Path("s22.wav"), Wav(Sine(22050, 220, 22050), WavSpec{1, 1, 22050, 16, -1, 16}));
    WriteFile(dir.Path("short.wav"), Wav(Sine(8820, 220, 44100)));
    WriteFile(dir.Path("tiny.wav"), Wav(Sine(4410, 220, 44100)));
    WriteFile(dir.Path("short22.wav"), Wav(Sine(4410, 220, 22050), WavSpec{1, 1, 22050, 16, -1, 16}));
    const struct {
        const char* name;
        std::vector<std::string> args;  // after input and output
        int samples;
    } cases[] = {
        {"four arguments", {"100", "100"}, 44100},
        {"time 200", {"100", "200"}, 88200},
        {"time not a number", {"100", "x"}, 44100},
        {"offset without length", {"100", "100", "", "500"}, 44100},
        {"offset 0 with length: input cut", {"100", "100", "", "0", "500"}, 22094},
        {"negative end blank", {"100", "100", "", "100", "0", "0", "-200"}, 8820},
        {"positive end blank", {"100", "100", "", "0", "0", "0", "250"}, 33074},
        {"required below fixed", {"100", "100", "", "0", "100", "200"}, 4454},
        {"required below fixed, half rate", {"100", "100", "", "0", "100", "200"}, 8908},
        {"long input cut, not stretched", {"100", "100", "", "50", "300", "100"}, 13274},
        {"short input stretched", {"100", "100", "", "0", "1000", "50"}, 44144},
        {"offset past the end: empty note", {"100", "100", "", "500", "300"}, 0},
        {"fixed part longer than the used input", {"100", "100", "", "0", "500", "200"}, 22094},
        {"four arguments, half rate", {"100", "100"}, 44100},
        // q = 0.5: the fixed 50 ms are 1102.5 input samples (2205 output samples) of the 4410 - 1 used;
        // 1001 ms required are 44144.1 output samples, so the other 3306.5 input samples stretch to
        // 44144.1 - 2205 = 41939.1 output samples, a time factor of 41939.1 * 0.5 / 3306.5;
        // t = (3306.5 * factor + 1102.5) / 0.5 = 44144.1, rounded 44144.
        {"short input stretched, half rate", {"100", "100", "", "0", "1000", "50"}, 44144},
    };
    const char* inputs[] = {"s44.wav",   "s44.wav",  "s44.wav",  "s44.wav", "s44.wav",
                            "s44.wav",   "s44.wav",  "s44.wav",  "s22.wav", "s44.wav",
                            "short.wav", "tiny.wav", "tiny.wav", "s22.wav", "short22.wav"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string out = dir.Path("out" + std::to_string(i) + ".wav");
        std::vector<std::string> args = {dir.Path(inputs[i]), out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Resample(i % 2 ? "warbler" : "resampler", args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("完了しました。\n生成ファイル：" + out + "\n"), std::string::npos)
            << r.output;
        EXPECT_EQ(RunCommand("soxi -s " + Quote(out)).output, std::to_string(c.samples) + "\n");
    }
}

TEST(ResampleFlow, MessagesOfTheLengthSteps) {
    TempDir dir;
    WriteFile(dir.Path("in.wav"), Wav(Sine(44100, 220, 44100)));
    const std::string out = dir.Path("out.wav");
    const RunResult cut = Resample(
        "resampler", {dir.Path("in.wav"), out, "100", "100", "", "100", "0", "50", "-200", "80", "30"});
    EXPECT_EQ(cut.exitCode, 0);
    // The sample's frequency table is built between reading it and the length steps.
    EXPECT_EQ(cut.output.rfind("read=88200\n周波数表作成中\n", 0), 0u) << cut.output;
    EXPECT_NE(cut.output.find("\rfixed:2205.000\n終りのブランク 0.000\nボリューム 80.000%\n"
                              "モジュレーション 30.000%\n伸縮なし\n長さ 8820 → 8820\n処理開始\n"),
              std::string::npos)
        << cut.output;
    const RunResult stretched = Resample("resampler", {dir.Path("in.wav"), out, "100", "150"});
    EXPECT_NE(stretched.output.find("fixed:0.000\nピッチ 100.000%\nタイム 150.000%\n長さ 44100 → 66150\n"),
              std::string::npos)
        << stretched.output;
    const RunResult bent = Resample("warbler", {dir.Path("in.wav"), out, "100", "100", "", "0", "1000", "0",
                                                "0", "100", "100", "!120", "AA#20#"});
    EXPECT_NE(bent.output.find("長さ 44099 → 44144\n! split=192 step=230\n処理開始\n"), std::string::npos)
        << bent.output;
}

TEST(ResampleFlow, WrittenNoteIsACanonicalWav) {
    ASSERT_TRUE(OutsideTools::Have("sox"));
    TempDir dir;
    WriteFile(dir.Path("in.wav"), Wav(Sine(4410, 220, 44100)));
    const std::string out = dir.Path("out.wav");
    ASSERT_EQ(Resample("resampler", {dir.Path("in.wav"), out, "100", "100"}).exitCode, 0);
    const std::string bytes = ReadFile(out);
    ASSERT_EQ(bytes.size(), 44u + 2 * 4410);
    EXPECT_EQ(bytes.substr(0, 44), "RIFF" + Le32(36 + 8820) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(1) +
                                       Le32(44100) + Le32(88200) + Le16(2) + Le16(16) + "data" + Le32(8820));
    EXPECT_EQ(RunCommand("sox " + Quote(out) + " -n stat 2>&1 | grep -c 'Samples read'").output, "1\n");
}

TEST(ResampleFlow, PathsInTheBatchFormAreMapped) {
    TempDir dir;
    WriteFile(dir.Path("in.wav"), Wav(Sine(4410, 220, 44100)));
    // A render batch writes "<bank>\<sample>" and "<cache>\<note>", and banks made elsewhere differ in case.
    const auto windowsForm = [](std::string path, const std::string& name) {
        return path.substr(0, path.rfind('/')) + "\\" + name;
    };
    const RunResult r = Resample("resampler", {windowsForm(dir.Path("in.wav"), "IN.WAV"),
                                               windowsForm(dir.Path("out.wav"), "out.wav"), "100", "100"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadFile(dir.Path("out.wav")).size(), 44u + 2 * 4410);
}

// A bank unpacked from a Windows archive names its samples by their CP932 bytes (ソ is 83 5C): a sample
// is found by its text or by those bytes, its table is made anew beside it under a name in the same
// bytes, and its note is the one an ordinary name gives. A "\" after the UTF-8 folder "あ" (E3 81 82)
// still separates, though CP932 would read 82 5C as a pair.
TEST(ResampleFlow, SamplesNamedInCp932BytesGetTheirTablesAndNotes) {
    TempDir dir;
    const std::string sample = Wav(Sine(4410, 220, 44100));
    WriteFile(dir.Path("plain.wav"), sample);
    ASSERT_EQ(Resample("resampler", {dir.Path("plain.wav"), dir.Path("plain note.wav"), "C4", "100", "GN"})
                  .exitCode,
              0);
    const std::string table = ReadFile(dir.Path("plain_wav.frq"));
    const std::string note = ReadFile(dir.Path("plain note.wav"));
    ASSERT_GT(table.size(), 40u);
    ASSERT_GT(note.size(), 44u);
    const std::string utf8Folder = "\xe3\x81\x82";
    for (const std::string& folder : {std::string("bank"), utf8Folder}) {
        std::filesystem::create_directories(dir.Path(folder));
        WriteFile(dir.Path(folder + "/\x83\x5c.wav"), sample);
    }
    const std::string root = dir.Path("");
    struct Case {
        std::string written;
        std::string folder;
    } cases[] = {
        {root + "bank/\x83\x5c.wav", "bank"},
        {root + "bank\\\x83\x5c.wav", "bank"},
        {root + "bank\\ソ.WAV", "bank"},
        {root + "あ\\ソ.wav", utf8Folder},
        {root + utf8Folder + "\\\x83\x5c.wav", utf8Folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string ownTable = dir.Path(c.folder + "/\x83\x5c_wav.frq");
        WriteFile(ownTable, "FREQ0003 an old table");
        std::filesystem::remove(dir.Path("note.wav"));
        const RunResult r = Resample("resampler", {c.written, dir.Path("note.wav"), "C4", "100", "GN"});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(ReadFile(ownTable), table);
        EXPECT_EQ(ReadFile(dir.Path("note.wav")), note);
    }
}

// The voice-bank tools render to "nul" to have only the frequency table made: the note goes nowhere, in
// whatever letter case or folder the name comes, and a file that happens to bear the name is left alone.
TEST(ResampleFlow, NullDeviceOutputWritesNoFile) {
    TempDir dir;
    WriteFile(dir.Path("in.wav"), Wav(Sine(4410, 220, 44100)));
    std::filesystem::create_directories(dir.Path("keep"));
    WriteFile(dir.Path("keep/nul"), "not a note");
    for (const char* output : {"nul", "NUL", "keep\\Nul"}) {
        SCOPED_TRACE(output);
        std::filesystem::remove(dir.Path("in_wav.frq"));
        const RunResult r = RunCommand("cd " + Quote(dir.Path("")) + " && " + Program("resampler") +
                                       Join({"in.wav", output, "100", "100", "GN", "0", "100"}));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(std::filesystem::exists(dir.Path("in_wav.frq")));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("nul")));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("NUL")));
        EXPECT_EQ(ReadFile(dir.Path("keep/nul")), "not a note");
    }
}

// Failures that once passed for success, and lengths the note cannot have, end with -1 and a message.
TEST(ResampleFlow, FailuresAreReportedWithExitCode255) {
    TempDir dir;
    WriteFile(dir.Path("in.wav"), Wav(Sine(4410, 220, 44100)));
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"output folder missing",
         {dir.Path("in.wav"), dir.Path("no/out.wav"), "100", "100"},
         "file write error."},
        {"negative time", {dir.Path("in.wav"), dir.Path("out.wav"), "100", "-50"}, "time_percent error.\n"},
        {"zero time", {dir.Path("in.wav"), dir.Path("out.wav"), "100", "0"}, "time_percent error.\n"},
        {"endless note", {dir.Path("in.wav"), dir.Path("out.wav"), "100", "1e12"}, "length error.\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = Resample("resampler", c.args);
        EXPECT_EQ(r.exitCode, 255) << c.name;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
        EXPECT_EQ(r.output.find("完了しました"), std::string::npos) << c.name;
    }
}

// An output that names the input in another letter case, or through another path, would overwrite the
// sample itself: the run is refused and the sample stays as it was.
TEST(ResampleFlow, OutputNamingTheInputIsRefused) {
    TempDir dir;
    const std::string sample = Wav(Sine(4410, 220, 44100));
    WriteFile(dir.Path("a.wav"), sample);
    for (const char* output : {"A.WAV", "a.wav", "./a.wav"}) {
        for (const char* program : {"resampler", "warbler"}) {
            const RunResult r = RunCommand("cd " + Quote(dir.Path("")) + " && " + Program(program) +
                                           Join({"A.WAV", output, "C4", "100"}));
            EXPECT_EQ(r.exitCode, 255) << program << " " << output;
            EXPECT_NE(r.output.find("is the input file"), std::string::npos) << r.output;
            EXPECT_EQ(ReadFile(dir.Path("a.wav")), sample) << program << " " << output;
        }
    }
}

// The note reaches its name whole or not at all: a write cut short by the file size limit fails, leaves
// the older note byte for byte and no temporary file; a run killed by that limit (SIGXFSZ) leaves nothing
// under a new name (only a hidden temporary, which nothing takes for a note).
TEST(ResampleFlow, CutWritesNeverReachTheOutputName) {
    const auto visible = [](const TempDir& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const char* program : {"resampler", "warbler"}) {
        TempDir dir;
        WriteFile(dir.Path("in.wav"), Wav(Sine(44100, 220, 44100)));
        WriteFile(dir.Path("old.wav"), "an older note");
        const std::string cd = "cd " + Quote(dir.Path("")) + " && ";
        // The table is built first without a limit, so only the note's write meets it.
        ASSERT_EQ(RunCommand(cd + Program(program) + Join({"in.wav", "nul", "C4", "100"})).exitCode, 0);
        const RunResult full = RunCommand(cd + "trap '' XFSZ; ulimit -f 20; " + Program(program) +
                                          Join({"in.wav", "old.wav", "C4", "100", "N"}));
        EXPECT_EQ(full.exitCode, 255) << program;
        EXPECT_NE(full.output.find("file write error."), std::string::npos) << full.output;
        EXPECT_EQ(ReadFile(dir.Path("old.wav")), "an older note") << program;
        EXPECT_EQ(visible(dir), (std::vector<std::string>{"in.wav", "in_wav.frq", "old.wav"})) << program;

        RunCommand(cd + "ulimit -f 20; " + Program(program) + Join({"in.wav", "new.wav", "C4", "100", "N"}) +
                   " 2>/dev/null");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("new.wav"))) << program;
    }
}

// Numbers far outside any sung note end the run at once (clamped or refused), never in an endless loop.
TEST(ResampleFlow, FarOutNumbersEndAtOnce) {
    TempDir dir;
    WriteFile(dir.Path("in.wav"), Wav(Sine(22050, 220, 44100)));
    const std::vector<std::vector<std::string>> cases = {
        {"C4", "100", "N", "0", "400", "0", "0", "100", "1e30"},
        {"C4", "100", "N", "0", "400", "0", "0", "100", "-1e30"},
        {"1e30", "100", "N", "0", "400"},
        {"-1e30", "100", "N", "0", "400"},
        {"C4", "100", "N", "0", "400", "0", "0", "100", "100", "1e30", "-1e30", "1e30"},
        {"C4", "100", "A1e30g1e30Y1e30B1e30f1e30H1e30h1e30", "1e30", "400", "1e30", "-1e30", "1e30"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{dir.Path("in.wav"), dir.Path("out.wav")};
        args.insert(args.end(), c.begin(), c.end());
        for (const char* program : {"resampler", "warbler"}) {
            // timeout ends a run that hangs with 124.
            const RunResult r = RunCommand("timeout 20 " + Program(program) + Join(args) + " >/dev/null");
            EXPECT_NE(r.exitCode, 124) << program << Join(c);
        }
    }
}
