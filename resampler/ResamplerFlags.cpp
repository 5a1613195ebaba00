// The flags text of a resampler run: one case-sensitive letter per flag, optionally followed by a number.
#include "ResamplerFlags.h"

#include <string_view>

#include "ScanFormat.h"

bool ResamplerFlags::Has(char letter) const { return text_.find(letter) != std::string::npos; }

bool ResamplerFlags::HasCharAfter(char letter) const {
    const auto p = text_.find(letter);
    return p != std::string::npos && p + 1 < text_.size();
}

std::optional<double> ResamplerFlags::Number(char letter) const {
    const auto p = text_.find(letter);
    double value;
    if (p == std::string::npos || !ScanDouble(std::string_view(text_).substr(p + 1), value)) return {};
    return value;
}

std::optional<std::int32_t> ResamplerFlags::Integer(char letter) const {
    const auto p = text_.find(letter);
    std::int32_t value;
    if (p == std::string::npos || !ScanInt(std::string_view(text_).substr(p + 1), value)) return {};
    return value;
}
