// Whole runs of both builds on awkward inputs, and what stands under the output name after a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "NoteJob.h"
#include "ResampleFlow.h"
#include "TestAudio.h"

namespace {

using testaudio::TempDir;

std::vector<std::int16_t> Pcm(const std::vector<double>& x) {
    std::vector<std::int16_t> pcm;
    for (double v : x) pcm.push_back(static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0)));
    return pcm;
}

int Render(const ResamplerBuild& build, const std::vector<std::string>& args, std::string* text = nullptr) {
    std::ostringstream out;
    const int code = RunResampler(build, args, out);
    if (text) *text = out.str();
    return code;
}

// Unpitched, very low, very short and silent samples render with every stage of both builds at work.
TEST(RenderedNotes, AwkwardInputsRenderInBothBuilds) {
    const struct {
        const char* name;
        std::vector<double> samples;
    } inputs[] = {
        {"unvoiced", notejob::WhiteNoise(13000)},
        {"very_low", notejob::Harmonics(13000, 45.0)},
        {"very_short", notejob::Sine(100, 300.0)},
        {"silent", std::vector<double>(13000, 0.0)},
    };
    const struct {
        const ResamplerBuild& build;
        const char* flags;
    } runs[] = {
        {ResamplerBuild::Resampler(), ""},
        {ResamplerBuild::Resampler(), "B80h30H20g40Y20A5C70F1"},
        {ResamplerBuild::Warbler(), ""},
        {ResamplerBuild::Warbler(), "B20b40c30C20D20E20H10P95g-30u60x4v-12"},
        {ResamplerBuild::Warbler(), "Wg80"},
    };
    TempDir dir;
    for (const auto& input : inputs) {
        const std::string in = dir.Path(std::string(input.name) + ".wav");
        testaudio::WriteFile(in, testaudio::Wav(Pcm(input.samples)));
        for (const auto& run : runs) {
            const std::string out = dir.Path("out.wav");
            std::string text;
            // A stretch, a fixed part, a required length, a volume, half modulation and a bend.
            const int code = Render(run.build, {in, out, "G#3", "130", run.flags, "10", "400", "60", "5", "90", "50",
                                                "!120", "AABk#20#"}, &text);
            EXPECT_EQ(code, 0) << input.name << " " << run.flags << "\n" << text;
            EXPECT_TRUE(std::filesystem::exists(out)) << input.name << " " << run.flags;
            std::filesystem::remove(out);
        }
    }
}

// A run that cannot make its note leaves nothing under the output name, so the joining tool cannot take
// an older note for this one; an output that is the input itself is refused, and the input stays.
TEST(RenderedNotes, FailedRunLeavesNoOlderNote) {
    TempDir dir;
    const std::string in = dir.Path("in.wav");
    const std::string eightBit = dir.Path("eight.wav");
    testaudio::WavSpec layout;
    layout.bits = 8;
    testaudio::WriteFile(eightBit, testaudio::Wav(testaudio::Sine(2000, 220, 44100), layout));
    const struct {
        const char* name;
        std::string input;
        const char* time;
    } failures[] = {
        {"missing input", dir.Path("missing.wav"), "100"},
        {"not 16 bit", eightBit, "100"},
        {"bad time", in, "-5"},
    };
    for (const auto& f : failures) {
        testaudio::WriteFile(in, testaudio::Wav(testaudio::Sine(4410, 220, 44100)));
        const std::string out = dir.Path("out.wav");
        testaudio::WriteFile(out, "an older note");
        EXPECT_EQ(Render(ResamplerBuild::Resampler(), {f.input, out, "A3", f.time}), -1) << f.name;
        EXPECT_FALSE(std::filesystem::exists(out)) << f.name;
        EXPECT_TRUE(std::filesystem::exists(in)) << f.name;
    }

    EXPECT_EQ(Render(ResamplerBuild::Warbler(), {in, in, "A3", "-5"}), -1);
    EXPECT_EQ(testaudio::ReadFile(in), testaudio::Wav(testaudio::Sine(4410, 220, 44100)));
    EXPECT_EQ(Render(ResamplerBuild::Warbler(), {in, in, "A3", "100"}), -1);
    EXPECT_EQ(testaudio::ReadFile(in), testaudio::Wav(testaudio::Sine(4410, 220, 44100)));
}

}  // namespace
