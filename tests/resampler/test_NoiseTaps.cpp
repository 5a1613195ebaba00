// The noise taps read four at a time give the values of one at a time, to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "NoiseTaps.h"
#include "ResynthSpline.h"

namespace {

struct TapCase {
    int taps;
    double speed, rate, readRate;
};

// The read position sweeps from before the block to past its end, so lanes leave the block, meet its
// ends and the delays wrap, besides the usual reads inside.
TEST(NoiseTaps, FourAtATimeEqualsOneAtATime) {
    if (!NoiseTaps::CanVectorise()) GTEST_SKIP() << "the processor reads taps one at a time";
    std::vector<std::int16_t> data(20000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::int16_t>(9000 * std::sin(i * 0.031) + 4000 * std::sin(i * 0.57) +
                                            static_cast<int>(i * 7919 % 2001) - 1000);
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

}  // namespace
