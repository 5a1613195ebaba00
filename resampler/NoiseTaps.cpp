// Breath noise of the resynthesis: the input minus itself one period later, read through fixed delay lines.
#include "NoiseTaps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "HalfTurnCosine.h"
#include "Noise.h"
#include "ResamplerFlags.h"
#include "ResynthSpline.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VOKO_NOISE_AVX2 1
#endif

namespace {

#ifdef VOKO_NOISE_AVX2

#define VOKO_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The block as four lanes read it.
struct FourReads {
    __m256d start, before, lastKnot;
    // The segments whose reads need no end terms (spline_eval): low to high.
    __m128i low, high;
    const SplineBlock::Knot* knots;
    // Cleared when a lane leaves the block's inner part.
    bool inner = true;
};

// spline_eval at four positions.
VOKO_AVX2 __m256d ReadFour(__m256d x, FourReads& block) {
    const __m256d k = _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m256d j = _mm256_add_pd(_mm256_sub_pd(k, block.start), block.before);
    const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(j, _mm256_setzero_pd(), _CMP_GE_OQ),
                                         _mm256_cmp_pd(j, block.lastKnot, _CMP_LE_OQ));
    const __m128i at = _mm256_cvttpd_epi32(j);
    const __m128i edge = _mm_or_si128(_mm_cmpgt_epi32(block.low, at), _mm_cmpgt_epi32(at, block.high));
    block.inner = block.inner && _mm256_movemask_pd(inside) == 0xF && _mm_movemask_epi8(edge) == 0;
    if (!block.inner) return _mm256_setzero_pd();
    // Four knots (y, b, c, d each) turned into vectors of the four y, b, c and d.
    const __m256d k0 = _mm256_loadu_pd(&block.knots[_mm_cvtsi128_si32(at)].y);
    const __m256d k1 = _mm256_loadu_pd(&block.knots[_mm_extract_epi32(at, 1)].y);
    const __m256d k2 = _mm256_loadu_pd(&block.knots[_mm_extract_epi32(at, 2)].y);
    const __m256d k3 = _mm256_loadu_pd(&block.knots[_mm_extract_epi32(at, 3)].y);
    const __m256d yc01 = _mm256_unpacklo_pd(k0, k1), bd01 = _mm256_unpackhi_pd(k0, k1);
    const __m256d yc23 = _mm256_unpacklo_pd(k2, k3), bd23 = _mm256_unpackhi_pd(k2, k3);
    const __m256d y = _mm256_permute2f128_pd(yc01, yc23, 0x20);
    const __m256d c = _mm256_permute2f128_pd(yc01, yc23, 0x31);
    const __m256d b = _mm256_permute2f128_pd(bd01, bd23, 0x20);
    const __m256d d = _mm256_permute2f128_pd(bd01, bd23, 0x31);
    const __m256d f = _mm256_sub_pd(x, k);
    const __m256d sum =
        _mm256_add_pd(_mm256_add_pd(y, _mm256_mul_pd(b, f)), _mm256_mul_pd(_mm256_mul_pd(c, f), f));
    return _mm256_add_pd(sum, _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(d, f), f), f));
}

VOKO_AVX2 __m256d DiffFour(__m256d x, __m256d l, FourReads& block) {
    return _mm256_sub_pd(ReadFour(x, block), ReadFour(_mm256_add_pd(x, l), block));
}

