// Pitch-synchronous resynthesis of the note with its breath noise.
#pragma once

#include "ResampleJob.h"

// Fills job.voice and job.noise (t + trunc(time factor / q x 3072 + 1) values each; samples the loop
// does not reach stay 0) from the job's input, time map and pitch bend, with the A, Y and g flags.
void Resynthesize(ResampleJob& job);
