// Encoding and decoding of pitch lists for resampler command lines and render batches.
#include "PitchCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Conventions.h"
#include "GlobalSettings.h"

namespace {

const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// A character outside the alphabet (or a missing one) counts as index 0.
int IndexOf(const QString& code, qsizetype i) {
    return i < code.size() ? int(std::max<qsizetype>(kAlphabet.indexOf(code[i]), 0)) : 0;
}

// The value of the two characters at i.
qint16 DecodeAt(const QString& codes, qsizetype i) {
    const int u = IndexOf(codes, i) * 64 + IndexOf(codes, i + 1);
    return qint16(u >= 2048 ? u - 4096 : u);
}

// The two characters of EncodePitch12 appended to out.
void AppendPitch12(QString& out, qint16 v) {
    const int clamped = std::clamp<int>(v, -2048, 2047);
    const int u = clamped < 0 ? clamped + 4096 : clamped;
    out += kAlphabet[u / 64];
    out += kAlphabet[u % 64];
}

}  // namespace

namespace PitchCodec {

QString EncodePitch12(qint16 v) {
    QString code;
    AppendPitch12(code, v);
    return code;
}

qint16 DecodePitch12(const QString& code) { return DecodeAt(code, 0); }

QString EncodePitchValues(const QString& list) {
    if (list.isEmpty()) return {};
    QString codes;
    codes.reserve(list.size());
    // Each item is read in place (a borrowing string, no copy).
    for (qsizetype from = 0;;) {
        const qsizetype blank = list.indexOf(u' ', from);
        const qsizetype end = blank < 0 ? list.size() : blank;
        double x = Conventions::Val(QString::fromRawData(list.constData() + from, end - from));
        if (!(x >= -2048)) x = -2048;
        if (x > 2047) x = 2047;
        AppendPitch12(codes, qint16(std::floor(x + 0.5)));
        if (blank < 0) return codes;
        from = blank + 1;
    }
}

QString DecodePitchValues(const QString& codes) {
    // Written into one string: a string per value made decoding a long list many times slower.
    QString values;
    values.reserve(codes.size() / 2 * 6);
    for (qsizetype i = 0; i < codes.size(); i += 2) {
        if (i > 0) values += u' ';
        char digits[8];
        const char* end = std::to_chars(digits, digits + sizeof digits, DecodeAt(codes, i)).ptr;
        values += QLatin1String(digits, end);
    }
    return values;
}

QString PackRuns(const QString& codes) {
    QString out;
    QStringView previous;
    int n = 0;
    auto closeRun = [&] {
        if (n == 1) {
            out += previous;
        } else if (n >= 2) {
            out += u'#' + QString::number(n) + u'#';
        }
    };
    for (qsizetype i = 0; i < codes.size(); i += 2) {
        const QStringView code = QStringView(codes).mid(i, 2);
        if (code == previous) {
            ++n;
        } else {
            closeRun();
            n = 0;
            out += code;
        }
        previous = code;
    }
    if (n >= 1) out += u'#' + QString::number(n) + u'#';
    return out;
}

QString UnpackRuns(const QString& packed, qint32 maxCodes) {
    QString out, last;
    const qsizetype maxSize = 2 * qsizetype(std::max(maxCodes, 0));
    qsizetype i = 0;
    while (i + 1 < packed.size() && out.size() < maxSize) {  // a lone last character is not read
        if (packed[i] != u'#') {
            last = packed.mid(i, 2);
            out += last;
            i += 2;
            continue;
        }
        // The count is read in place: a copy of the rest at every marker made long texts quadratic.
        const double n = Conventions::RoundHalfEven(
            Conventions::Val(QString::fromRawData(packed.constData() + i + 1, packed.size() - i - 1)));
        if (n > 0 && !last.isEmpty()) {
            const double room = double((maxSize - out.size()) / 2);
            out += last.repeated(qsizetype(std::min(n, room)));
        }
        const qsizetype close = packed.indexOf(u'#', i + 1);
        if (close < 0) break;
        i = close + 1;
    }
    return out;
}

QString EncodePitchList(const QString& list) {
    return EncodePitchList(list, GlobalSettings::App().EncPitchDatas);
}

QString EncodePitchList(const QString& list, bool enabled) {
    if (!enabled) return list;
    const qsizetype space = list.indexOf(u' ');
    if (space < 2) return list;
    const QString head = list.left(space);
    const qsizetype q = head.indexOf(u'Q');
    if (q < 0) return list;
    const QString tempo = head.mid(q + 1);
    const QString first = Conventions::DoubleText(Conventions::Val(head));
    return u'!' + tempo + u' ' + PackRuns(EncodePitchValues(first + u' ' + list.mid(space + 1)));
}

QString DecodePitchList(const QString& text, qint32 maxPoints) {
    const qsizetype space = text.indexOf(u' ');
    if (space < 2 || text[0] != u'!') return text;
    const QString tempo = text.mid(1, space - 1);
    const QString values = DecodePitchValues(UnpackRuns(text.mid(space + 1), maxPoints));
    const qsizetype firstSpace = values.indexOf(u' ');
    if (firstSpace < 0) return values + u'Q' + tempo;
    return values.left(firstSpace) + u'Q' + tempo + values.mid(firstSpace);
}

}  // namespace PitchCodec
