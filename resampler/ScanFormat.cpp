// Number reading and printf-style text for the resampler's arguments, flags and console messages.
#include "ScanFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    return p;
}

}  // namespace

// Reads what "%lf" would take: blanks, an optional sign, then digits with an optional fraction,
// needing at least one digit in all, so "." or "-" alone fails; used gets the index just past the
// number.
bool ScanDouble(std::string_view text, double& out, std::size_t* used) {
    std::size_t p = SkipBlanks(text);
    const std::size_t start = p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    std::size_t digits = 0;
    while (p < text.size() && IsDigit(text[p])) ++p, ++digits;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && IsDigit(text[p])) ++p, ++digits;
    }
    if (digits == 0) return false;
    // The exponent counts only when a digit follows the e and its optional sign: "2e+" reads 2 and
    // leaves used at the 'e'.
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        if (q < text.size() && IsDigit(text[q])) {
            while (q < text.size() && IsDigit(text[q])) ++q;
            p = q;
        }
    }
    // Copied into its own string so strtod stops at the scanned end rather than reading past the
    // view.
    const std::string number(text.substr(start, p - start));
    out = std::strtod(number.c_str(), nullptr);
    // Overflowing texts such as "1e999" stay finite, so a product with zero stays a number.
    if (std::isinf(out)) out = std::copysign(std::numeric_limits<double>::max(), out);
    if (used) *used = p;
    return true;
}

// No fraction is read: "12.7" gives 12 with used at the '.'.
bool ScanInt(std::string_view text, std::int32_t& out, std::size_t* used) {
    std::size_t p = SkipBlanks(text);
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || !IsDigit(text[p])) return false;
    std::int64_t value = 0;
    // One past the largest int32, so "-2147483648" negates to exactly the smallest int32, and long
    // digit runs saturate here instead of overflowing.
    const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    while (p < text.size() && IsDigit(text[p])) {
        value = std::min<std::int64_t>(value * 10 + (text[p] - '0'), limit);
        ++p;
    }
    if (negative) value = -value;
    out = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
    if (used) *used = p;
    return true;
}

double DoubleOr(std::string_view text, double fallback) {
    double value;
    return ScanDouble(text, value) ? value : fallback;
}

std::int32_t IntOr(std::string_view text, std::int32_t fallback) {
    std::int32_t value;
    return ScanInt(text, value) ? value : fallback;
}

// The first vsnprintf only measures and consumes its argument list, so it runs on a copy; a size
// of zero or an error gives an empty string.
std::string CFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(size));
    }
    va_end(args);
    return text;
}

// Saturates out-of-range values and truncates the rest toward zero: -2.7 gives -2, NaN gives 0.
std::int32_t TruncInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
