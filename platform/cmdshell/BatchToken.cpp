// Tests on batch words that decide a line's structure before anything is expanded.
#include "BatchToken.h"

#include "AsciiCase.h"

bool BatchToken::IsWord(std::string_view word) const {
    // Only a single unquoted text piece matches, so `"echo"` or a word built from a reference
    // never counts, even when its value would spell the word.
    return !hasQuote && pieces.size() == 1 && pieces[0].kind == BatchPiece::Kind::Text &&
           AsciiCase::Same(pieces[0].text, word);
}

bool BatchToken::IsSwitch() const {
    // Exactly two characters after '/' is checked, so `/C` passes while `/CC` and `-C` fail.
    return !hasQuote && pieces.size() == 1 && pieces[0].kind == BatchPiece::Kind::Text &&
           pieces[0].text.size() == 2 && pieces[0].text[0] == '/';
}

bool BatchToken::IsQuotedVariable(std::string_view name) const {
    return hasQuote && pieces.size() == 1 && pieces[0].kind == BatchPiece::Kind::Variable &&
           pieces[0].quoted && AsciiCase::Same(pieces[0].text, name);
}

std::string BatchToken::Literal() const {
    std::string text;
    for (const BatchPiece& piece : pieces) {
        // Any reference makes the whole result empty, so an empty return cannot tell such a token
        // from an empty literal.
        if (piece.kind != BatchPiece::Kind::Text) return {};
        text += piece.text;
    }
    return text;
}
