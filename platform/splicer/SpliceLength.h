// The length argument of a joining call: "ticks@tempo+ms" or plain milliseconds.
#pragma once

#include <optional>
#include <string_view>

namespace SpliceLength {

// "480@120.00+10.0": 480 ticks of 480 per quarter note at tempo 120, plus 10 ms, is 510 ms; a text
// without "@" is milliseconds. Nothing when the tempo is not above 0 or the result is not finite.
std::optional<double> ToMs(std::string_view text);

}  // namespace SpliceLength
