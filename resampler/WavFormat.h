// The format record of the loaded input sample, laid out like a WAV "fmt " chunk.
#pragma once

#include <cstdint>

struct WavFormat {
    char chunkId[4] = {};
    std::uint32_t chunkSize = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};
