// Number readings, rounding, number texts and format patterns, independent of the process locale.
#include "Conventions.h"

#include <locale.h>
#include <stdlib.h>

#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "RuntimeError.h"

namespace {

// One C locale made on first use and kept for the process, so strtod_l reads "." as the decimal
// point whatever locale the program runs under.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

// The result of a scan; a failed scan is the default {0, 0}.
struct Scan {
    qsizetype end = 0;  // index after the number, 0 when there is none
    double value = 0;
};

// Reads a decimal number starting at pos.
Scan ScanDecimal(const QString& s, qsizetype pos) {
    // Copies only the accepted characters into ASCII text, so strtod_l sees exactly what was
    // scanned: "12.5abc" gives "12.5" and an end four characters on.
    std::string ascii;
    qsizetype i = pos;
    const qsizetype n = s.size();
    auto digitAt = [&](qsizetype k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    if (i < n && (s[i] == u'+' || s[i] == u'-')) ascii += char(s[i++].unicode());
    bool digits = false;
    while (digitAt(i)) {
        ascii += char(s[i++].unicode());
        digits = true;
    }
    if (i < n && s[i] == u'.') {
        ascii += '.';
        ++i;
        while (digitAt(i)) {
            ascii += char(s[i++].unicode());
            digits = true;
        }
    }
    // A sign or point with no digit ("+", ".", "-.") is no number: value 0, end 0.
    if (!digits) return {};
    // The exponent is taken only when a digit follows it: "3e" reads as 3 and leaves the "e"
    // unread, so TryStrict refuses "3e".
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype k = i + 1;
        std::string exp = "e";
        if (k < n && (s[k] == u'+' || s[k] == u'-')) exp += char(s[k++].unicode());
        if (digitAt(k)) {
            while (digitAt(k)) exp += char(s[k++].unicode());
            ascii += exp;
            i = k;
        }
    }
    double v = strtod_l(ascii.c_str(), nullptr, CLocale());
    // Turns -0.0 into 0.0, so "-0" reads as plain zero.
    return {i, v == 0 ? 0.0 : v};
}

// Reads "&H..." or "&O..." at pos as a 32-bit value, the way the old runtime does (wrapping to negative).
Scan ScanRadix(const QString& s, qsizetype pos) {
    if (pos + 1 >= s.size() || s[pos] != u'&') return {};
    const QChar kind = s[pos + 1].toUpper();
    const int radix = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    if (!radix) return {};
    qsizetype i = pos + 2;
    quint64 v = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        // Only ASCII digits count, since isDigit alone would also accept digits of other scripts;
        // in octal an 8 or 9 gives d >= radix and ends the scan.
        int d = s[i].isDigit() && s[i].unicode() < 128 ? s[i].unicode() - u'0'
                : radix == 16 && s[i].toUpper() >= u'A' && s[i].toUpper() <= u'F'
                    ? s[i].toUpper().unicode() - u'A' + 10
                    : -1;
        if (d < 0 || d >= radix) break;
        v = v * quint64(radix) + quint64(d);
        // More than 32 bits is no number at all rather than a wrapped one.
        if (v > 0xFFFFFFFFull) return {};
        any = true;
    }
    if (!any) return {};
    if (i < s.size() && s[i] == u'&') ++i;  // the type suffix
    // The 32 bits are read as signed: "&HFFFF" is 65535, "&HFFFFFFFF" is -1.
    return {i, double(qint32(quint32(v)))};
}

struct Digits {
    std::string digits;  // significant digits, no leading zero
    int exponent = 0;    // value = 0.d1d2d3... * 10^(exponent + 1)
};

// The first precision (1..maxDigits) whose text reads back as the same value, else maxDigits.
template <typename T>
Digits Shortest(T value, int maxDigits) {
    char buf[64];
    std::string text;
    // Tries precisions from one digit upward; for 0.1f with seven digits, "1e-01" already reads
    // back, giving digits "1" and exponent -1.
    for (int p = 1; p <= maxDigits; ++p) {
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, p - 1);
        text.assign(buf, r.ptr);
        T back{};
        std::from_chars(text.data(), text.data() + text.size(), back);
        if (back == value) break;
    }
    Digits d;
    const size_t e = text.find('e');
    for (size_t k = 0; k < e; ++k) {
        if (text[k] >= '0' && text[k] <= '9') d.digits += text[k];
    }
    d.exponent = std::stoi(text.substr(e + 1));
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

