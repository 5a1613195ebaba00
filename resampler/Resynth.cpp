// Pitch-synchronous resynthesis: the time map, the spline reads and the period-wrapped pitch delay.
#include "Resynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>

#include "HalfTurnCosine.h"
#include "NoiseTaps.h"
#include "ResynthSpline.h"
#include "ScanFormat.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Where output sample O reads the input, and how fast the read position moves there.
class TimeMap {
public:
    explicit TimeMap(const ResampleJob& p) : p_(p), s_(p.timeFactor) {
        for (int z = 0; z < 255; ++z) {
            sin_[z] = std::sin(z * kTwoPi / 512.0);
            cos_[z] = std::cos(z * kTwoPi / 512.0);
        }
    }

    void At(int o, double& u, double& readRate) const {
        const double q = p_.q;
        const double off = static_cast<double>(p_.o);
        if (p_.fixedIn == 0.0) {
            u = o / s_ * q + off;
            readRate = q / s_;
            return;
        }
        const double fo = p_.fixedOut;
        if (o < fo - 128.0) {
            u = o * q + off;
            readRate = q;
        } else if (o < fo + 127.0) {
            const int z = std::clamp(static_cast<int>(o - fo + 128.0), 0, 254);
            const double c1 = ((1.0 / s_ + 1.0) + (1.0 / s_ - 1.0) / 255.0) * 0.5;
            const double c2 = (1.0 / s_ - 1.0) * 255.0 * 0.315 * 0.5;
            u = (fo - 128.0 + z * c1 - c2 * sin_[z]) * q + off;
            readRate = (1.0 + 1.0 / s_ + (1.0 - 1.0 / s_) * cos_[z]) * 0.5 * q;
        } else {
            const double z = std::trunc(o - fo - 127.0);
            u = ((z + 128.0) / s_ + fo - 1.0) * q + off;
            readRate = q / s_;
        }
    }

private:
    const ResampleJob& p_;
    double s_;
    std::array<double, 255> sin_{};
    std::array<double, 255> cos_{};
};

// The stored frequency of frame v; frames outside the table have no pitch.
double StoredFrequency(const ResampleJob& p, std::int64_t v) {
    if (v < 0 || v >= static_cast<std::int64_t>(p.frameFrequencies.size())) return 55.0;
    return p.frameFrequencies[v];
}

double SourceFrequency(const ResampleJob& p, double avg, std::int64_t v) {
    const double f = StoredFrequency(p, v);
    return (f > 55.0 && f <= 3.0 * avg) ? f : avg;
}

// The source's period in input samples.
double Period(double src, double rate) {
    double l = rate / src;
    while (l < 32.0) l *= 2.0;
    return l;
}

}  // namespace

