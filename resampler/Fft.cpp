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

template <typename Vec>
__attribute__((always_inline)) inline void Load(Vec& v, const double* from) {
    std::memcpy(&v, from, sizeof v);
}

template <typename Vec>
__attribute__((always_inline)) inline void Store(double* to, const Vec& v) {
    std::memcpy(to, &v, sizeof v);
}

// Lanes of two vectors picked by index (0.. for a's lanes, then b's).
#if defined(__clang__)
#define VOKO_SHUFFLE(Mask, a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define VOKO_SHUFFLE(Mask, a, b, ...) __builtin_shuffle(a, b, Mask{__VA_ARGS__})
#endif
typedef long long TwoIndex __attribute__((vector_size(16)));
typedef long long FourIndex __attribute__((vector_size(32)));

// Lane k of x0..x3 is one run of four outputs, written to run group[k] (a 4 x 4 transpose).
__attribute__((always_inline)) inline void StoreRuns(double* to, const int* group, const Four& x0,
                                                     const Four& x1, const Four& x2, const Four& x3) {
    const Four low01 = VOKO_SHUFFLE(FourIndex, x0, x1, 0, 4, 2, 6);
    const Four high01 = VOKO_SHUFFLE(FourIndex, x0, x1, 1, 5, 3, 7);
    const Four low23 = VOKO_SHUFFLE(FourIndex, x2, x3, 0, 4, 2, 6);
    const Four high23 = VOKO_SHUFFLE(FourIndex, x2, x3, 1, 5, 3, 7);
    const Four runs[4] = {VOKO_SHUFFLE(FourIndex, low01, low23, 0, 1, 4, 5),
                          VOKO_SHUFFLE(FourIndex, high01, high23, 0, 1, 4, 5),
                          VOKO_SHUFFLE(FourIndex, low01, low23, 2, 3, 6, 7),
                          VOKO_SHUFFLE(FourIndex, high01, high23, 2, 3, 6, 7)};
    for (int lane = 0; lane < 4; ++lane) std::memcpy(to + 4 * group[lane], &runs[lane], sizeof(Four));
}

__attribute__((always_inline)) inline void StoreRuns(double* to, const int* group, const Two& x0,
                                                     const Two& x1, const Two& x2, const Two& x3) {
    const Two runs[4] = {VOKO_SHUFFLE(TwoIndex, x0, x1, 0, 2), VOKO_SHUFFLE(TwoIndex, x2, x3, 0, 2),
                         VOKO_SHUFFLE(TwoIndex, x0, x1, 1, 3), VOKO_SHUFFLE(TwoIndex, x2, x3, 1, 3)};
    for (int lane = 0; lane < 2; ++lane) std::memcpy(to + 4 * group[lane], &runs[2 * lane], 2 * sizeof(Two));
}

// What one transform reads besides its data.
struct Plan {
    int n;
    const int* group;
    double* copy;
    const double* blockCos;
    const double* blockSin;
    const double* const* firstCos;
    const double* const* firstSin;
};

