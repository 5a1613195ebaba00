// ASCII case folding for names, labels, variables and paths.
#include "AsciiCase.h"

namespace AsciiCase {

// Only A..Z change; every other byte, non-ASCII ones included, stays as it is.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = Fold(c);
    return result;
}

// Same length, then byte by byte after folding: "RUN.BAT" matches "run.bat".
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

// EndsWith("RUN.Bat", ".bat") is true, and an empty suffix always matches.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && Same(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace AsciiCase
