// CP932 through iconv, converting piecewise so one bad character costs one "?".
#include "Codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// One open conversion per direction and thread; iconv_open is costly and a descriptor is not shareable.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // iconv_open reports failure as (iconv_t)-1; throwing here means no Converter ever holds
        // an unusable descriptor.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; badUnit(pos) tells how many input bytes an unconvertible sequence at pos spans.
    template <typename BadUnit>
    QByteArray Run(const char* in, size_t inLeft, const QByteArray& replacement, BadUnit badUnit) {
        // Resets shift state left over from the previous conversion on this descriptor.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        // First guess for the output size is twice the input plus 16, so 10 input bytes get 36
        // output bytes; E2BIG doubles it.
        out.resize(qsizetype(inLeft * 2 + 16));
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        const char* start = in;
        while (inLeft > 0) {
            size_t r = iconv(cd_, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
            // Any return other than -1 means all remaining input was converted.
            if (r != size_t(-1)) break;
            if (errno == E2BIG) {
                qsizetype used = outPtr - out.data();
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL (truncated sequence at the end): replace and skip.
            if (outLeft < size_t(replacement.size())) {
                qsizetype used = outPtr - out.data();
                // Grows by at least the replacement's length, so the memcpy below always fits.
                out.resize(out.size() * 2 + replacement.size());
                outPtr = out.data() + used;
                outLeft = size_t(out.size() - used);
            }
            memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
            outPtr += replacement.size();
            outLeft -= size_t(replacement.size());
            // badUnit gets the bad sequence's offset from the input start; min stops a truncated
            // tail from being skipped past its end.
            size_t skip = std::min(inLeft, size_t(badUnit(in - start)));
            in += skip;
            inLeft -= skip;
            // Clears state after the skip so the next bytes convert from a fresh start.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        // Drops the unused tail of the buffer.
        out.resize(outPtr - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

Converter& ToCp932() {
    // thread_local gives each thread its own descriptor, opened on its first use in that thread.
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

Converter& FromCp932() {
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

}  // namespace

namespace Codepage {

QByteArray ToAnsi(const QString& text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype count = text.size();
    // Each UTF-16 unit is two input bytes, so a 5-character text passes 10 bytes.
    return ToCp932().Run(reinterpret_cast<const char*>(units), size_t(count) * 2, QByteArrayLiteral("?"),
                         [&](ptrdiff_t bytePos) {
                             // A surrogate pair is one character and one "?".
                             qsizetype i = bytePos / 2;
                             // bytePos 6 is unit 3; if units 3 and 4 form a high and low
                             // surrogate, 4 bytes are skipped, otherwise 2.
                             bool pair = i + 1 < count && QChar::isHighSurrogate(units[i]) &&
                                         QChar::isLowSurrogate(units[i + 1]);
                             return pair ? 4 : 2;
                         });
}

QString FromAnsi(const QByteArray& bytes) {
    // The replacement is "?" as one UTF-16LE unit, and each skip moves one input byte.
    QByteArray utf16 = FromCp932().Run(bytes.constData(), size_t(bytes.size()), QByteArrayLiteral("?\0"),
                                       [](ptrdiff_t) { return 1; });
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QString Shown(const QString& text) { return FromAnsi(ToAnsi(text)); }

// A text already holding "?" still fits, since "?" converts to itself.
bool FitsAnsi(const QString& text) { return Shown(text) == text; }

QByteArray ToAnsiOrUtf8(const QString& text) {
    // A text with any character CP932 lacks is written as the three BOM bytes followed by UTF-8.
    return FitsAnsi(text) ? ToAnsi(text) : kUtf8Bom + text.toUtf8();
}

QString FromAnsiOrUtf8(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Bom)) return QString::fromUtf8(bytes.mid(qstrlen(kUtf8Bom)));
    return FromAnsi(bytes);
}

QString FromUtf16Le(const QByteArray& bytes) {
    // An odd trailing byte is dropped, because n counts whole two-byte units.
    qsizetype start = bytes.startsWith("\xFF\xFE") ? 2 : 0;
    qsizetype n = (bytes.size() - start) / 2;
    QString s(n, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + start;
    // Builds each unit low byte first, as in FF FE 41 00 giving "A".
    for (qsizetype i = 0; i < n; ++i) s[i] = QChar(ushort(p[2 * i] | (p[2 * i + 1] << 8)));
    return s;
}

QByteArray ToUtf16Le(const QString& text, bool bom) {
    QByteArray out;
    out.reserve(text.size() * 2 + 2);
    if (bom) out.append("\xFF\xFE", 2);
    for (QChar c : text) {
        // Low byte first, then high byte, matching FromUtf16Le.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

}  // namespace Codepage