// HalfTurnCosine::Cos of four angles; false when one is outside 0..π.
VOKO_AVX2 bool CosFour(__m256d radians, __m256d& cosine) {
    const __m256d covered =
        _mm256_and_pd(_mm256_cmp_pd(radians, _mm256_setzero_pd(), _CMP_GE_OQ),
                      _mm256_cmp_pd(radians, _mm256_set1_pd(std::numbers::pi), _CMP_LE_OQ));
    if (_mm256_movemask_pd(covered) != 0xF) return false;
    const __m128i k = _mm256_cvttpd_epi32(_mm256_add_pd(
        _mm256_mul_pd(radians, _mm256_set1_pd(1.0 / HalfTurnCosine::kStep)), _mm256_set1_pd(0.5)));
    const __m256d r =
        _mm256_sub_pd(radians, _mm256_mul_pd(_mm256_cvtepi32_pd(k), _mm256_set1_pd(HalfTurnCosine::kStep)));
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d cosR = _mm256_sub_pd(
        one,
        _mm256_mul_pd(r2, _mm256_sub_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(r2, _mm256_set1_pd(1.0 / 24.0)))));
    const __m256d sinR = _mm256_mul_pd(
        r,
        _mm256_sub_pd(one, _mm256_mul_pd(r2, _mm256_sub_pd(_mm256_set1_pd(1.0 / 6.0),
                                                           _mm256_mul_pd(r2, _mm256_set1_pd(1.0 / 120.0))))));
    const __m256d zero = _mm256_setzero_pd(), all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256d tableCos = _mm256_mask_i32gather_pd(zero, HalfTurnCosine::kTable.cosine.data(), k, all, 8);
    const __m256d tableSin = _mm256_mask_i32gather_pd(zero, HalfTurnCosine::kTable.sine.data(), k, all, 8);
    cosine = _mm256_sub_pd(_mm256_mul_pd(tableCos, cosR), _mm256_mul_pd(tableSin, sinR));
    return true;
}

enum class Four { Done, Moved, Untouched };

// Moves four delays and writes the four taps' shares, lane by lane the very operations of
// NoiseTaps::Move and NoiseTaps::Tap (no fused multiply-add, so every rounding is the same). A lane on
// a rare path stops it: a delay leaving its period (Untouched: nothing written), an angle the cosine
// table does not cover or a read outside the block or near its ends (Moved: only the delays written).
__attribute__((target("avx2"))) Four FourTaps(double* delays, const double* periods, double inc, double u,
                                              double l, const SplineBlock& block, double* shares) {
    const __m256d f = _mm256_add_pd(_mm256_loadu_pd(delays), _mm256_set1_pd(inc));
    const __m256d period = _mm256_loadu_pd(periods);
    const __m256d within = _mm256_and_pd(_mm256_cmp_pd(f, _mm256_setzero_pd(), _CMP_GE_OQ),
                                         _mm256_cmp_pd(f, period, _CMP_LE_OQ));
    if (_mm256_movemask_pd(within) != 0xF) return Four::Untouched;
    _mm256_storeu_pd(delays, f);
    __m256d cosine;
    if (!CosFour(_mm256_div_pd(_mm256_mul_pd(_mm256_set1_pd(std::numbers::pi), f), period), cosine))
        return Four::Moved;
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d w = _mm256_sub_pd(half, _mm256_mul_pd(half, cosine));

    FourReads reads{_mm256_set1_pd(static_cast<double>(block.start)),      _mm256_set1_pd(block.before),
                    _mm256_set1_pd(static_cast<double>(block.size) - 2.0), _mm_set1_epi32(kSplineEdge),
                    _mm_set1_epi32(block.size - 2 - kSplineEdge),          block.knots.data() + block.offset};
    const __m256d l4 = _mm256_set1_pd(l);
    const __m256d here = _mm256_add_pd(_mm256_set1_pd(u), f);
    const __m256d early = DiffFour(_mm256_sub_pd(here, period), l4, reads);
    const __m256d late = DiffFour(here, l4, reads);
    if (!reads.inner) return Four::Moved;
    const __m256d rest = _mm256_sub_pd(_mm256_set1_pd(1.0), w);
    _mm256_storeu_pd(shares, _mm256_add_pd(_mm256_mul_pd(w, early), _mm256_mul_pd(rest, late)));
    return Four::Done;
}

#endif

}  // namespace

NoiseTaps::NoiseTaps(int taps, double speed, double floor, double fixedIn, double fixedOut, double rate,
                     double q, bool vectorised)
    : delays_(taps, 0.0),
      speed_(speed),
      floor_(floor),
      fixedIn_(fixedIn),
      fixedOut_(fixedOut),
      q_(q),
      vectorised_(vectorised && CanVectorise()) {
    for (int k = 0; k < taps; ++k) periods_.push_back(rate / (55.0 * std::pow(2.0, double(k) / taps)));
}

