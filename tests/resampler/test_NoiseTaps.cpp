// The noise taps read four at a time give the values of one at a time, to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "NoiseTaps.h"
#include "ResamplerFlags.h"
#include "ResynthSpline.h"

namespace {

struct TapCase {
    int taps;
    double speed, rate, readRate;
};

std::vector<std::int16_t> Signal() {
    std::vector<std::int16_t> data(20000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::int16_t>(9000 * std::sin(i * 0.031) + 4000 * std::sin(i * 0.57) +
                                            static_cast<int>(i * 7919 % 2001) - 1000);
    return data;
}

// The read position sweeps from before the block to past its end, so lanes leave the block, meet its
// ends and the delays wrap, besides the usual reads inside.
TEST(NoiseTaps, FourAtATimeEqualsOneAtATime) {
    if (!NoiseTaps::CanVectorise()) GTEST_SKIP() << "the processor reads taps one at a time";
    const std::vector<std::int16_t> data = Signal();
    SplineBlock block(1408, 3300, 8192 + 256 * 8);
    block.Load(8192, data, 1, static_cast<std::int64_t>(data.size()));
    for (const TapCase& c :
         {TapCase{4, 1.0, 44100, 0.8}, TapCase{8, 1.0, 44100, 0.8}, TapCase{8, 0.7, 48000, 1.3},
          TapCase{4, 1.4, 96000, 0.5}, TapCase{5, 1.0, 44100, 1.0}}) {
        NoiseTaps four(c.taps, c.speed, 0.3, 0.0, 0.0, c.rate, c.rate / 44100.0);
        NoiseTaps one(c.taps, c.speed, 0.3, 0.0, 0.0, c.rate, c.rate / 44100.0, false);
        for (int o = 0; o < 8000; ++o) {
            const double u = 8192 - 1500 + o * 0.6 + 0.013 * o * std::sin(o * 0.001);
            const double l = 90 + 60 * std::sin(o / 700.0);
            const double a = four.Step(o, u, l, c.readRate, block);
            const double b = one.Step(o, u, l, c.readRate, block);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                << c.taps << " taps, sample " << o << ": " << a << " " << b;
        }
    }
}

// With the Y floor at 0 the noise after the fixed part has no weight and is 0; before it the taps
// read as they would with any floor. Where neither mix takes noise (B0; in the warbler also no b, or
// b0) the taps are silent.
TEST(NoiseTaps, SilentWhereTheNoiseHasNoWeight) {
    const std::vector<std::int16_t> data = Signal();
    SplineBlock block(1408, 3300, 8192 + 256 * 8);
    block.Load(8192, data, 1, static_cast<std::int64_t>(data.size()));
    NoiseTaps floored(4, 1.0, 0.0, 4000, 4000, 44100, 1.0);
    NoiseTaps full(4, 1.0, 1.0, 4000, 4000, 44100, 1.0);
    const auto u = [](int o) { return 8192.0 - 500 + o * 0.3; };
    for (int o = 0; o < 3000; ++o) {
        const double a = floored.Step(o, u(o), 150, 0.3, block);
        const double b = full.Step(o, u(o), 150, 0.3, block);
        if (o < 4000 - 2646) {
            ASSERT_EQ(a, b) << o;
        } else if (o >= 4000 - 1764) {
            ASSERT_EQ(a, 0.0) << o;
        }
    }
    EXPECT_NE(full.Step(3000, u(3000), 150, 0.3, block), 0.0);

    for (const auto& [warbler, flags, silent] :
         {std::tuple{false, "B0", true}, std::tuple{false, "B20", false}, std::tuple{false, "", false},
          std::tuple{false, "B0b40", true}, std::tuple{true, "B0", true}, std::tuple{true, "B0b40", false},
          std::tuple{true, "B0b0", true}, std::tuple{true, "b40", false}, std::tuple{true, "B", false}}) {
        NoiseTaps taps = NoiseTaps::FromFlags(ResamplerFlags(flags), warbler, 0.0, 0.0, 44100, 1.0);
        bool heard = false;
        for (int o = 0; o < 500; ++o) heard = heard || taps.Step(o, u(o), 150, 0.3, block) != 0.0;
        EXPECT_EQ(heard, !silent) << flags << (warbler ? " warbler" : " resampler");
    }
}

}  // namespace
