// The radix-2 FFT against a direct transform, and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "Fft.h"

TEST(Fft, TwiddlesHaveExactQuarterPoints) {
    std::vector<double> c, s;
    make_twiddles(1024, c, s);
    EXPECT_EQ(c[0], 1.0);
    EXPECT_EQ(s[0], 0.0);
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
        std::vector<double> c, s;
        make_twiddles(n, c, s);
        fft_forward(re.data(), im.data(), n, c.data(), s.data());
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(re[k], expected[k].real(), 1e-9) << k;
            ASSERT_NEAR(im[k], expected[k].imag(), 1e-9) << k;
        }
    }
}

TEST(Fft, InverseGivesTheSignalBack) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-32768, 32767);
    for (const int n : {256, 1024}) {
        std::vector<double> re(n), im(n, 0.0);
        for (auto& v : re) v = value(random);
        const std::vector<double> original = re;
        std::vector<double> c, s;
        make_twiddles(n, c, s);
        fft_forward(re.data(), im.data(), n, c.data(), s.data());
        fft_inverse(re.data(), im.data(), n, c.data(), s.data());
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(re[i], original[i], 1e-8) << i;
            ASSERT_NEAR(im[i], 0.0, 1e-8) << i;
        }
    }
}
