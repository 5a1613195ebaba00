// Robustness of the WAV and AIFF readers against damaged headers (meant for the sanitizer build).
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "TestAudio.h"
#include "WavFile.h"

using namespace testaudio;

namespace {

// Whatever a reader accepts must be safe to index: every frame of the data and the whole tail.
void CheckInvariants(const LoadedSample& s) {
    if (!s.Loaded()) return;
    ASSERT_GT(s.format.blockAlign, 0);
    ASSERT_GE(s.format.channels, 1);
    ASSERT_LE(s.format.channels, 2);
    ASSERT_GT(s.format.sampleRate, 0u);
    const std::uint64_t bytes = std::uint64_t{s.dataSize} + std::uint64_t{kSamplePad} * s.format.blockAlign;
    ASSERT_GE(s.samples.size() * 2, bytes);
    if (s.format.bitsPerSample == 16) {
        std::vector<double> window(static_cast<std::size_t>(s.Frames()) + kSamplePad);
        fetch_samples(window.data(), s.samples, 0, static_cast<int>(window.size()), s.format.channels);
    }
}

// Damages the first bytes of a file (where the headers are) in a reproducible way.
std::string Mutate(std::string bytes, std::mt19937& random) {
    std::uniform_int_distribution<int> kind(0, 4);
    const std::size_t head = std::min<std::size_t>(bytes.size(), 64);
    if (head < 8) return bytes;
    switch (kind(random)) {
        case 0:  // flip bits
            for (int i = 0; i < 3; ++i) bytes[random() % head] ^= static_cast<char>(1 << (random() % 8));
            break;
        case 1:  // an extreme 32-bit value at a random place
            bytes.replace(random() % (head - 4), 4,
                          Le32(random() % 2 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(random())));
            break;
        case 2:  // an extreme 16-bit value
            bytes.replace(random() % (head - 2), 2, Le16(random() % 2 ? 0 : 0xFFFF));
            break;
        case 3:  // cut short
            bytes.resize(random() % bytes.size());
            break;
        default:  // zero a run
            for (std::size_t i = random() % head, e = std::min(bytes.size(), i + 6); i < e; ++i) bytes[i] = 0;
            break;
    }
    return bytes;
}

}  // namespace

TEST(WavFuzz, DamagedHeadersNeverCrashTheReaders) {
    WavSpec stereo;
    stereo.channels = 2;
    WavSpec extensible;
    extensible.fmtSize = 40;
    const auto samples = Sine(300, 440, 44100);
    const std::string seeds[] = {Wav(samples), Wav(samples, stereo),
                                 Riff({Chunk("LIST", "INFOabc"), Chunk("fmt ", FmtBody(extensible)),
                                       Chunk("data", PcmBytes(samples))}),
                                 Aiff(samples, 1, 44100, 300), Aiff(samples, 2, 22050, 150)};
    std::mt19937 random(20240601);
    int loaded = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string& seed = seeds[round % std::size(seeds)];
        const std::string bytes = Mutate(Mutate(seed, random), random);
        std::ostringstream messages;
        std::istringstream wavIn(bytes);
        const LoadedSample wav = read_wav(wavIn, kSamplePad, messages);
        ASSERT_NO_FATAL_FAILURE(CheckInvariants(wav)) << "round " << round;
        std::istringstream aiffIn(bytes);
        const LoadedSample aiff = read_aiff(aiffIn, kSamplePad, messages);
        ASSERT_NO_FATAL_FAILURE(CheckInvariants(aiff)) << "round " << round;
        loaded += wav.Loaded() + aiff.Loaded();
    }
    // The damage leaves some files loadable, so the accepted path is exercised too.
    EXPECT_GT(loaded, 100);
}
