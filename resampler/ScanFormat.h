// Number reading and printf-style text for the resampler's arguments, flags and console messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads a decimal number at the start of text the way "%lf" does: leading blanks are skipped and reading
// stops at the first character that does not belong to the number. Only plain decimal forms are taken
// (sign, digits, fraction, exponent); "inf", "nan" and hex forms read as no number, so no argument can
// bring a non-finite value into the length arithmetic (overflow gives the largest double). Returns false when
// there is no number; *used gets the count of characters consumed.
bool ScanDouble(std::string_view text, double& out, std::size_t* used = nullptr);

// Reads a decimal integer like "%d" (leading blanks, optional sign, digits), clamped to the 32-bit range.
bool ScanInt(std::string_view text, std::int32_t& out, std::size_t* used = nullptr);

// ScanDouble/ScanInt with a fallback for texts that do not begin with a number.
double DoubleOr(std::string_view text, double fallback);
std::int32_t IntOr(std::string_view text, std::int32_t fallback);

// snprintf into a std::string.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Converts a double to a 32-bit integer by dropping the fraction; values outside the range clamp to it
// and NaN gives 0, so hostile arguments never reach undefined conversions.
std::int32_t TruncInt32(double value);