// The bit-reversal reordering and the first two passes (blocks of one and two butterflies), by runs of
// four outputs: lane k takes the run made from inputs r + k, r + k + n/4, r + k + n/2, r + k + 3n/4,
// read from a copy of the input, and writes it to run group[r + k]. n / 4 must be a multiple of the lanes.
template <typename Vec>
__attribute__((always_inline)) inline void FirstPasses(double* __restrict re, double* __restrict im,
                                                       const Plan& plan) {
    constexpr int kLanes = sizeof(Vec) / sizeof(double);
    const int n = plan.n;
    const int quarter = n / 4;
    const double* __restrict cr = plan.copy;
    const double* __restrict ci = plan.copy + n;
    std::memcpy(plan.copy, re, sizeof(double) * n);
    std::memcpy(plan.copy + n, im, sizeof(double) * n);
    for (int r = 0; r < quarter; r += kLanes) {
        Vec r0, r1, r2, r3, i0, i1, i2, i3;
        Load(r0, cr + r);
        Load(r1, cr + r + 2 * quarter);
        Load(r2, cr + r + quarter);
        Load(r3, cr + r + 3 * quarter);
        Load(i0, ci + r);
        Load(i1, ci + r + 2 * quarter);
        Load(i2, ci + r + quarter);
        Load(i3, ci + r + 3 * quarter);
        Vec c0, c1, c2, s0, s1, s2;
        Load(c0, plan.firstCos[0] + r);
        Load(c1, plan.firstCos[1] + r);
        Load(c2, plan.firstCos[2] + r);
        Load(s0, plan.firstSin[0] + r);
        Load(s1, plan.firstSin[1] + r);
        Load(s2, plan.firstSin[2] + r);
        Butterfly(r0, i0, r1, i1, c0, s0);
        Butterfly(r2, i2, r3, i3, c1, s1);
        Butterfly(r0, i0, r2, i2, c2, s2);
        Butterfly(r1, i1, r3, i3, c2, s2);
        StoreRuns(re, plan.group + r, r0, r1, r2, r3);
        StoreRuns(im, plan.group + r, i0, i1, i2, i3);
    }
}

// The passes whose blocks hold four or more butterflies, one butterfly per lane. Passes c and 2c are
// taken together where both remain: the four butterflies through i, i + c, i + 2c and i + 3c are done in
// registers, each on the same values as one pass at a time.
template <typename Vec>
__attribute__((always_inline)) inline void WidePasses(double* __restrict re, double* __restrict im,
                                                      const Plan& plan) {
    constexpr int kLanes = sizeof(Vec) / sizeof(double);
    const int n = plan.n;
    const double* __restrict wc = plan.blockCos;
    const double* __restrict ws = plan.blockSin;
    int c = 4;
    for (; 4 * c <= n; c *= 4) {
        for (int b = 0, block = 0; block < n; ++b, block += 4 * c) {
            const Vec cw0 = Vec{} + wc[2 * b], sw0 = Vec{} + ws[2 * b];
            const Vec cw1 = Vec{} + wc[2 * b + 1], sw1 = Vec{} + ws[2 * b + 1];
            const Vec cw = Vec{} + wc[b], sw = Vec{} + ws[b];
            for (int i = block; i < block + c; i += kLanes) {
                Vec r0, r1, r2, r3, i0, i1, i2, i3;
                Load(r0, re + i);
                Load(r1, re + i + c);
                Load(r2, re + i + 2 * c);
                Load(r3, re + i + 3 * c);
                Load(i0, im + i);
                Load(i1, im + i + c);
                Load(i2, im + i + 2 * c);
                Load(i3, im + i + 3 * c);
                Butterfly(r0, i0, r1, i1, cw0, sw0);
                Butterfly(r2, i2, r3, i3, cw1, sw1);
                Butterfly(r0, i0, r2, i2, cw, sw);
                Butterfly(r1, i1, r3, i3, cw, sw);
                Store(re + i, r0);
                Store(re + i + c, r1);
                Store(re + i + 2 * c, r2);
                Store(re + i + 3 * c, r3);
                Store(im + i, i0);
                Store(im + i + c, i1);
                Store(im + i + 2 * c, i2);
                Store(im + i + 3 * c, i3);
            }
        }
    }
    if (2 * c > n) return;
    for (int b = 0, block = 0; block < n; ++b, block += 2 * c) {
        const Vec cw = Vec{} + wc[b];
        const Vec sw = Vec{} + ws[b];
        for (int i = block; i < block + c; i += kLanes) {
            Vec r0, r1, i0, i1;
            Load(r0, re + i);
            Load(r1, re + i + c);
            Load(i0, im + i);
            Load(i1, im + i + c);
            Butterfly(r0, i0, r1, i1, cw, sw);
            Store(re + i, r0);
            Store(re + i + c, r1);
            Store(im + i, i0);
            Store(im + i + c, i1);
        }
    }
}

