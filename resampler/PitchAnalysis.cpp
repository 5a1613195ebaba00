// The input sample's pitch per 256-sample frame and its average: from its frequency table or analysed.
#include "PitchAnalysis.h"

// Until the analysis exists every frame counts as unpitched, which the synthesis reads as the average.
void load_or_build_freq_table(ResampleJob& job) {
    const std::size_t frames = static_cast<std::size_t>(job.sampleCount / 256) + 2;
    job.frameFrequencies.assign(frames, kScaleBase);
    job.frameAmplitudes.assign(frames, 0.0);
    job.avg = kScaleBase;
}
