// Reads the leading decimal number of a text, the way every number on a joining call is read.
#pragma once

#include <cstddef>
#include <string_view>

namespace LeadingNumber {

// Optional blanks, sign, digits, fraction and exponent; reading stops at the first other character.
// A text that does not begin with a number reads as 0. used receives the characters taken (0 for none).
double Read(std::string_view text, size_t* used = nullptr);

}  // namespace LeadingNumber
