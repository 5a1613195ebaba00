// The formant filter: spectra, envelope transfer from the input, its flags and guards against bad values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <numbers>
#include <string>
#include <vector>

#include "FormantFilter.h"
#include "Fft.h"
#include "NoteJob.h"
#include "ResamplerFlags.h"

namespace {

using namespace notejob;

TEST(PowerSpectrum, MagnitudesOfASineAndOfAConstant) {
    Fft fft(256);
    std::vector<double> x(256);
    for (int i = 0; i < 256; ++i) x[i] = 1000 * std::cos(2 * std::numbers::pi * 20 * i / 256) + 300;
    const double half = power_spectrum(x.data(), fft);
    EXPECT_NEAR(x[0], 150.0, 1e-9);   // constant x mean Hann weight 0.5
    EXPECT_NEAR(x[20], 250.0, 1e-9);  // amplitude / 2 x 0.5
    EXPECT_NEAR(x[236], 250.0, 1e-9);
    EXPECT_NEAR(x[19], 125.0, 1e-9);  // Hann side lobes
    EXPECT_NEAR(x[50], 0.0, 1e-9);
    double sum = 0;
    for (double v : x) sum += v;
    EXPECT_NEAR(half, sum / 2, 1e-9);
}

// A filter run over a note made from a 44100 Hz input, one output sample per input sample.
struct FilterRun {
    std::vector<std::int16_t> samples;
    FormantFilterSource source;
    std::vector<double> frequencies;

    explicit FilterRun(const std::vector<double>& input, double pitch = 200.0) : frequencies(input.size() / 256 + 2, pitch) {
        samples.assign(input.size() + 3072, 0);
        for (std::size_t i = 0; i < input.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(std::clamp(input[i], -32767.0, 32767.0));
        }
        source.samples = &samples;
        source.n = static_cast<std::int64_t>(input.size());
        source.frameFrequencies = frequencies;
        source.average = pitch;
    }

    double Filter(bool fine, std::vector<double>& note, const FormantFilterSettings& settings = {},
                  const char* flags = "", double target = 200.0) {
        std::vector<double> noise(note.size(), 0.0);
        return Filter(fine, note, noise, settings, flags, target);
    }

    double Filter(bool fine, std::vector<double>& note, std::vector<double>& noise,
                  const FormantFilterSettings& settings, const char* flags, double target) {
        const int t = static_cast<int>(note.size());
        if (fine) return formant_filter(note, noise, t, source, settings, {{}, 256, false, target}, ResamplerFlags(flags), nullptr);
        return formant_filter_256(note, t, source, settings, target, ResamplerFlags(flags), nullptr);
    }
};

class BothBuilds : public testing::TestWithParam<bool> {};

// A note that already has the input's spectrum comes out as it went in, to its last sample.
TEST_P(BothBuilds, NoteLikeItsInputIsKept) {
    const std::vector<double> input = Harmonics(20000, 200.0, 3000.0);
    FilterRun run(input);
    std::vector<double> note(input.begin(), input.end());
    const double peak = run.Filter(GetParam(), note);
    double err = 0, ref = 0, largest = 0;
    for (std::size_t i = 1024; i < note.size(); ++i) {
        err += (note[i] - input[i]) * (note[i] - input[i]);
        ref += input[i] * input[i];
        largest = std::max(largest, std::fabs(note[i]));
    }
    EXPECT_LT(std::sqrt(err / ref), 0.05);
    EXPECT_GE(peak, largest);
}

// A flat note takes the input's envelope: with a muffled input its upper band falls far below its
// lower one.
TEST_P(BothBuilds, FlatNoteTakesTheInputsEnvelope) {
    std::vector<double> muffled = WhiteNoise(30000, 8000.0, 7);
    for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t i = 1; i < muffled.size(); ++i) muffled[i] = 0.3 * muffled[i] + 0.7 * muffled[i - 1];
    }
    FilterRun run(muffled);
    std::vector<double> note = WhiteNoise(30000, 3000.0, 99);
    const double before = BandEnergy(note, 4096, 26000, 6000, 9000) / BandEnergy(note, 4096, 26000, 200, 1500);
    run.Filter(GetParam(), note);
    const double after = BandEnergy(note, 4096, 26000, 6000, 9000) / BandEnergy(note, 4096, 26000, 200, 1500);
    EXPECT_LT(10 * std::log10(after / before), -20.0);
}

