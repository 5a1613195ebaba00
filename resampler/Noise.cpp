// Finishing of the note: noise mixes, smoothing, formant filter and normalisation to 16-bit samples.
#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "FormantFilter.h"
#include "ResamplerFlags.h"
#include "ScanFormat.h"

namespace Noise {

// Below 50 the voice stays whole and noise rises: 30 gives voice 1, noise 0.6. Above 50 the voice
// falls and noise stays whole: 80 gives voice 0.4, noise 1. Exactly 50, out-of-range values and
// NaN give the default MixGains.
MixGains Breathiness(double value) {
    if (value >= 0.0 && value < 50.0) return {1.0, value * 0.02};
    if (value > 50.0 && value <= 100.0) return {(100.0 - value) * 0.02, 1.0};
    return {};
}

namespace {

// Only the 'B' value is logged, never 'b'.
MixGains BreathFlag(const ResamplerFlags& flags, char letter, double unset, std::ostream* log) {
    const double value = flags.Value(letter, unset);
    if (log && letter == 'B') *log << CFormat("Bre=%0.1lf\n", value);
    return Breathiness(value);
}

}  // namespace

MixGains FirstMix(const ResamplerFlags& flags, std::ostream* log) {
    if (!flags.HasCharAfter('B')) return {};
    return BreathFlag(flags, 'B', 50.0, log);
}

// Without a character after 'b' the voice is kept and no noise is added.
MixGains SecondMix(const ResamplerFlags& flags, std::ostream* log) {
    if (!flags.HasCharAfter('b')) return {1.0, 0.0};
    return BreathFlag(flags, 'b', 0.0, log);
}

// The percentage is turned into a fraction, kept below 1 so each sample keeps part of its own
// value, then square-rooted: h25 gives 0.25 and a coefficient of 0.5.
double LowPassCoefficient(const ResamplerFlags& flags, char letter) {
    if (!flags.Has(letter)) return 0.0;
    double value = flags.Value(letter, 0.0) * 0.01;
    if (!(value >= 0.0)) value = 0.0;
    if (value >= 1.0) value = 0.9999999;
    return std::sqrt(value);
}

// A one-pole low pass: each sample moves toward the already filtered previous one; x[0] is left as
// it is.
void LowPass(std::vector<double>& x, int t, double coefficient) {
    if (!(coefficient > 0.0)) return;
    for (int i = 1; i < t; ++i) x[i] = (1.0 - coefficient) * x[i] + coefficient * x[i - 1];
}

// Blends each value with the weighted average of half itself and a quarter of each neighbour
// `distance` away; at the edges the missing neighbour is dropped.
void Smooth(std::vector<double>& x, int t, double w, int distance) {
    if (!(w > 0.0) || distance <= 0) return;
    // In place: only the last `distance` values are needed as they were before the pass.
    std::vector<double> kept(static_cast<std::size_t>(distance));
    for (int i = 0; i < t; ++i) {
        const double here = x[i];
        double m = 0.5 * here;
        if (i + distance < t) m += 0.25 * x[i + distance];
        // The ring slot holds the value from `distance` steps back before the pass overwrote it:
        // with distance 2, i = 5 reads the old x[3].
        double& left = kept[static_cast<std::size_t>(i % distance)];
        if (i - distance >= 0) m += 0.25 * left;
        left = here;
        x[i] = w * m + (1.0 - w) * here;
    }
}

std::vector<std::int16_t> Normalise(const std::vector<double>& x, int t, double peak, double strength,
                                    double volume) {
    // A peak of zero, below zero or not finite gives a gain of 1.
    if (!(peak > 0.0) || !std::isfinite(peak)) peak = 16384.0;
    // At full strength the peak is scaled to 16384; at 0 the gain is 1. With a peak of 8192 and
    // strength 0.86 the gain is 2 x 0.86 + 0.14 = 1.86.
    const double gain = 16384.0 / peak * strength + (1.0 - strength);
    std::vector<std::int16_t> out(t);
    for (int i = 0; i < t; ++i) {
        const double v = std::clamp(x[i] * gain * volume, -32767.0, 32767.0);
        // std::clamp passes NaN through, so NaN is turned into silence here.
        out[i] = std::isnan(v) ? 0 : static_cast<std::int16_t>(v);
    }
    return out;
}

}  // namespace Noise

