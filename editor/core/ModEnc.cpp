// The letter encoding of resource names, on whole numbers of any size.
#include "ModEnc.h"

#include "Codepage.h"

namespace ModEnc {

namespace {

// Each limb holds four decimal digits (0 to 9999), so a limb times 256 plus a carry stays well
// inside qint64.
constexpr qint32 kBase = 10000;

}  // namespace

bool BigIsZero(const BigNumber& n) {
    for (qint32 limb : n) {
        if (limb != 0) return false;
    }
    return true;
}

BigNumber BigAddSmall(const BigNumber& n, qint32 a) {
    // An empty number counts as zero. The loop adds limbs only while a carry remains, so [9999] +
    // 1 gives [0, 1].
    BigNumber result = n.empty() ? BigNumber{0} : n;
    qint64 carry = a;
    for (size_t i = 0; carry != 0; ++i) {
        if (i == result.size()) result.push_back(0);
        const qint64 sum = result[i] + carry;
        result[i] = static_cast<qint32>(sum % kBase);
        carry = sum / kBase;
    }
    return result;
}

BigNumber BigMulSmall(const BigNumber& n, qint32 m) {
    BigNumber result;
    qint64 carry = 0;
    for (qint32 limb : n) {
        const qint64 sum = static_cast<qint64>(limb) * m + carry;
        result.push_back(static_cast<qint32>(sum % kBase));
        carry = sum / kBase;
    }
    while (carry != 0) {
        result.push_back(static_cast<qint32>(carry % kBase));
        carry /= kBase;
    }
    // Multiplying an empty number still gives one zero limb, so the result always has at least one
    // limb.
    if (result.empty()) result.push_back(0);
    return result;
}

BigNumber BigDivSmall(const BigNumber& n, qint32& divisor) {
    BigNumber quotient(n.size(), 0);
    qint64 remainder = 0;
    // Works like long division, from the top limb down, carrying the remainder into the next lower
    // limb.
    for (size_t i = n.size(); i-- > 0;) {
        const qint64 value = n[i] + remainder * kBase;
        quotient[i] = static_cast<qint32>(value / divisor);
        remainder = value % divisor;
    }
    size_t top = quotient.size();
    while (top > 0 && quotient[top - 1] == 0) --top;
    // A zero quotient keeps all its limbs, each zero, which BigIsZero still reads as zero.
    if (top > 0) quotient.resize(top);
    if (quotient.empty()) quotient.push_back(0);
    divisor = static_cast<qint32>(remainder);
    return quotient;
}

BigNumber TextToNumber(const QString& text) {
    const QByteArray bytes = Codepage::ToAnsi(text);
    BigNumber n{0};
    // The last byte goes in first, so the first byte ends up least significant: "AB" gives 66 *
    // 256 + 65 = 16961, stored as limbs [6961, 1].
    for (qsizetype i = bytes.size(); i-- > 0;) {
        n = BigAddSmall(BigMulSmall(n, 256), static_cast<unsigned char>(bytes[i]));
    }
    return n;
}

QString NumberToText(BigNumber n) {
    QByteArray bytes;
    // The loop stops at zero, so zero bytes at the end of the text do not come back.
    while (!BigIsZero(n)) {
        qint32 remainder = 256;
        n = BigDivSmall(n, remainder);
        bytes.append(static_cast<char>(remainder));
    }
    return Codepage::FromAnsi(bytes);
}

QString NumberToLetters(BigNumber n) {
    QString letters;
    while (!BigIsZero(n)) {
        qint32 remainder = 26;
        n = BigDivSmall(n, remainder);
        // Remainders come out lowest digit first, which is why each is prepended: 27 gives "BB".
        letters.prepend(QChar('A' + remainder));
    }
    return letters;
}

BigNumber LettersToNumber(const QString& letters, bool* ok) {
    BigNumber n{0};
    if (ok) *ok = true;
    for (QChar c : letters) {
        if (c < 'A' || c > 'Z') {
            if (ok) *ok = false;
            return {0};
        }
        n = BigAddSmall(BigMulSmall(n, 26), c.unicode() - 'A');
    }
    return n;
}

QString EncodeResName(const QString& name) { return NumberToLetters(TextToNumber(name)).toLower(); }

QString DecodeResName(const QString& letters) {
    QString upper;
    for (QChar c : letters) {
        // Turns a to z into upper case and drops "-". Any other character is kept, so
        // LettersToNumber rejects it.
        if (c != '-') upper += c >= 'a' && c <= 'z' ? QChar(c.unicode() - 'a' + 'A') : c;
    }
    bool ok = false;
    const BigNumber n = LettersToNumber(upper, &ok);
    return ok ? NumberToText(n) : QString();
}

}  // namespace ModEnc
