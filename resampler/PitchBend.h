// The note's target pitch and the pitch bends of the command line, decoded into per-sample targets.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Target frequency from the pitch argument, and that frequency in percent of the source average.
struct TargetPitch {
    double frequency = 0.0;
    double percent = 100.0;
    bool fromNoteName = false;  // the caller prints "avg Hz→target Hz"
};

// Reads the pitch argument: "n" and a scale index, a note name raised by `tenths` (the t flag), or a
// percentage of avg. An index outside the scale counts as no index.
TargetPitch ReadTargetPitch(std::string_view argument, double avg, int tenths);

// Bend points either per 256 input samples from the start of the file (frame mode) or per `step`
// output samples from the first output sample (step mode).
struct PitchBend {
    enum class Mode { Frame, Step };
    Mode mode = Mode::Frame;
    std::int32_t step = 256;
    std::int32_t count = 0;       // index of the last point
    std::vector<double> targets;  // count + 1 frequencies, Hz
    double frequency = 0.0;       // the unbent target

    // Target at output sample O. Frame mode takes the input frame v of the read position and its weight
    // a (1 at the frame's start, -1 at its end). Points outside the list give the unbent target.
    double TargetAt(std::int64_t outputSample, std::int64_t frame, double weight) const;

private:
    double Point(std::int64_t i) const;
};

// Builds the bend points from the bend arguments (12 and later), the output length t, the used input
// length n and offset o, and prints the split message when a mode is chosen.
PitchBend SetupPitchBend(std::span<const std::string> bendArguments, double frequency, std::int32_t t,
                         std::int32_t n, std::int32_t o, std::ostream& out);

// 0 to 63 for the base64 alphabet, 0 for any other character.
int base64_digit(char c);

// Decodes an encoded pitch list into at most out.size() values (cents); returns the text's length.
std::size_t decode_pitch_bends(std::string_view codes, std::span<std::int32_t> out);
