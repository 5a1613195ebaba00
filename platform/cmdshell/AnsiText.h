// Decoding of batch text, written in the Japanese ANSI code page (CP932), into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace AnsiText {

// The UTF-8 form of CP932 bytes; nothing when the bytes are not valid CP932.
std::optional<std::string> ToUtf8(std::string_view ansi);

}  // namespace AnsiText