template <typename T>
QString NumberText(T value, int maxDigits) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    if (value == 0) return QStringLiteral("0");
    const Digits d = Shortest(value, maxDigits);
    std::string out = value < 0 ? "-" : "";
    const int digitCount = int(d.digits.size());
    // Scientific form when the exponent is below -4 or has at least maxDigits places:
    // FloatText(1e7f) is "1E+07", 0.0001 stays "0.0001", 0.00001 becomes "1E-05".
    if (d.exponent < -4 || d.exponent >= maxDigits) {
        out += d.digits[0];
        if (digitCount > 1) out += '.' + d.digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
        out += exp;
    } else if (d.exponent < 0) {
        // 0.025 has digits "25" and exponent -2: "0." plus one zero plus "25".
        out += "0." + std::string(size_t(-d.exponent - 1), '0') + d.digits;
    } else if (digitCount <= d.exponent + 1) {
        // 1200 has digits "12" and exponent 3: two zeros are added, and no point is written.
        out += d.digits + std::string(size_t(d.exponent + 1 - digitCount), '0');
    } else {
        // 12.5 has digits "125" and exponent 1: "12", a point, then "5".
        out += d.digits.substr(0, size_t(d.exponent + 1)) + '.' + d.digits.substr(size_t(d.exponent + 1));
    }
    return QString::fromLatin1(out);
}

struct Section {
    QString prefix, suffix;
    int minInt = 0, minFrac = 0, maxFrac = 0;
};

// Text before the first of "0#.," is the prefix and text after that run is the suffix; commas are
// skipped, so there is no grouping. "0.00" gives minInt 1, minFrac 2, maxFrac 2.
Section ParseSection(const QString& s) {
    Section sec;
    qsizetype i = 0;
    auto isSpec = [](QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; };
    while (i < s.size() && !isSpec(s[i])) sec.prefix += s[i++];
    bool frac = false;
    for (; i < s.size() && isSpec(s[i]); ++i) {
        if (s[i] == u'.') {
            frac = true;
        } else if (s[i] != u',') {
            if (frac) {
                ++sec.maxFrac;
                if (s[i] == u'0') ++sec.minFrac;
            } else if (s[i] == u'0') {
                ++sec.minInt;
            }
        }
    }
    sec.suffix = s.mid(i);
    return sec;
}

// |value| laid out by one section; zero tells whether every digit written is 0.
QString FormatSection(double magnitude, const Section& sec, bool& zero) {
    char buf[400];
    // The shortest fixed text that reads back as the value; 400 bytes hold even the largest
    // double's 309 integer digits.
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
    std::string text(buf, r.ptr);
    const size_t dot = text.find('.');
    std::string intPart = text.substr(0, dot);
    std::string fracPart = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // Rounds half up on the decimal text, looking only at the first dropped digit. A carry can run
    // into the integer part: 9.995 with two places gives "999" plus a carry, "1000", so "10.00".
    if (int(fracPart.size()) > sec.maxFrac) {
        const bool up = fracPart[size_t(sec.maxFrac)] >= '5';
        fracPart.resize(size_t(sec.maxFrac));
        if (up) {
            std::string all = intPart + fracPart;
            int k = int(all.size()) - 1;
            while (k >= 0 && all[size_t(k)] == '9') all[size_t(k--)] = '0';
            if (k >= 0) {
                ++all[size_t(k)];
            } else {
                all.insert(all.begin(), '1');
            }
            intPart = all.substr(0, all.size() - fracPart.size());
            fracPart = all.substr(all.size() - fracPart.size());
        }
    }
    while (int(fracPart.size()) > sec.minFrac && fracPart.back() == '0') fracPart.pop_back();
    while (int(fracPart.size()) < sec.minFrac) fracPart += '0';
    size_t lead = intPart.find_first_not_of('0');
    // Leading zeros go here and minInt puts back as many as the pattern asks for: 0.5 with "0.00"
    // gives "0.50", and with "#.##" gives ".5".
    intPart = lead == std::string::npos ? std::string() : intPart.substr(lead);
    // Decided before the padding, so padded zeros never make a value count as non-zero.
    zero = intPart.empty() && fracPart.find_first_not_of('0') == std::string::npos;
    if (int(intPart.size()) < sec.minInt) intPart.insert(0, size_t(sec.minInt) - intPart.size(), '0');
    std::string number = intPart;
    if (!fracPart.empty()) number += '.' + fracPart;
    return sec.prefix + QString::fromLatin1(number) + sec.suffix;
}

}  // namespace

