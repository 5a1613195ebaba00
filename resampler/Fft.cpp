// Radix-2 FFT and its inverse over separate real and imaginary arrays, with tables made once per size.
#include "Fft.h"

#include <cmath>
#include <cstring>
#include <numbers>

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

// One butterfly: the sum stays at i, the difference times the block's twiddle goes to i + c. Every loop
// below does exactly these operations, so each computes the same bits.
template <typename T, typename W>
__attribute__((always_inline)) inline void Butterfly(T& r0, T& i0, T& r1, T& i1, const W& cw, const W& sw) {
    const T dr = r0 - r1;
    const T di = i0 - i1;
    r0 += r1;
    i0 += i1;
    r1 = cw * dr - sw * di;
    i1 = cw * di + sw * dr;
}

typedef double Two __attribute__((vector_size(16)));
typedef double Four __attribute__((vector_size(32)));

// The passes whose blocks hold four or more butterflies, one butterfly per lane of Vec.
template <typename Vec>
__attribute__((always_inline)) inline void WidePasses(double* __restrict re, double* __restrict im, int n,
                                                      const double* __restrict wc,
                                                      const double* __restrict ws) {
    constexpr int kLanes = sizeof(Vec) / sizeof(double);
    for (int c = 4; 2 * c <= n; c *= 2) {
        for (int b = 0, block = 0; block < n; ++b, block += 2 * c) {
            const Vec cw = Vec{} + wc[b];
            const Vec sw = Vec{} + ws[b];
            for (int i = block; i < block + c; i += kLanes) {
                Vec r0, r1, i0, i1;
                std::memcpy(&r0, re + i, sizeof r0);
                std::memcpy(&r1, re + i + c, sizeof r1);
                std::memcpy(&i0, im + i, sizeof i0);
                std::memcpy(&i1, im + i + c, sizeof i1);
                Butterfly<Vec, Vec>(r0, i0, r1, i1, cw, sw);
                std::memcpy(re + i, &r0, sizeof r0);
                std::memcpy(im + i, &i0, sizeof i0);
                std::memcpy(re + i + c, &r1, sizeof r1);
                std::memcpy(im + i + c, &i1, sizeof i1);
            }
        }
    }
}

// Four lanes where the processor has them (plain multiplies and adds: no fused product, so the same
// bits as two lanes).
__attribute__((target("avx"))) void WidePassesFour(double* re, double* im, int n, const double* wc,
                                                   const double* ws) {
    WidePasses<Four>(re, im, n, wc, ws);
}

void WidePassesTwo(double* re, double* im, int n, const double* wc, const double* ws) {
    WidePasses<Two>(re, im, n, wc, ws);
}

bool HasFourLanes() {
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx;
}

// Butterflies whose twiddle is fixed per block, block b of every pass taking (wc[b], ws[b]), over the
// input in bit-reversed order. The reordering and the first two passes (blocks of one and two
// butterflies) are done together, four outputs at a time read from a copy of the input.
void Transform(double* __restrict re, double* __restrict im, int n, const int* quads, double* __restrict copy,
               const double* __restrict wc, const double* __restrict ws) {
    if (n < 4) {
        if (n == 2) Butterfly(re[0], im[0], re[1], im[1], wc[0], ws[0]);
        return;
    }
    double* __restrict cr = copy;
    double* __restrict ci = copy + n;
    std::memcpy(cr, re, sizeof(double) * n);
    std::memcpy(ci, im, sizeof(double) * n);
    const int quarter = n / 4;
    for (int g = 0; g < quarter; ++g) {
        const int r = quads[g];
        double xr[4] = {cr[r], cr[r + 2 * quarter], cr[r + quarter], cr[r + 3 * quarter]};
        double xi[4] = {ci[r], ci[r + 2 * quarter], ci[r + quarter], ci[r + 3 * quarter]};
        Butterfly(xr[0], xi[0], xr[1], xi[1], wc[2 * g], ws[2 * g]);
        Butterfly(xr[2], xi[2], xr[3], xi[3], wc[2 * g + 1], ws[2 * g + 1]);
        Butterfly(xr[0], xi[0], xr[2], xi[2], wc[g], ws[g]);
        Butterfly(xr[1], xi[1], xr[3], xi[3], wc[g], ws[g]);
        for (int k = 0; k < 4; ++k) {
            re[4 * g + k] = xr[k];
            im[4 * g + k] = xi[k];
        }
    }
    (HasFourLanes() ? WidePassesFour : WidePassesTwo)(re, im, n, wc, ws);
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

Fft::Fft(int n) : n_(n) {
    make_twiddles(n, cosine_, sine_);
    for (int g = 0, r = 0; g < n / 4; ++g, r = ReversedIncrement(r, n / 8)) quads_.push_back(r);
    copy_.resize(2 * static_cast<std::size_t>(n));
    for (int b = 0, d = 0; b < n / 2; ++b, d = ReversedIncrement(d, n / 4)) {
        blockCos_.push_back(cosine_[d]);
        blockSin_.push_back(sine_[d]);
        blockNegSin_.push_back(-sine_[d]);
    }
}

void Fft::Forward(double* re, double* im) {
    Transform(re, im, n_, quads_.data(), copy_.data(), blockCos_.data(), blockSin_.data());
}

void Fft::Inverse(double* re, double* im) {
    Transform(re, im, n_, quads_.data(), copy_.data(), blockCos_.data(), blockNegSin_.data());
    const double scale = 1.0 / n_;
    for (int i = 0; i < n_; ++i) {
        re[i] *= scale;
        im[i] *= scale;
    }
}
