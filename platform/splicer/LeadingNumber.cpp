// Locale-free leading-number reading.
#include "LeadingNumber.h"

#include <charconv>
#include <cmath>
#include <string>

namespace LeadingNumber {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Spaces and tabs, an optional sign, then digits with an optional fraction. With no digits it
// gives 0 and *used stays 0. An exponent is taken only when digits follow it. Example: " -1.5e3ms"
// gives −1500 with *used = 7.
double Read(std::string_view text, size_t* used) {
    if (used) *used = 0;
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    size_t start = pos;
    size_t digits = 0;
    while (pos < text.size() && Digit(text[pos])) ++pos, ++digits;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && Digit(text[pos])) ++pos, ++digits;
    }
    if (digits == 0) return 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t e = pos + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && Digit(text[e])) {
            while (e < text.size() && Digit(text[e])) ++e;
            pos = e;
        }
    }
    std::string number(text.substr(start, pos - start));
    // from_chars needs a digit before the point, so ".5" is read as "0.5"; the sign was already
    // taken off.
    if (number.front() == '.') number.insert(number.begin(), '0');
    double value = 0;
    // Out of range with a negative exponent is underflow, so it gives 0; any other out-of-range
    // number gives HUGE_VAL.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
        std::errc::result_out_of_range) {
        // Too large reads as infinite, too small as 0, as strtod would.
        value =
            number.find("e-") == std::string::npos && number.find("E-") == std::string::npos ? HUGE_VAL : 0;
    }
    if (used) *used = pos;
    return negative ? -value : value;
}

}  // namespace LeadingNumber
