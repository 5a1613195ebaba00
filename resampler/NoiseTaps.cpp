// Breath noise of the resynthesis: the input minus itself one period later, read through fixed delay lines.
#include "NoiseTaps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "HalfTurnCosine.h"
#include "ResamplerFlags.h"
#include "ResynthSpline.h"

NoiseTaps::NoiseTaps(int taps, double speed, double floor, double fixedIn, double fixedOut, double rate,
                     double q)
    : delays_(taps, 0.0), speed_(speed), floor_(floor), fixedIn_(fixedIn), fixedOut_(fixedOut), q_(q) {
    for (int k = 0; k < taps; ++k) periods_.push_back(rate / (55.0 * std::pow(2.0, double(k) / taps)));
}

NoiseTaps NoiseTaps::FromFlags(const ResamplerFlags& flags, bool warbler, double fixedIn, double fixedOut,
                               double rate, double q) {
    const double floor = flags.Has('Y') ? std::clamp(flags.Value('Y', 1.0) * 0.01, 0.0, 1.0) : 1.0;
    const double g = std::clamp(flags.Value('g', 0.0), -100.0, 100.0);
    return NoiseTaps(warbler ? 8 : 4, std::pow(10.0, -g / 200.0), floor, fixedIn, fixedOut, rate, q);
}

double NoiseTaps::LongestPeriod(double rate) { return rate / 55.0; }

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

double NoiseTaps::Step(int o, double u, double l, double readRate, const SplineBlock& block) {
    const double inc = speed_ * q_ - readRate;
    const auto diff = [&](double x) { return spline_eval(x, block) - spline_eval(x + l, block); };
    double sum = 0.0;
    for (std::size_t k = 0; k < delays_.size(); ++k) {
        const double period = periods_[k];
        const double f = delays_[k] = WrapIntoPeriod(delays_[k] + inc, period);
        const double w = 0.5 - 0.5 * HalfTurnCosine::Cos(std::numbers::pi * f / period);
        sum += w * diff(u + f - period) + (1.0 - w) * diff(u + f);
    }
    return sum * Weight(o) / (2.0 * static_cast<double>(delays_.size()));
}
