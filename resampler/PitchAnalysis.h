// The input sample's pitch per 256-sample frame and its average: from its frequency table or analysed.
#pragma once

#include "ResampleJob.h"

// Fills job.frameFrequencies, job.frameAmplitudes (sampleCount / 256 + 2 values each) and job.avg from the
// sample's tables, building them when needed. Needs job.inputPath, flags, samples, sampleCount, rate,
// channels and scale.
void load_or_build_freq_table(ResampleJob& job);
