// Pitch-synchronous resynthesis of the note with its breath noise.
#include "Resynth.h"

#include "ScanFormat.h"
#include "WavFile.h"

// For now the input is read along the time map without shifting its pitch.
void Resynthesize(ResampleJob& job) {
    const std::size_t size = static_cast<std::size_t>(job.t) +
                             static_cast<std::size_t>(TruncInt32(job.timeFactor / job.q * 3072 + 1));
    job.voice.assign(size, 0.0);
    job.noise.assign(size, 0.0);
    for (std::int32_t o = 0; o < job.t; ++o) {
        const double u = o / job.timeFactor * job.q + job.o;
        if (static_cast<double>(static_cast<std::int64_t>(u)) > static_cast<double>(job.n) + job.o) break;
        fetch_samples(&job.voice[static_cast<std::size_t>(o)], job.samples, static_cast<std::int64_t>(u), 1,
                      job.channels);
    }
}
