// The note's target pitch and the pitch bends of the command line, decoded into per-sample targets.
#include "PitchBend.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "PitchScale.h"
#include "ScanFormat.h"

TargetPitch ReadTargetPitch(std::string_view argument, double avg, int tenths) {
    TargetPitch pitch;
    // "n" with a scale index k from 1 to 900 picks 55 x 2^(k/120) Hz; an index of 0 or beyond the
    // scale falls through to the note-name and percent readings.
    if (!argument.empty() && argument[0] == 'n') {
        const std::int32_t k = IntOr(argument.substr(1), 0);
        if (k >= 1 && k < kPitchScaleSize) {
            pitch.frequency = ScaleFrequency(k);
            pitch.percent = pitch.frequency * 100.0 / avg;
            return pitch;
        }
    }
    // A note name also gives its percent of the average: "A4" against an avg of 220 Hz gives 440
    // Hz and 200 percent.
    const double named = note_name_to_freq(argument, tenths);
    if (named != 0.0) {
        pitch.frequency = named;
        pitch.percent = named / avg * 100.0;
        pitch.fromNoteName = true;
        return pitch;
    }
    // A percentage scales the average: "150" with an avg of 200 Hz gives 300 Hz. An explicit 0
    // would make a zero target, so it reads as 100 percent, the average itself.
    pitch.percent = DoubleOr(argument, 100.0);
    if (pitch.percent != 0.0) pitch.frequency = avg * pitch.percent / 100.0;
    if (pitch.percent == 0.0) {
        pitch.percent = 100.0;
        pitch.frequency = avg;
    }
    return pitch;
}

// Points outside the list, negative indices included, give the unbent target.
double PitchBend::Point(std::int64_t i) const {
    return i >= 0 && i < static_cast<std::int64_t>(targets.size()) ? targets[static_cast<std::size_t>(i)]
                                                                   : frequency;
}

double PitchBend::TargetAt(std::int64_t outputSample, std::int64_t frame, double weight) const {
    if (mode == Mode::Step) {
        // Linear between the two points around the output sample: step 256 and sample 300 give i =
        // 1 and r = 44, so (212 x point 1 + 44 x point 2) / 256.
        const std::int64_t i = outputSample / step;
        const std::int64_t r = outputSample % step;
        return (static_cast<double>(step - r) * Point(i) + static_cast<double>(r) * Point(i + 1)) / step;
    }
    // Weight 1 gives point v, weight -1 gives point v + 1, and weight 0 gives their mean.
    const double a = Point(frame);
    const double b = Point(frame + 1);
    return (a + b + (a - b) * weight) * 0.5;
}

namespace {

// 0.625 / tempo seconds: 5 ticks of 480 per quarter note.
std::int32_t StepOfTempo(double tempo) {
    // Tempo 120 gives 0.625 / 120 x 44100 = 229.69, rounded to 230 samples. A tempo that is not
    // positive falls back to one frame of 256.
    return tempo > 0.0 ? TruncInt32(0.625 / tempo * 44100.0 + 0.5) : 256;
}

}  // namespace

PitchBend SetupPitchBend(std::span<const std::string> args, double frequency, std::int32_t t, std::int32_t n,
                         std::int32_t o, std::ostream& out) {
    PitchBend bend;
    bend.frequency = frequency;
    // Frame mode needs a point for every 256-sample frame up to the end of the used input, offset
    // included: n + o = 1000 gives 3 + 1 = 4 as the last index.
    bend.count = TruncInt32((static_cast<double>(n) + o) / 256.0) + 1;
    enum class Form { Plain, P, Q, Encoded } form = Form::Plain;
    // A single bend argument keeps frame mode and prints nothing.
    if (args.size() >= 2) {
        const std::string& first = args[0];
        if (first.find('P') != std::string::npos) {
            form = Form::P;
            bend.mode = PitchBend::Mode::Step;
            bend.step = 256;
            // Step modes cover the output instead: t = 1000 and step 256 give count 4, so points 0
            // to 4.
            bend.count = t / bend.step + 1;
            out << CFormat("P split=%d\n", bend.count);
        } else if (const auto q = first.find('Q'); q != std::string::npos) {
            form = Form::Q;
            bend.mode = PitchBend::Mode::Step;
            // The floor of 1 keeps the divisions by step, here and in TargetAt, defined when a
            // huge tempo rounds the step down to 0.
            bend.step = std::max(StepOfTempo(DoubleOr(std::string_view(first).substr(q + 1), 0.0)), 1);
            bend.count = t / bend.step + 1;
            out << CFormat("Q split=%d step=%d\n", bend.count, bend.step);
        } else if (first[0] == '!') {
            form = Form::Encoded;
            bend.mode = PitchBend::Mode::Step;
            bend.step = std::max(StepOfTempo(DoubleOr(std::string_view(first).substr(1), 0.0)), 1);
            bend.count = t / bend.step + 1;
            out << CFormat("! split=%d step=%d\n", bend.count, bend.step);
        } else {
            out << CFormat(" split=%d\n", bend.count);
        }
    }
    // An empty note has no points to bend.
    bend.count = std::max(bend.count, 0);
    // Every point starts at the unbent target, so points that the arguments do not reach stay
    // unbent.
    bend.targets.assign(static_cast<std::size_t>(bend.count) + 1, frequency);
    if (form == Form::Encoded) {
        std::vector<std::int32_t> cents(bend.targets.size(), 0);
        decode_pitch_bends(args[1], cents);
        for (std::size_t i = 0; i < cents.size(); ++i)
            if (cents[i] != 0) bend.targets[i] = frequency * std::pow(2.0, cents[i] / 1200.0);
        return bend;
    }
    // Argument i gives point i's bend in cents, so the first argument, which also names the form,
    // is itself point 0.
    for (std::size_t i = 0; i < bend.targets.size() && i < args.size(); ++i) {
        // In the P form an argument starting with "P" reads as 0 like any other non-number.
        const double cents = DoubleOr(args[i], 0.0);
        bend.targets[i] = frequency * std::pow(2.0, cents / 1200.0);
    }
    return bend;
}

int base64_digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

std::size_t decode_pitch_bends(std::string_view codes, std::span<std::int32_t> out) {
    std::size_t p = 0;
    std::size_t written = 0;
    std::int32_t last = 0;
    while (p < codes.size()) {
        // "#n#" repeats the last value n more times: "AB#3#" writes 1 four times.
        if (codes[p] == '#') {
            // A repeat count that is not a number repeats nothing.
            const std::int32_t repeats = IntOr(codes.substr(p + 1), 0);
            for (std::int32_t r = 0; r < repeats && written < out.size(); ++r) out[written++] = last;
            const auto close = codes.find('#', p + 1);
            // Without a closing '#', the rest of the text is skipped.
            p = close == std::string_view::npos ? codes.size() : close + 1;
            continue;
        }
        // A lone last character pairs with a digit of 0.
        const char second = p + 1 < codes.size() ? codes[p + 1] : '\0';
        std::int32_t value = base64_digit(codes[p]) * 64 + base64_digit(second);
        // Two digits hold 12 bits, read as signed: "/A" is 63 x 64 = 4032, and minus 4096 that
        // gives -64 cents.
        if (value >= 2048) value -= 4096;
        last = value;
        if (written < out.size()) out[written++] = value;
        p += 2;
    }
    // The text's length comes back even when out filled up and later values were dropped.
    return codes.size();
}
