// The radix-2 FFT against a direct transform and against the plain butterfly loop, and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>

#include "Fft.h"

namespace {

// The transform as one plain loop: bit-reversal swaps, then per pass and block one twiddle, the blocks
// taking the twiddles in bit-reversed order. The rendered notes depend on these exact bits.
void PlainTransform(std::vector<double>& re, std::vector<double>& im, const std::vector<double>& cosine,
                    const std::vector<double>& sine, bool conjugate) {
    const int n = static_cast<int>(re.size());
    // Reverses the low bits of v: reversed(1, 3) is 4 and reversed(3, 3) is 6.
    const auto reversed = [](int v, int bits) {
        int r = 0;
        for (int b = 0; b < bits; ++b) r |= ((v >> b) & 1) << (bits - 1 - b);
        return r;
    };
    // bits is log2 n for a power of two; at n = 1 it stays 0, no swap happens and no pass runs, so
    // the single value is left as is.
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    for (int i = 0; i < n; ++i) {
        const int j = reversed(i, bits);
        // Swapping only when i < j exchanges each pair once; swapping again at j would undo it.
        if (i < j) std::swap(re[i], re[j]), std::swap(im[i], im[j]);
    }
    for (int c = 1; 2 * c <= n; c *= 2) {
        for (int block = 0, b = 0; block < n; block += 2 * c, ++b) {
            // Block b of a pass takes twiddle reversed(b, bits − 1): for n = 8 the four blocks of
            // the first pass take 0, 2, 1, 3, the two of the next pass take 0, 2, and the last
            // block takes 0.
            const int d = reversed(b, bits - 1);
            const double wc = cosine[d];
            // Negating the sine conjugates the twiddle for the inverse; scaling by 1/n is left to
            // the caller.
            const double ws = conjugate ? -sine[d] : sine[d];
            for (int i = block; i < block + c; ++i) {
                // The differences are taken before the sums overwrite re[i] and im[i]; the twiddle
                // multiplies only the difference.
                const double dr = re[i] - re[i + c];
                const double di = im[i] - im[i + c];
                re[i] += re[i + c];
                im[i] += im[i + c];
                re[i + c] = wc * dr - ws * di;
                im[i + c] = wc * di + ws * dr;
            }
        }
    }
}

// memcmp compares bit patterns, which is stricter than ==: 0.0 and -0.0 differ.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

TEST(Fft, TwiddlesHaveExactQuarterPoints) {
    std::vector<double> c, s;
    make_twiddles(1024, c, s);
    EXPECT_EQ(c[0], 1.0);
    EXPECT_EQ(s[0], 0.0);
    // c[256] must be exactly 0, whereas std::cos of pi/2 in doubles gives a small nonzero value.
    EXPECT_EQ(c[256], 0.0);
    EXPECT_EQ(s[256], 1.0);
    EXPECT_EQ(c[512], -1.0);
    EXPECT_EQ(s[512], 0.0);
    EXPECT_EQ(c[768], 0.0);
    EXPECT_EQ(s[768], -1.0);
    EXPECT_NEAR(c[100], std::cos(2 * std::numbers::pi * 100 / 1024), 1e-15);
}

TEST(Fft, ForwardIsTheUnscaledPositiveExponentTransformInNaturalOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1, 1);
    for (const int n : {2, 4, 8, 64, 256}) {
        SCOPED_TRACE(n);
        std::vector<double> re(n), im(n);
        for (int i = 0; i < n; ++i) re[i] = value(random), im[i] = value(random);
        std::vector<std::complex<double>> expected(n);
        for (int k = 0; k < n; ++k)
            for (int m = 0; m < n; ++m)
                expected[k] +=
                    std::complex<double>(re[m], im[m]) * std::polar(1.0, 2 * std::numbers::pi * k * m / n);
        Fft fft(n);
        fft.Forward(re.data(), im.data());
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(re[k], expected[k].real(), 1e-9) << k;
            ASSERT_NEAR(im[k], expected[k].imag(), 1e-9) << k;
        }
    }
}

// Both lane widths: a processor without four lanes must render the same notes.
class FftLanes : public testing::TestWithParam<bool> {
protected:
    // The lane setting is changed through a static call, so TearDown puts it back to true for the
    // tests that follow.
    void SetUp() override { Fft::AllowFourLanes(GetParam()); }
    void TearDown() override { Fft::AllowFourLanes(true); }
};

TEST_P(FftLanes, ComputesTheSameBitsAsThePlainButterflyLoop) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-32768, 32767);
    for (const int n : {1, 2, 4, 8, 16, 32, 256, 1024, 4096}) {
        SCOPED_TRACE(n);
        Fft fft(n);
        for (int frame = 0; frame < 4; ++frame) {
            std::vector<double> re(n), im(n, 0.0);
            for (auto& v : re) v = value(random);
            // Odd frames fill the imaginary part too; even frames are real input.
            if (frame % 2) {
                for (auto& v : im) v = value(random);
            }
            std::vector<double> plainRe = re, plainIm = im;
            fft.Forward(re.data(), im.data());
            PlainTransform(plainRe, plainIm, fft.Cosine(), fft.Sine(), false);
            ASSERT_TRUE(SameBits(re, plainRe) && SameBits(im, plainIm));
            fft.Inverse(re.data(), im.data());
            PlainTransform(plainRe, plainIm, fft.Cosine(), fft.Sine(), true);
            // The expected inverse multiplies by the reciprocal of n; the comparison is bit-exact,
            // so dividing by n instead could differ in the last bit.
            for (int i = 0; i < n; ++i) plainRe[i] *= 1.0 / n, plainIm[i] *= 1.0 / n;
            ASSERT_TRUE(SameBits(re, plainRe) && SameBits(im, plainIm));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fft, FftLanes, testing::Bool(),
                         [](const auto& info) { return info.param ? "FourLanesWhereThereAreFour" : "TwoLanes"; });

TEST(Fft, InverseGivesTheSignalBack) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-32768, 32767);
    for (const int n : {256, 1024}) {
        std::vector<double> re(n), im(n, 0.0);
        for (auto& v : re) v = value(random);
        const std::vector<double> original = re;
        Fft fft(n);
        fft.Forward(re.data(), im.data());
        fft.Inverse(re.data(), im.data());
        for (int i = 0; i < n; ++i) {
            // Values reach 32767, so 1e-8 allows for rounding in both transforms.
            ASSERT_NEAR(re[i], original[i], 1e-8) << i;
            ASSERT_NEAR(im[i], 0.0, 1e-8) << i;
        }
    }
}
