// Letter case as batch files and their home file system ignore it: ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace AsciiCase {

char Fold(char c);
std::string Folded(std::string_view text);
bool Same(std::string_view a, std::string_view b);
bool EndsWith(std::string_view text, std::string_view suffix);

}  // namespace AsciiCase