namespace {

using namespace Noise;

double Clamp01(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

// A percentage flag: the number x 0.01, the held value x 0.01 without a number, the held value
// itself without the letter.
double Percent(const ResamplerFlags& flags, char letter, double held) {
    if (!flags.Has(letter)) return Clamp01(held);
    return Clamp01(flags.Value(letter, held) * 0.01);
}

double Peak(const std::vector<double>& x, int t) {
    double peak = 0.0;
    for (int i = 0; i < t; ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

// The input as the formant filter reads it.
FormantFilterSource FilterSource(const ResampleJob& job) {
    FormantFilterSource src;
    src.samples = &job.samples;
    src.channels = job.channels;
    src.n = job.n;
    src.offset = job.o;
    src.fixedIn = job.fixedIn;
    src.frameFrequencies = job.frameFrequencies;
    src.average = job.avg;
    src.q = job.q;
    return src;
}

FormantFilterSettings FilterSettings(const ResampleJob& in, int size, double hzPerBin) {
    const ResamplerFlags& flags = in.flags;
    std::int32_t factor = flags.IntValue('F', 3);
    // The low band is a bin count: a 440 Hz target with factor 3 and 256 points gives 440 x 3 x
    // 256 / 44100 + 0.5 = 8.16, so 8.
    std::int32_t low = TruncInt32(in.targetFrequency * factor * size / 44100.0 + 0.5);
    if (flags.Has('K')) {
        factor = flags.IntValue('K', factor);
        low = TruncInt32(in.avg * factor * size / 44100.0 + 0.5);
    }
    if (flags.Has('L')) low = flags.IntValue('L', low);
    low = std::min(low, 17);
    FormantFilterSettings s;
    s.lowBand = low;
    // g from -100 to 100 maps to a stretch from 10^-0.5 to 10^0.5; g0 gives 1.
    s.gender = std::pow(10.0, std::clamp(flags.Value('g', 0.0), -100.0, 100.0) / 200.0);
    s.fce = flags.Has('f') ? flags.Value('f', 1.0) * 0.01 : 1.0;
    if (!std::isfinite(s.fce)) s.fce = 1.0;
    if (in.out) {
        *in.out << CFormat("filter low=%0.3lfHz factor=%d gen=%0.2lf fce=%0.2lf \n", low * hzPerBin, low,
                           s.gender, s.fce);
    }
    return s;
}

std::vector<std::int16_t> FinishResampler(std::vector<double>& voice, std::vector<double>& noise, int t,
                                          const ResampleJob& in) {
    const ResamplerFlags& flags = in.flags;
    const MixGains mix = FirstMix(flags, in.out);
    LowPass(voice, t, LowPassCoefficient(flags, 'h'));
    // Smoothing is on by half unless the 'h' low pass was asked for.
    const double smooth = Percent(flags, 'C', flags.Has('h') ? 0.0 : 0.5);

    // Smoothing and mix in one recursive pass: the left neighbour is already the mixed value.
    double peak = 0.0;
    for (int i = 0; i < t; ++i) {
        // voice[i + 1] is still unmixed here while voice[i - 1] is already smoothed and mixed.
        double m = 0.5 * voice[i] + (i + 1 < t ? 0.25 * voice[i + 1] : 0.0);
        if (i > 0) m += 0.25 * voice[i - 1];
        voice[i] = (smooth * m + (1.0 - smooth) * voice[i]) * mix.voice + mix.noise * noise[i];
        peak = std::max(peak, std::fabs(voice[i]));
    }
    if (!flags.Has('N')) {
        const FormantFilterSettings settings = FilterSettings(in, 256, 172.0);
        // The filter's largest written value replaces the peak of the mix loop, because the filter
        // changes the samples after it.
        peak = formant_filter_256(voice, t, FilterSource(in), settings, in.targetFrequency, flags, in.out);
    }
    LowPass(voice, t, LowPassCoefficient(flags, 'H'));
    return Normalise(voice, t, peak, 0.86, in.volumeFactor);
}

std::vector<std::int16_t> FinishWarbler(std::vector<double>& voice, std::vector<double>& noise, int t,
                                        const ResampleJob& in) {
    const ResamplerFlags& flags = in.flags;
    LowPass(voice, t, LowPassCoefficient(flags, 'h'));
    // Smoothing comes before the mix, so the noise stays unsmoothed.
    Smooth(voice, t, Percent(flags, 'c', flags.Has('h') ? 0.0 : 0.5), 1);
    const MixGains mix = FirstMix(flags, in.out);
    for (int i = 0; i < t; ++i) voice[i] = mix.voice * voice[i] + mix.noise * noise[i];
    if (!flags.Has('N')) {
        const FormantFilterSettings settings = FilterSettings(in, 1024, 43.0);
        const FormantTargets targets{in.bend.targets, in.bend.step, in.bend.mode == PitchBend::Mode::Step,
                                     in.targetFrequency};
        // Here the noise is passed in as well, so the filter may change it before the second mix
        // below.
        formant_filter(voice, noise, t, FilterSource(in), settings, targets, flags, in.out);
    }
    Smooth(voice, t, Percent(flags, 'C', 0.0), 1);
    // Distances 1, 2 and 3 each average with neighbours further apart, so each pass reaches lower
    // frequencies.
    Smooth(voice, t, Percent(flags, 'D', 0.0), 2);
    Smooth(voice, t, Percent(flags, 'E', 0.0), 3);
    LowPass(voice, t, LowPassCoefficient(flags, 'H'));
    const MixGains second = SecondMix(flags, in.out);
    for (int i = 0; i < t; ++i) voice[i] = second.voice * voice[i] + second.noise * noise[i];
    // P sets how far the peak is pulled to 16384, from 0 to 100 percent.
    const double strength = flags.Has('P') ? std::clamp(flags.Value('P', 86.0), 0.0, 100.0) * 0.01 : 0.86;
    return Normalise(voice, t, Peak(voice, t), strength, in.volumeFactor);
}

}  // namespace

std::vector<std::int16_t> FinishNote(ResampleJob& job) {
    // t is held within both signals so that no pass reads past either one.
    const int t = std::clamp(job.t, 0, static_cast<int>(std::min(job.voice.size(), job.noise.size())));
    return job.build->IsWarbler() ? FinishWarbler(job.voice, job.noise, t, job)
                                  : FinishResampler(job.voice, job.noise, t, job);
}