// Four lanes where the processor has them (plain multiplies and adds: no fused product, so the same
// bits as two lanes).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx")))
#endif
void PassesFour(double* re, double* im, const Plan& plan) {
    FirstPasses<Four>(re, im, plan);
    WidePasses<Four>(re, im, plan);
}

void PassesTwo(double* re, double* im, const Plan& plan) {
    FirstPasses<Two>(re, im, plan);
    WidePasses<Two>(re, im, plan);
}

bool fourLanesAllowed = true;

bool HasFourLanes() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return avx && fourLanesAllowed;
#else
    return false;
#endif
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
    for (int r = 0, g = 0; r < n / 4; ++r, g = ReversedIncrement(g, n / 8)) group_.push_back(g);
    copy_.resize(2 * static_cast<std::size_t>(n));
    for (int b = 0, d = 0; b < n / 2; ++b, d = ReversedIncrement(d, n / 4)) {
        forward_.blockCos.push_back(cosine_[d]);
        forward_.blockSin.push_back(sine_[d]);
        inverse_.blockSin.push_back(-sine_[d]);
    }
    inverse_.blockCos = forward_.blockCos;
    for (Twiddles* t : {&forward_, &inverse_}) {
        for (int r = 0; r < n / 4; ++r) {
            const int blocks[3] = {2 * group_[r], 2 * group_[r] + 1, group_[r]};
            for (int k = 0; k < 3; ++k) {
                t->firstCos[k].push_back(t->blockCos[blocks[k]]);
                t->firstSin[k].push_back(t->blockSin[blocks[k]]);
            }
        }
    }
}

void Fft::AllowFourLanes(bool allowed) { fourLanesAllowed = allowed; }

void Fft::Transform(double* re, double* im, const Twiddles& twiddles) {
    const double* cosines[3] = {twiddles.firstCos[0].data(), twiddles.firstCos[1].data(),
                                twiddles.firstCos[2].data()};
    const double* sines[3] = {twiddles.firstSin[0].data(), twiddles.firstSin[1].data(),
                              twiddles.firstSin[2].data()};
    const Plan plan{n_,      group_.data(),           copy_.data(), twiddles.blockCos.data(),
                    twiddles.blockSin.data(), cosines, sines};
    if (n_ >= 16) {
        (HasFourLanes() ? PassesFour : PassesTwo)(re, im, plan);
    } else if (n_ >= 8) {
        PassesTwo(re, im, plan);
    } else if (n_ == 4) {
        // One run of four: the reordering swaps the middle two.
        double xr[4] = {re[0], re[2], re[1], re[3]};
        double xi[4] = {im[0], im[2], im[1], im[3]};
        const double* wc = plan.blockCos;
        const double* ws = plan.blockSin;
        Butterfly(xr[0], xi[0], xr[1], xi[1], wc[0], ws[0]);
        Butterfly(xr[2], xi[2], xr[3], xi[3], wc[1], ws[1]);
        Butterfly(xr[0], xi[0], xr[2], xi[2], wc[0], ws[0]);
        Butterfly(xr[1], xi[1], xr[3], xi[3], wc[0], ws[0]);
        std::memcpy(re, xr, sizeof xr);
        std::memcpy(im, xi, sizeof xi);
    } else if (n_ == 2) {
        Butterfly(re[0], im[0], re[1], im[1], plan.blockCos[0], plan.blockSin[0]);
    }
}

void Fft::Forward(double* re, double* im) { Transform(re, im, forward_); }

void Fft::Inverse(double* re, double* im) {
    Transform(re, im, inverse_);
    const double scale = 1.0 / n_;
    for (int i = 0; i < n_; ++i) {
        re[i] *= scale;
        im[i] *= scale;
    }
}
