// CP932 text and names, decoded without the C library's converter, exactly as that converter decodes.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "AnsiText.h"

namespace {

// Resets the converter's shift state first, so each call starts fresh whatever the previous call
// left. Four output bytes for each input byte, plus four, is room for any UTF-8 result, because
// one input byte yields at most one character.
std::optional<std::string> ByConverter(iconv_t cd, std::string bytes) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    // A -1 return and input left unconsumed (a lead byte with nothing after it) both count as
    // undecodable, giving nullopt, which is what AnsiText::ToUtf8 is expected to return for such
    // bytes.
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// Compares every single byte and every two-byte string with iconv, so any difference in AnsiText's
// table fails with the byte values in the message.
TEST(AnsiTextTest, DecodesEveryCharacterAsTheConverterDoes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int pairs = 0;
    for (int lead = 0; lead < 256; ++lead) {
        const std::string one(1, char(lead));
        ASSERT_EQ(AnsiText::ToUtf8(one), ByConverter(cd, one)) << lead;
        for (int trail = 0; trail < 256; ++trail) {
            const std::string two{char(lead), char(trail)};
            const std::optional<std::string> text = AnsiText::ToUtf8(two);
            ASSERT_EQ(text, ByConverter(cd, two)) << lead << " " << trail;
            // Counts the pairs that decode and start with a lead byte; the bound of 7000 keeps the
            // test from passing when hardly any two-byte characters decode at all.
            pairs += text && AnsiText::IsLeadByte(static_cast<unsigned char>(lead));
        }
    }
    iconv_close(cd);
    EXPECT_GT(pairs, 7000);
    EXPECT_EQ(AnsiText::ToUtf8("\x83\x5c\x95\x5c\xb1 a"), "ソ表ｱ a");
    EXPECT_EQ(AnsiText::ToUtf8("\x83"), std::nullopt);  // half a pair
}

TEST(AnsiTextTest, TellsUtf8FromOtherBytes) {
    struct Case {
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"a\\b", true},
        {"\xe3\x81\x82", true},
        {"\xf0\x9f\x8e\xb5", true},
        {"\x83\x5c", false},
        {"\xe3\x81", false},
        {"\xc0\xaf", false},
        {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false},
        {"\xe0\x80\xaf", false},
        {"\x82\xa0", false},
    };
    // The false cases are bytes that are valid CP932 but not UTF-8, sequences cut short, and other
    // malformed sequences; the empty string counts as UTF-8.
    for (const Case& c : cases) EXPECT_EQ(AnsiText::IsUtf8(c.bytes), c.utf8) << c.bytes;
}

}  // namespace