void Resynthesize(ResampleJob& p) {
    const int t = std::max(p.t, 0);
    const auto room = static_cast<std::size_t>(t) + std::max(TruncInt32(p.timeFactor / p.q * 3072 + 1), 0);
    p.voice.assign(room, 0.0);
    p.noise.assign(room, 0.0);
    const bool warbler = p.build->IsWarbler();
    NoiseTaps noise = NoiseTaps::FromFlags(p.flags, warbler, p.fixedIn, p.fixedOut, p.rate, p.q);
    const bool saw = warbler && p.flags.Has('W');
    const double startDelayMs = p.flags.Value('A', 0.0);

    // A table whose average is not a usable pitch would give an endless or infinite period.
    const double avg = (std::isfinite(p.avg) && p.avg > 0.0) ? p.avg : 55.0;
    // The source frequency never falls below the lower of the average and the no-pitch mark, so the
    // longest voice period is known before the loop; the block holds every read of the voice and of
    // the noise taps around it, whatever the voice's pitch.
    const double longestVoice = Period(std::min(avg, 55.0), p.rate);
    const double longestTap = NoiseTaps::LongestPeriod(p.rate);
    const int before = std::max(1408, static_cast<int>(std::ceil(std::max(longestVoice, longestTap))) + 2);
    const int after = std::max(1664, 256 + static_cast<int>(std::ceil(longestVoice + longestTap)) + 3);
    // The loop ends once the read position passes the used part of the input.
    const double end = static_cast<double>(p.n + p.o);
    SplineBlock block(before, before + after, 256 * (static_cast<std::int64_t>(std::max(end, 0.0)) / 256));

    const TimeMap map(p);
    double e = startDelayMs * p.rate * 0.001;
    if (!std::isfinite(e)) e = 0.0;
    std::int64_t current = std::numeric_limits<std::int64_t>::min();

    // By runs of output samples: first what follows from the time map, the table and the bend alone
    // (no sample reads and no state, so the processor overlaps the samples' divisions), then in order the
    // period-wrapped delay, the voice's reads and the noise. Each value is computed as in one pass.
    constexpr int kRun = 256;
    struct Step {
        double u, readRate, a, target, inc, l;
        std::int64_t v;
    };
    std::array<Step, kRun> steps;
    for (int first = 0; first < t; first += kRun) {
        const int count = std::min(kRun, t - first);
        int reached = 0;
        for (; reached < count; ++reached) {
            const int o = first + reached;
            Step& step = steps[reached];
            map.At(o, step.u, step.readRate);
            if (!std::isfinite(step.u)) break;
            const double whole = std::trunc(step.u);
            if (whole > end) break;
            step.v = static_cast<std::int64_t>(whole) / 256;
            const double x = static_cast<double>(256 * step.v);
            step.a = HalfTurnCosine::Cos((step.u - x) * kTwoPi / 512.0);

            const double f0 = SourceFrequency(p, avg, step.v);
            const double f1 = SourceFrequency(p, avg, step.v + 1);
            const double src = (f0 + f1 + (f0 - f1) * step.a) * 0.5;

            step.target = p.bend.TargetAt(o, step.v, step.a);
            step.inc = step.target / avg * p.q - step.readRate;
            if (p.modulation != 100.0) {
                const double inc2 = step.target / src * p.q - step.readRate;
                step.inc = inc2 + (step.inc - inc2) * p.modulation / 100.0;
            }
            step.l = Period(src, p.rate);
        }
        for (int i = 0; i < reached; ++i) {
            const int o = first + i;
            const Step& step = steps[i];
            const std::int64_t v = step.v;
            const double u = step.u, l = step.l, a = step.a;
            if (v != current) {
                // As "%d -> %d  \r" would write it, without the formatting machinery.
                if (p.out) *p.out << static_cast<int>(v) << " -> " << o / 256 << "  \r";
                block.Load(256 * v, p.samples, p.channels, p.sampleCount);
                current = v;
            }
            // WrapIntoPeriod leaves a delay inside its period as it is; the call is saved for the others.
            const double moved = e + step.inc;
            e = moved >= 0.0 && moved <= l ? moved : WrapIntoPeriod(moved, l);

            if (saw) {
                double ph = o * step.target / 44100.0;
                ph -= std::floor(ph);
                const double g0 = StoredFrequency(p, v) > 55.0 ? 1.0 : 0.0;
                const double g1 = StoredFrequency(p, v + 1) > 55.0 ? 1.0 : 0.0;
                const double g = (g0 + g1 + (g0 - g1) * a) * 0.5;
                p.voice[o] = (ph - 0.5) * 32768.0 * g;
            } else {
                const double s1 = spline_eval(u + e, block);
                const double s2 = spline_eval(u + e - l, block);
                const double w = 0.5 + 0.5 * HalfTurnCosine::Cos(std::numbers::pi * e / l);
                p.voice[o] = w * s1 + (1.0 - w) * s2;
            }
            p.noise[o] = noise.Step(o, u, l, step.readRate, block);
        }
        if (reached < count) break;
    }
}
