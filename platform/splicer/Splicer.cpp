// Reads the note, shapes it with its envelope and places it after what the output already holds.
#include "Splicer.h"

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

Result Run(const std::vector<std::string>& arguments, std::ostream& err) {
    if (arguments.size() < 4) {
        err << "usage: splicer OUT IN STP LENGTH [p1 p2 p3 v1 v2 v3 v4 [overlap p4 p5 v5]]\n";
        return NotJoined;
    }
    std::optional<double> lengthMs = SpliceLength::ToMs(arguments[3]);
    if (!lengthMs) {
        err << "splicer: unusable length " << arguments[3] << "\n";
        return NotJoined;
    }
    double endMs = std::max(0.0, *lengthMs);
    double stpMs = LeadingNumber::Read(arguments[2]);
    Envelope envelope = Envelope::FromItems({arguments.begin() + 4, arguments.end()});
    if (endMs > kLongestMs || std::abs(envelope.OverlapMs()) > kLongestMs) {
        err << "splicer: the note or its overlap is too long for a WAV file\n";
        return NotJoined;
    }

    std::string why;
    std::optional<MonoSound> sound = AudioFile::ReadMono(NativePath::Map(arguments[1]), why);
    if (!sound) err << "splicer: " << why << "; joining silence in its place\n";

    PartFiles parts;
    if (!parts.Open(NativePath::Map(arguments[0] + ".whd"), NativePath::Map(arguments[0] + ".dat"), why)) {
        err << "splicer: " << why << "\n";
        return NotJoined;
    }
    int64_t count = std::llround(endMs * kSamplesPerMs);
    int64_t overlap = std::llround(envelope.OverlapMs() * kSamplesPerMs);
    double step = sound ? sound->rate / 44100.0 : 1;
    // The note starts on a whole input sample, so a 44100 Hz note is copied without interpolation.
    double first = sound ? std::round(stpMs * sound->rate / 1000.0) : 0;
    auto sampleAt = [&](int64_t k) -> double {
        if (!sound) return 0;
        double pos = first + k * step;
        const std::vector<float>& s = sound->samples;
        if (pos < 0 || pos > static_cast<double>(s.size()) - 1) return 0;
        size_t i = static_cast<size_t>(pos);
        double frac = pos - i;
        double value = frac > 0 ? s[i] + (s[i + 1] - s[i]) * frac : s[i];
        return value * envelope.Gain(k / kSamplesPerMs, endMs);
    };
    if (!parts.Place(parts.Samples() - overlap, count, sampleAt, why) || !parts.WriteHeader(why)) {
        err << "splicer: " << why << "\n";
        return NotJoined;
    }
    return sound ? Joined : JoinedSilence;
}

}  // namespace Splicer
