// The letter encoding of resource names and its whole-number arithmetic.
#include <gtest/gtest.h>

#include "../support/TestFiles.h"
#include "ModEnc.h"
#include "modResource.h"

namespace {

using ModEnc::BigNumber;

// Each name must encode to the letters shown and decode back. The Japanese case shows the byte
// order: a BigNumber holds base-10000 limbs, least significant first, so {1090, 4} is 41090, which
// is 0xA0 × 256 + 0x82. The first byte, 82, is therefore the least significant digit. An empty
// name encodes to empty letters.
TEST(ModEnc, EncodesNamesAsTheirFileNamesShowThem) {
    const struct {
        QString name;
        QString letters;
    } cases[] = {
        {"abc", "ogozp"},
        {"Form1", "balflcjzy"},
        {"", ""},
        {QString::fromUtf16(u"あ"), ModEnc::NumberToLetters(BigNumber{1090, 4}).toLower()},  // bytes 82 A0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModEnc::EncodeResName(c.name), c.letters) << c.name.toStdString();
        EXPECT_EQ(ModEnc::DecodeResName(c.letters), c.name);
    }
}

// The file name is the encoded form name cut to ten letters, followed by "." + kind +
// "string.txt". "balflcjzy" has only nine letters and is kept whole, while "docqehmzez" shows the
// ten-letter cut.
TEST(ModEnc, FormTextFilesUseTheFirstTenLetters) {
    const struct {
        QString form, kind, file;
    } cases[] = {
        {"Form1", "menu", "balflcjzy.menustring.txt"},
        {"Form3", "menu", "bbnaklhvq.menustring.txt"},
        {"frmVoicesetManager", "menu", "docqehmzez.menustring.txt"},
        {"frmNoteProperty", "labelbutton", "crgmkcepfo.labelbuttonstring.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(modResource::FormTextFileName(c.form, c.kind), c.file);
}

// Upper case decodes like lower case and hyphens are skipped anywhere. Any other character,
// including a blank, a digit or the full-width "ｏ", makes the whole result empty rather than only
// dropping that character.
TEST(ModEnc, DecodingIgnoresCaseAndHyphensAndRefusesOtherCharacters) {
    const struct {
        QString letters, name;
    } cases[] = {
        {"BALFLCJZY", "Form1"},
        {"bal-flc-jzy", "Form1"},
        {"-ogozp-", "abc"},
        {"ogo zp", ""},
        {"ogoz1", ""},
        {QString::fromUtf16(u"ｏgozp"), ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModEnc::DecodeResName(c.letters), c.name) << c.letters.toStdString();
}

// The first byte is the least significant, so a zero byte at the end of a name is a leading zero
// of the number. Decoding has nothing to bring it back from.
TEST(ModEnc, ZeroBytesAtTheEndOfANameAreLost) {
    EXPECT_EQ(ModEnc::DecodeResName(ModEnc::EncodeResName(QString("ab") + QChar(0))), "ab");
}

// Limbs are base 10000, lowest first. For {5000, 9999} × 256: 5000 × 256 = 1280000 gives limb 0
// and carry 128, then 9999 × 256 + 128 = 2559872 gives limb 9872 and carry 255, so the result is
// {0, 9872, 255}.
TEST(ModEnc, BigNumberArithmeticCarriesAcrossLimbs) {
    EXPECT_EQ(ModEnc::BigAddSmall({9999}, 1), (BigNumber{0, 1}));
    EXPECT_EQ(ModEnc::BigAddSmall({9999, 9999}, 2), (BigNumber{1, 0, 1}));
    // Adding zero leaves the high zero limbs in place rather than trimming them.
    EXPECT_EQ(ModEnc::BigAddSmall({5, 0, 0}, 0), (BigNumber{5, 0, 0}));
    EXPECT_EQ(ModEnc::BigMulSmall({5000, 9999}, 256), (BigNumber{0, 9872, 255}));
    // Multiplying an empty number gives a single zero limb, not an empty one.
    EXPECT_EQ(ModEnc::BigMulSmall({}, 7), (BigNumber{0}));
    // BigDivSmall takes the divisor by reference and leaves the remainder in it, so the divisor
    // must be a variable.
    qint32 divisor = 26;
    EXPECT_EQ(ModEnc::BigDivSmall({0, 1, 0, 0}, divisor), (BigNumber{384}));  // 10000 = 384 * 26 + 16
    EXPECT_EQ(divisor, 16);
    divisor = 256;
    // A nonzero quotient loses its leading zero limbs ({0, 1, 0, 0} came back as {384}), but an
    // all-zero quotient keeps the input's length.
    EXPECT_EQ(ModEnc::BigDivSmall({255, 0, 0}, divisor), (BigNumber{0, 0, 0}));  // all zero keeps its length
    EXPECT_EQ(divisor, 255);
    EXPECT_TRUE(ModEnc::BigIsZero({0, 0, 0}));
    EXPECT_FALSE(ModEnc::BigIsZero({0, 0, 1}));
}

}  // namespace
