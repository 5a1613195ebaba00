// The flags text of a resampler run: one case-sensitive letter per flag, optionally followed by a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class ResamplerFlags {
public:
    ResamplerFlags() = default;
    explicit ResamplerFlags(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }

    // Only the first occurrence of a letter counts, wherever it stands.
    bool Has(char letter) const;
    // The letter is present and some character follows it (the rule of B and b).
    bool HasCharAfter(char letter) const;

    // The number right after the letter ("%lf" reading), or none when the letter is absent or no number
    // follows it.
    std::optional<double> Number(char letter) const;
    std::optional<std::int32_t> Integer(char letter) const;

    // The number after the letter, else `previous`: the value the flag held before it was read.
    double Value(char letter, double previous) const { return Number(letter).value_or(previous); }
    std::int32_t IntValue(char letter, std::int32_t previous) const {
        return Integer(letter).value_or(previous);
    }

private:
    std::string text_;
};
