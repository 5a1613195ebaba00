// One blank-separated word of a batch line, as written, before any variable is expanded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Literal text or a reference (%name%, %0..%9), inside or outside double quotes.
struct BatchPiece {
    enum class Kind { Text, Variable, Parameter };
    Kind kind = Kind::Text;
    std::string text;   // literal text, or the variable's name
    int parameter = 0;  // the digit of %0..%9
    bool quoted = false;
};

struct BatchToken {
    std::vector<BatchPiece> pieces;
    bool hasQuote = false;  // written with double quotes: always one argument, even an empty one

    // An unquoted literal word, any letter case.
    bool IsWord(std::string_view word) const;
    // An unquoted literal "/x" switch.
    bool IsSwitch() const;
    // Exactly one quoted reference to the variable and nothing else, as in "%tool%".
    bool IsQuotedVariable(std::string_view name) const;
    // The literal text when the token holds nothing else.
    std::string Literal() const;
};
