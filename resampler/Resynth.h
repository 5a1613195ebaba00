// Pitch-synchronous resynthesis of the note with its breath noise.
#pragma once

#include "ResampleJob.h"

// Fills job.voice and job.noise (t + trunc(time factor / q x 3072 + 1) values each) from the job's input,
// time map and pitch bend. Called only with t > 0.
void Resynthesize(ResampleJob& job);
