// CP932 decoding by the table made from the C library's converter at build time: the programs that
// link this wholly statically can load no converter at run time.
#include "AnsiText.h"

#include "Cp932Table.inc"

namespace AnsiText {

namespace {

// Needs at most three bytes, since the table values are char16_t. ソ, U+30BD, becomes E3 82 BD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view ansi) {
    std::string text;
    text.reserve(ansi.size() * 3 / 2);
    for (size_t i = 0; i < ansi.size(); ++i) {
        const auto byte = static_cast<unsigned char>(ansi[i]);
        // A byte whose kLeadRow is nonzero starts a pair, and the next byte picks the column in
        // pair row kLeadRow - 1. A lead byte at the very end gives no result.
        char16_t c = Cp932Table::kSingle[byte];
        if (const unsigned row = Cp932Table::kLeadRow[byte]) {
            if (++i == ansi.size()) return std::nullopt;
            c = Cp932Table::kPairs[row - 1][static_cast<unsigned char>(ansi[i])];
        }
        // kNone marks bytes or pairs that have no character, so the whole text is refused.
        if (c == Cp932Table::kNone) return std::nullopt;
        AppendUtf8(text, c);
    }
    return text;
}

// The lead byte sets the length and the payload bits; C0, C1, F5..FF and stray continuation bytes
// are refused. Leads from C2 up rule out two-byte overlong forms, so only three and four bytes are
// checked. For example, E0 80 80 is overlong, ED A0 80 is a surrogate and F4 90 80 80 is past
// U+10FFFF.
bool IsUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 1;
        char32_t c = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        // A sequence cut off by the end of the text is refused.
        if (bytes.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

bool IsLeadByte(unsigned char byte) { return Cp932Table::kLeadRow[byte] != 0; }

}  // namespace AnsiText
