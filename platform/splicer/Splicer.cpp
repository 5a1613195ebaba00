// Reads the note, shapes it with its envelope and places it after what the output already holds.
#include "Splicer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "AudioFile.h"
#include "Envelope.h"
#include "LeadingNumber.h"
#include "NativePath.h"
#include "PartFiles.h"
#include "SpliceLength.h"

namespace Splicer {
namespace {

constexpr double kSamplesPerMs = 44.1;
// Longer than any WAV file can hold; keeps sample counts far inside 64 bits.
constexpr double kLongestMs = 1e8;

}  // namespace

Result Run(const std::vector<std::string>& arguments, std::string& err) {
    if (arguments.size() < 4) {
        err += "usage: splicer OUT IN STP LENGTH [p1 p2 p3 v1 v2 v3 v4 [overlap p4 p5 v5]]\n";
        return NotJoined;
    }
    std::optional<double> lengthMs = SpliceLength::ToMs(arguments[3]);
    if (!lengthMs) {
        err += "splicer: unusable length " + arguments[3] + "\n";
        return NotJoined;
    }
    double endMs = std::max(0.0, *lengthMs);
    double stpMs = LeadingNumber::Read(arguments[2]);
    Envelope envelope = Envelope::FromItems({arguments.begin() + 4, arguments.end()});
    if (endMs > kLongestMs || std::abs(envelope.OverlapMs()) > kLongestMs) {
        err += "splicer: the note or its overlap is too long for a WAV file\n";
        return NotJoined;
    }

    std::string why;
    AudioFile sound;
    const bool haveSound = sound.Open(NativePath::Map(arguments[1]), why);
    if (!haveSound) err += "splicer: " + why + "; joining silence in its place\n";

    PartFiles parts;
    if (!parts.Open(NativePath::Map(arguments[0] + ".whd"), NativePath::Map(arguments[0] + ".dat"), why)) {
        err += "splicer: " + why + "\n";
        return NotJoined;
    }
    int64_t count = std::llround(endMs * kSamplesPerMs);
    int64_t overlap = std::llround(envelope.OverlapMs() * kSamplesPerMs);
    double step = haveSound ? sound.Rate() / 44100.0 : 1;
    // The note starts on a whole input sample, so a 44100 Hz note is copied without interpolation.
    double first = haveSound ? std::round(stpMs * sound.Rate() / 1000.0) : 0;
    const double last = static_cast<double>(sound.Frames()) - 1;
    Envelope::Walk gain(envelope.PointsFor(endMs), kSamplesPerMs);
    // A 44100 Hz note on a level part of its envelope is frames read in order times one level: such a
    // run is taken straight from the read window, with the very operations of the general path.
    const bool wholeSteps = haveSound && step == 1;
    const float* run = nullptr;
    int64_t runEnd = 0;
    double runLevel = 0;
    auto sampleAt = [&](int64_t k) -> double {
        if (k < runEnd) return *run++ * runLevel;
        if (!haveSound) return 0;
        double pos = first + k * step;
        if (pos < 0 || pos > last) return 0;
        int64_t i = static_cast<int64_t>(pos);
        int64_t levelEnd = 0;
        if (wholeSteps && gain.Level(k, runLevel, levelEnd)) {
            int64_t held = 0;
            run = sound.MonoRun(i, held);
            runEnd = std::min({levelEnd, k + held, k + static_cast<int64_t>(last - pos) + 1});
            return *run++ * runLevel;
        }
        double frac = pos - i;
        const float here = sound.Mono(i);
        // The difference of two samples is taken in float, as the level is kept.
        double value = frac > 0 ? here + (sound.Mono(i + 1) - here) * frac : here;
        return value * gain.At(k);
    };
    if (!parts.Place(parts.Samples() - overlap, count, sampleAt, why) || !parts.WriteHeader(why)) {
        err += "splicer: " + why + "\n";
        return NotJoined;
    }
    return haveSound ? Joined : JoinedSilence;
}

}  // namespace Splicer
