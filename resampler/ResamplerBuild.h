// What tells the two builds of the resampler apart: texts, flag set and filter size.
#pragma once

#include <string_view>

struct ResamplerBuild {
    enum class Kind { Resampler, Warbler };
    Kind kind = Kind::Resampler;
    std::string_view versionLine;  // first usage line, with its line break
    std::string_view programLine;  // program part of the usage line, without a line break
    std::string_view flagLetters;  // letters the program flow reads
    int filterSize = 256;          // points of the formant filter's transform
    int noiseTaps = 4;             // breath noise delay lines

    bool IsWarbler() const { return kind == Kind::Warbler; }
    // Whether this build reads the flag letter at all; the other build's letters are ignored.
    bool Reads(char letter) const { return flagLetters.find(letter) != std::string_view::npos; }

    static const ResamplerBuild& Resampler();
    static const ResamplerBuild& Warbler();
};
