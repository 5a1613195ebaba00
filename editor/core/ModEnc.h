// The letter encoding of resource names, on whole numbers of any size.
#pragma once

#include <QString>
#include <vector>

namespace ModEnc {

// A non-negative whole number in base-10000 limbs, lowest first; zero may carry zero limbs on top.
using BigNumber = std::vector<qint32>;

bool BigIsZero(const BigNumber& n);
BigNumber BigAddSmall(const BigNumber& n, qint32 a);
BigNumber BigMulSmall(const BigNumber& n, qint32 m);
// Returns the quotient; divisor comes back holding the remainder.
BigNumber BigDivSmall(const BigNumber& n, qint32& divisor);

// The ANSI bytes of text as one number, the first byte least significant, and back.
BigNumber TextToNumber(const QString& text);
QString NumberToText(BigNumber n);
// Base 26 with the digits "A" to "Z", most significant first, no leading "A"; zero gives "".
QString NumberToLetters(BigNumber n);
// Letters outside "A".."Z" make the number invalid: ok (when given) turns false and zero comes back.
BigNumber LettersToNumber(const QString& letters, bool* ok = nullptr);

// "Form1" -> "balflcjzy".
QString EncodeResName(const QString& name);
// Any letter case, "-" ignored; "" when other characters remain.
QString DecodeResName(const QString& letters);

}  // namespace ModEnc
