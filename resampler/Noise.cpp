// Finishing of the note: noise mixes, smoothing, formant filter and normalisation to 16-bit samples.
#include "Noise.h"

#include <algorithm>
#include <cmath>

// For now only the normalisation: the peak moves 86 % of the way to half of full scale.
std::vector<std::int16_t> FinishNote(ResampleJob& job) {
    double peak = 0.0;
    for (std::int32_t i = 0; i < job.t; ++i) peak = std::max(peak, std::fabs(job.voice[i] + job.noise[i]));
    if (peak == 0.0) peak = 16384.0;
    const double gain = 16384.0 / peak * 0.86 + 0.14;
    std::vector<std::int16_t> note(static_cast<std::size_t>(job.t));
    for (std::int32_t i = 0; i < job.t; ++i) {
        const double x =
            std::clamp((job.voice[i] + job.noise[i]) * gain * job.volumeFactor, -32767.0, 32767.0);
        note[i] = static_cast<std::int16_t>(x);
    }
    return note;
}
