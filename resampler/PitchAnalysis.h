// The input sample's pitch per 256-sample frame and its average: from its frequency table or analysed.
#pragma once

#include "FrqTable.h"
#include "ResampleJob.h"

// Below this average pitch (Hz) a voice is smoothed, unless the A flag gives another threshold.
inline constexpr double kDefaultSmoothingThreshold = 44100.0 / 512;

// Analyses frames 0 to N (N = sampleCount / 256) of the job's sample in three passes, smoothing a low
// voice; the table holds N + 2 frames, the last one repeating frame N. Needs job.build, flags, samples,
// sampleCount, rate, channels, scale and out (progress lines).
FrqTable AnalysePitch(const ResampleJob& job);

// Fills job.frameFrequencies, job.frameAmplitudes (sampleCount / 256 + 2 values each) and job.avg from the
// sample's tables, building them when needed. Needs job.inputPath and what AnalysePitch needs. False when
// the table asked for anew (flag G) could not be stored (a table marked read-only is kept); the job's
// frames are filled all the same. A table built only because there was none may fail to be stored.
bool load_or_build_freq_table(ResampleJob& job);
