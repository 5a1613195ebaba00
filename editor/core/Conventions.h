// The editor's number and text conventions: number readings, rounding and number texts, locale-free.
#pragma once

#include <QString>

namespace Conventions {

// The leading decimal number (spaces and tabs before it skipped; sign, digits, fraction, exponent);
// 0 when the text does not begin with one. Never an error.
double Val(const QString& text);
// The whole text (spaces around it allowed) must be a number, decimal or "&H"/"&O"; false otherwise.
bool TryStrict(const QString& text, double& out);

double RoundHalfEven(double x);
// Rounded half to even; RuntimeError 6 (overflow) outside the type's range.
qint16 CInt(double x);
qint32 CLng(double x);
// Rounded to single precision; RuntimeError 6 (overflow) beyond its range or for a value that is no number.
float CSng(double x);
double IntFloor(double x);  // largest whole number not above x
double Fix(double x);       // fraction dropped
// The value cut to `places` decimals (rounded down) as DoubleText shows it, not as the binary
// fraction nearest to it: 8.62 stays 8.62 and 140.567 becomes 140.56.
double CutDecimals(double value, int places);
// The value a single-precision number shows (FloatText), in double precision: 32.3, not the
// 32.2999992... it holds.
double AsShown(float value);

// The old runtime's checked arithmetic: RuntimeError 6 when a 32-bit sum overflows, 11 for a
// division by zero.
qint32 AddLng(qint32 a, qint32 b);
double Divide(double a, double b);

// Shortest text that reads back as the same value ("." decimal, no leading blank), with at most seven
// (float) or fifteen (double) significant digits; exponent form "1.5E+10" only for very large or small
// values.
QString FloatText(float value);
QString DoubleText(double value);

// Numeric format patterns: "0" a required digit, "#" an optional one, "." the decimal point, other
// characters literal; ";" separates the sections for positive, negative and zero values.
// "0.00", "0.0###", "0.00#", "+.0##;-.0##", "0.000000", "00" ... Rounded half away from zero.
QString Format(double value, const QString& pattern);

// Spaces only, like the old runtime's Trim.
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

}  // namespace Conventions