// Values that would divide by zero or take the log of zero leave no NaN or infinity in the note.
TEST_P(BothBuilds, GuardsKeepTheNoteFinite) {
    struct Case {
        const char* name;
        bool silentInput, silentNote;
        double fixedIn, n, fce, gender;
    };
    const std::vector<Case> cases = {
        {"silent_input", true, false, 0, 20000, 1, 1},
        {"silent_note", false, true, 0, 20000, 1, 1},
        {"no_strength_on_silence", true, false, 0, 20000, 0, 1},
        {"negative_strength_on_silence", true, false, 0, 20000, -0.5, 1},
        {"note_inside_its_fixed_part", false, false, 30000, 20000, 1, 1},
        {"fixed_part_ends_with_the_note", false, false, 20000, 20000, 1, 1},
        {"used_input_shorter_than_fixed", false, false, 5000, 4000, 1, 1},
        {"strongly_compressed", false, false, 0, 20000 * 9, 1, 1},
        {"widest_gender", false, false, 0, 20000, 1, 3.1623},
        {"narrowest_gender", false, false, 0, 20000, 1, 0.3162},
    };
    for (const Case& c : cases) {
        const std::vector<double> input = c.silentInput ? std::vector<double>(200000, 0.0) : WhiteNoise(200000, 8000, 3);
        FilterRun run(input);
        run.source.n = static_cast<std::int64_t>(c.n);
        run.source.fixedIn = c.fixedIn;
        std::vector<double> note = c.silentNote ? std::vector<double>(20000, 0.0) : Harmonics(20000, 150.0, 3000.0);
        FormantFilterSettings settings;
        settings.fce = c.fce;
        settings.gender = c.gender;
        const double peak = run.Filter(GetParam(), note, settings);
        EXPECT_TRUE(std::isfinite(peak)) << c.name;
        for (std::size_t i = 0; i < note.size(); ++i) ASSERT_TRUE(std::isfinite(note[i])) << c.name << " " << i;
    }
}

// A note compressed so far that one transform no longer fits in twice its span (by more than 2 in
// warbler, 8 in resampler) gets no note spectrum: its gains stay 1.
TEST_P(BothBuilds, StronglyCompressedNoteIsOnlyOverlapAdded) {
    const std::vector<double> input = WhiteNoise(200000, 8000, 5);
    FilterRun run(input);
    std::vector<double> note = Harmonics(20000, 300.0, 3000.0);
    const std::vector<double> original = note;
    run.source.n = 180000;
    run.Filter(GetParam(), note);
    for (std::size_t i = 0; i < note.size(); ++i) ASSERT_NEAR(note[i], original[i], 1e-6) << i;
}

INSTANTIATE_TEST_SUITE_P(Filters, BothBuilds, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "warbler" : "resampler"); });

// Flag S dumps 128 magnitudes per hop of the voiced signal to tmp.bin in the current folder.
TEST(FormantFilter, DumpWritesOneRecordPerHop) {
    const auto dir = std::filesystem::temp_directory_path() / ("voko_dump_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (const bool fine : {false, true}) {
        const std::vector<double> input = Harmonics(8000, 200.0);
        FilterRun run(input);
        std::vector<double> note = input;
        run.Filter(fine, note, {}, "S");
        const int hop = fine ? 512 : 128;
        const auto hops = (note.size() + hop - 1) / hop + 1;  // the last one writes the note's tail
        EXPECT_EQ(std::filesystem::file_size(dir / "tmp.bin"), hops * 128 * sizeof(double)) << fine;
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

struct SplitCase {
    const char* name;
    const char* flags;
    double target;
    double v;  // the gain the flags set
};

class NoiseSplit : public testing::TestWithParam<SplitCase> {};

// warbler's u (cut-off bin), x (cut-off as a multiple of the target) and v (gain in dB): bins below the
// cut-off are scaled by v in the noise, bins above it in the voiced part. Bins are compared by their
// index, unfolded, so a component's mirror bin above 512 always counts as above the cut-off: a low
// component keeps (1 + v) / 2 of the noise and of the voiced part, a high one v of the voiced part.
TEST_P(NoiseSplit, CutOffScalesTheNoiseBelowIt) {
    const SplitCase& c = GetParam();
    const double low = 1000.0, high = 8000.0;  // bins 23 and 186
    std::vector<double> mix(16384);
    for (std::size_t i = 0; i < mix.size(); ++i) {
        mix[i] = 3000 * std::sin(2 * std::numbers::pi * low * i / kRate) +
                 3000 * std::sin(2 * std::numbers::pi * high * i / kRate);
    }
    FilterRun run(mix);
    std::vector<double> note = mix, noise = mix;
    run.Filter(true, note, noise, {}, c.flags, c.target);
    const double half = (1 + c.v) / 2;
    EXPECT_NEAR(Amplitude(noise, low, 4096, 8192) / 3000, half, 0.01) << "noise below";
    EXPECT_NEAR(Amplitude(noise, high, 4096, 8192) / 3000, 1.0, 0.01) << "noise above";
    const double voicedRatio = Amplitude(note, high, 4096, 8192) / Amplitude(note, low, 4096, 8192);
    EXPECT_NEAR(voicedRatio, c.v / half, 0.01) << "voiced above against below";
}

INSTANTIATE_TEST_SUITE_P(
    Flags, NoiseSplit,
    testing::Values(SplitCase{"u_with_v_in_dB", "u100v-20", 200, 0.1}, SplitCase{"v_alone_is_minus_24dB", "u100v", 200, 0.0631},
                    SplitCase{"x_follows_the_target", "x5v-20", 440, 0.1},  // cut-off floor(10.2 x 5) = 51
                    SplitCase{"without_v_nothing_changes", "u100", 200, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Without u or x the noise buffer is left as it is.
TEST(FormantFilter, NoiseUntouchedWithoutCutOff) {
    const std::vector<double> input = Harmonics(8000, 200.0);
    FilterRun run(input);
    std::vector<double> note = input, noise = WhiteNoise(8000);
    const std::vector<double> original = noise;
    run.Filter(true, note, noise, {}, "v-20", 200);
    EXPECT_EQ(noise, original);
}

}  // namespace