namespace Conventions {

// Skips leading blanks and tabs and reads the longest decimal prefix; text that does not start
// with a number gives 0. "  12abc" is 12. "&H" forms are not read here.
double Val(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    return ScanDecimal(text, i).value;
}

// The whole text, trimmed of spaces, must be one number; "&H" and "&O" forms are accepted. A
// result out of double range ("1e400") is refused, and out is left unchanged on any refusal.
bool TryStrict(const QString& text, double& out) {
    const QString t = Trim(text);
    if (t.isEmpty()) return false;
    Scan s = t.startsWith(u'&') ? ScanRadix(t, 0) : ScanDecimal(t, 0);
    if (s.end != t.size() || !std::isfinite(s.value)) return false;
    out = s.value;
    return true;
}

// An exact half goes to the even neighbour: 2.5 gives 2*round(1.25) = 2, 3.5 gives 4, -2.5 gives
// -2.
double RoundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

qint16 CInt(double x) {
    const double r = RoundHalfEven(x);
    // Checked after rounding: 32767.4 gives 32767, 32767.5 rounds to 32768 and overflows. NaN
    // fails the comparison and overflows too.
    if (!(r >= -32768.0 && r <= 32767.0)) throw RuntimeError(ErrOverflow);
    return qint16(r);
}

qint32 CLng(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw RuntimeError(ErrOverflow);
    return qint32(r);
}

float CSng(double x) {
    // NaN and infinities raise overflow; any finite value within float range is narrowed to the
    // nearest float.
    if (!(std::fabs(x) <= double(std::numeric_limits<float>::max()))) throw RuntimeError(ErrOverflow);
    return float(x);
}

double IntFloor(double x) { return std::floor(x); }

qint32 AddLng(qint32 a, qint32 b) {
    qint32 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw RuntimeError(ErrOverflow);
    return sum;
}

double Divide(double a, double b) {
    if (b == 0) throw RuntimeError(ErrDivZero);
    return a / b;
}

double Fix(double x) { return std::trunc(x); }

// Cuts decimal digits towards minus infinity: 1.239 to two places gives 1.23, -1.231 gives -1.24.
// When every kept digit is dropped (0.001234 to one place), a positive value becomes 0 and a
// negative one -0.1.
double CutDecimals(double value, int places) {
    if (!std::isfinite(value) || value == 0) return value;
    const Digits d = Shortest(std::fabs(value), 15);
    const int decimals = int(d.digits.size()) - 1 - d.exponent;
    if (decimals <= places) return value;
    // The digits have no trailing zero, so the cut always drops a non-zero one: a negative value
    // moves down by one unit of the last kept place.
    const int keep = int(d.digits.size()) - (decimals - places);
    quint64 kept = keep > 0 ? std::stoull(d.digits.substr(0, size_t(keep))) : 0;
    if (value < 0) ++kept;
    const std::string text = std::to_string(kept) + 'e' + std::to_string(-places);
    double cut = 0;
    std::from_chars(text.data(), text.data() + text.size(), cut);
    return value < 0 ? -cut : cut;
}

// The value as seven significant digits show it, so 0.1f becomes the double 0.1 rather than
// 0.100000001490116.
double AsShown(float value) { return std::isfinite(value) ? Val(FloatText(value)) : double(value); }

QString FloatText(float value) { return NumberText(value, 7); }

QString DoubleText(double value) { return NumberText(value, 15); }

// Sections are split at ";": positive, negative, zero. A negative value that rounds to all zeros
// falls through to the zero section, or to the positive one without a sign: Format(-0.001, "0.00")
// is "0.00".
QString Format(double value, const QString& pattern) {
    const QStringList parts = pattern.split(u';');
    const Section positive = ParseSection(parts[0]);
    bool zero = false;
    if (value < 0 && parts.size() >= 2) {
        QString text = FormatSection(-value, ParseSection(parts[1]), zero);
        if (!zero) return text;
    } else if (value < 0) {
        QString text = FormatSection(-value, positive, zero);
        if (!zero) return u'-' + text;
    }
    if (parts.size() >= 3 && (value == 0 || zero)) return FormatSection(0, ParseSection(parts[2]), zero);
    return FormatSection(std::fabs(value), positive, zero);
}

// Only spaces are trimmed, not tabs, unlike Val's skipping.
QString Trim(const QString& text) { return RTrim(LTrim(text)); }

QString LTrim(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    return text.mid(i);
}

QString RTrim(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ') --n;
    return text.left(n);
}

}  // namespace Conventions
