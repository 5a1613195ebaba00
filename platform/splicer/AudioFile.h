// Reads a note's sound (WAV or AIFF, PCM or float, any rate and channel count) as one mono channel.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct MonoSound {
    std::vector<float> samples;  // 16-bit scale: full level is 32768
    double rate = 44100;
};

namespace AudioFile {

// Nothing, with the reason in error, when the file is missing or not a sound this reader knows.
std::optional<MonoSound> ReadMono(const std::string& path, std::string& error);

}  // namespace AudioFile
