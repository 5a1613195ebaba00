// Texts in the Japanese ANSI code page (CP932), as batch files and file names unpacked from Windows
// archives hold them, and UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace AnsiText {

// The UTF-8 form of CP932 bytes; nothing when the bytes are not valid CP932.
std::optional<std::string> ToUtf8(std::string_view ansi);

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// Whether byte starts a two-byte CP932 character, whose second byte may be a "\" (ソ is 83 5C).
bool IsLeadByte(unsigned char byte);

}  // namespace AnsiText
