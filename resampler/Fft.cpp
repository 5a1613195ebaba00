// Radix-2 FFT and its inverse over separate real and imaginary arrays, with precomputed twiddles.
#include "Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Advances a counter held in reversed bit order, whose highest bit is `top`.
int ReversedIncrement(int counter, int top) {
    int bit = top;
    while (bit > 0 && (counter & bit)) {
        counter ^= bit;
        bit >>= 1;
    }
    return counter | bit;
}

// Bit-reversal reordering followed by butterflies whose twiddle is fixed per block, taken in reversed
// order; `conjugate` selects the inverse product.
void Transform(double* re, double* im, int n, const double* cosine, const double* sine, bool conjugate) {
    if (n < 2) return;
    for (int i = 1, j = ReversedIncrement(0, n / 2); i < n - 1; ++i, j = ReversedIncrement(j, n / 2)) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (int c = 1; 2 * c <= n; c *= 2) {
        int d = 0;
        for (int block = 0; block < n; block += 2 * c) {
            const double wc = cosine[d];
            const double ws = conjugate ? -sine[d] : sine[d];
            for (int i = block; i < block + c; ++i) {
                const double dr = re[i] - re[i + c];
                const double di = im[i] - im[i + c];
                re[i] += re[i + c];
                im[i] += im[i + c];
                re[i + c] = wc * dr - ws * di;
                im[i + c] = wc * di + ws * dr;
            }
            d = ReversedIncrement(d, n / 4);
        }
    }
}

}  // namespace

void make_twiddles(int n, std::vector<double>& cosine, std::vector<double>& sine) {
    cosine.assign(static_cast<std::size_t>(n), 0.0);
    sine.assign(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
        const double angle = 2.0 * std::numbers::pi * j / n;
        cosine[j] = std::cos(angle);
        sine[j] = std::sin(angle);
    }
    if (n % 4 == 0) {
        const int quarter[4][3] = {{0, 1, 0}, {n / 4, 0, 1}, {n / 2, -1, 0}, {3 * n / 4, 0, -1}};
        for (const auto& q : quarter) {
            cosine[q[0]] = q[1];
            sine[q[0]] = q[2];
        }
    }
}

void fft_forward(double* re, double* im, int n, const double* cosine, const double* sine) {
    Transform(re, im, n, cosine, sine, false);
}

void fft_inverse(double* re, double* im, int n, const double* cosine, const double* sine) {
    Transform(re, im, n, cosine, sine, true);
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i) {
        re[i] *= scale;
        im[i] *= scale;
    }
}
