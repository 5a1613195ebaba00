// Splits a batch line into words and references before anything is expanded.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "BatchToken.h"

namespace BatchLexer {

// Reads the reference that starts at line[pos] (a "%"): %%, %0..%9 or %name%. Advances pos past it.
// Nothing (pos unchanged) when the "%" starts no reference and so stands for itself.
std::optional<BatchPiece> ReadReference(std::string_view line, size_t& pos);

struct Result {
    std::vector<BatchToken> tokens;
    bool hasOperator = false;  // an unquoted &, |, < or > (chaining, pipes, redirection)
};

// Blanks and tabs outside double quotes separate words; quotes group and are dropped; an unclosed
// quote ends with the line.
Result Tokenise(std::string_view line);

}  // namespace BatchLexer
