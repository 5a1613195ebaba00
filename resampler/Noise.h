// Finishing of the note: noise mixes, smoothing, formant filter and normalisation to 16-bit samples.
#pragma once

#include <cstdint>
#include <vector>

#include "ResampleJob.h"

// Turns job.voice and job.noise into the t 16-bit samples of the note.
std::vector<std::int16_t> FinishNote(ResampleJob& job);