NoiseTaps NoiseTaps::FromFlags(const ResamplerFlags& flags, bool warbler, double fixedIn, double fixedOut,
                               double rate, double q) {
    const double floor = flags.Has('Y') ? std::clamp(flags.Value('Y', 1.0) * 0.01, 0.0, 1.0) : 1.0;
    const double g = std::clamp(flags.Value('g', 0.0), -100.0, 100.0);
    const int taps = warbler ? 8 : 4;
    // The noise reaches the note only through the first mix and the warbler's second one; with no
    // weight in either the taps stay silent.
    const bool mixed =
        Noise::FirstMix(flags).noise != 0.0 || (warbler && Noise::SecondMix(flags).noise != 0.0);
    if (!mixed) return NoiseTaps(taps, 1.0, 0.0, 0.0, 0.0, rate, q);
    return NoiseTaps(taps, std::pow(10.0, -g / 200.0), floor, fixedIn, fixedOut, rate, q);
}

double NoiseTaps::LongestPeriod(double rate) { return rate / 55.0; }

bool NoiseTaps::CanVectorise() {
#ifdef VOKO_NOISE_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

double WrapIntoPeriod(double x, double period) {
    if (!(period > 0.0) || !std::isfinite(x)) return 0.0;
    if (x < -4.0 * period || x > 4.0 * period) x = std::fmod(x, period);
    while (x < 0.0) x += period;
    while (x > period) x -= period;
    return x;
}

double NoiseTaps::Weight(int o) const {
    if (fixedIn_ == 0.0 || fixedOut_ <= 2646.0) return floor_;
    if (o < fixedOut_ - 2646.0) return 1.0;
    if (o < fixedOut_ - 1764.0) {
        return std::clamp(1.0 - (1.0 - floor_) * (o - fixedOut_ + 2646.0) / 882.0, floor_, 1.0);
    }
    return floor_;
}

double NoiseTaps::Tap(std::size_t k, double u, double l, const SplineBlock& block) const {
    const auto diff = [&](double x) { return spline_eval(x, block) - spline_eval(x + l, block); };
    const double period = periods_[k];
    const double f = delays_[k];
    const double w = 0.5 - 0.5 * HalfTurnCosine::Cos(std::numbers::pi * f / period);
    return w * diff(u + f - period) + (1.0 - w) * diff(u + f);
}

void NoiseTaps::Move(std::size_t k, double inc) {
    // A delay leaves its period only once in many samples.
    const double moved = delays_[k] + inc;
    delays_[k] = moved >= 0.0 && moved <= periods_[k] ? moved : WrapIntoPeriod(moved, periods_[k]);
}

double NoiseTaps::Step(int o, double u, double l, double readRate, const SplineBlock& block) {
    const double inc = speed_ * q_ - readRate;
    const std::size_t taps = delays_.size();
    // Where the noise has no weight (the Y floor at 0) it is not read at all: the taps would give
    // 0 times their sum.
    const double weight = Weight(o);
    if (weight == 0.0) {
        for (std::size_t k = 0; k < taps; ++k) Move(k, inc);
        return 0.0;
    }
    double sum = 0.0;
    std::size_t k = 0;
#ifdef VOKO_NOISE_AVX2
    if (vectorised_) {
        double shares[4];
        for (; k + 4 <= taps; k += 4) {
            const Four four = FourTaps(&delays_[k], &periods_[k], inc, u, l, block, shares);
            if (four == Four::Done) {
                for (const double share : shares) sum += share;
                continue;
            }
            for (std::size_t i = k; i < k + 4; ++i) {
                if (four == Four::Untouched) Move(i, inc);
                sum += Tap(i, u, l, block);
            }
        }
    }
#endif
    for (; k < taps; ++k) {
        Move(k, inc);
        sum += Tap(k, u, l, block);
    }
    return sum * weight / (2.0 * static_cast<double>(taps));
}
