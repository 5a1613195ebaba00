// Batch line lexing: words, quotes and references, in one pass over the written text.
#include "BatchLexer.h"

namespace BatchLexer {
namespace {

// Characters a %name% reference may hold: a blank, tab or quote before the closing % means the
// first % is taken literally, so "%a b%" stays text.
bool NameChar(char c) { return c != ' ' && c != '\t' && c != '"'; }

void AddText(BatchToken& token, std::string_view text, bool quoted) {
    // Text joins the last piece only when that is text with the same quoting, so a"b"c gives three
    // pieces: a unquoted, b quoted, c unquoted; references always stay pieces of their own.
    if (!token.pieces.empty() && token.pieces.back().kind == BatchPiece::Kind::Text &&
        token.pieces.back().quoted == quoted) {
        token.pieces.back().text += text;
        return;
    }
    BatchPiece piece;
    piece.text = std::string(text);
    piece.quoted = quoted;
    token.pieces.push_back(std::move(piece));
}

}  // namespace

std::optional<BatchPiece> ReadReference(std::string_view line, size_t& pos) {
    if (pos + 1 >= line.size()) return std::nullopt;
    char next = line[pos + 1];
    BatchPiece piece;
    // %% yields a text piece holding one %, which Tokenise then merges into the text around it.
    if (next == '%') {
        piece.text = "%";
        pos += 2;
        return piece;
    }
    if (next >= '0' && next <= '9') {
        piece.kind = BatchPiece::Kind::Parameter;
        piece.parameter = next - '0';
        pos += 2;
        return piece;
    }
    // The nearest % after this one closes the name; a lone % near the end of the line finds none
    // and so stands for itself.
    size_t close = line.find('%', pos + 1);
    if (close == std::string_view::npos || close == pos + 1) return std::nullopt;
    for (size_t i = pos + 1; i < close; ++i) {
        if (!NameChar(line[i])) return std::nullopt;
    }
    piece.kind = BatchPiece::Kind::Variable;
    piece.text = std::string(line.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    return piece;
}

Result Tokenise(std::string_view line) {
    Result result;
    BatchToken token;
    bool started = false;
    bool inQuote = false;
    auto finish = [&] {
        if (started) result.tokens.push_back(std::move(token));
        token = BatchToken();
        started = false;
    };
    size_t pos = 0;
    while (pos < line.size()) {
        char c = line[pos];
        if (!inQuote && (c == ' ' || c == '\t')) {
            finish();
            ++pos;
        } else if (c == '"') {
            inQuote = !inQuote;
            // Setting started here keeps an empty "" as a word of its own, with no pieces.
            token.hasQuote = true;
            started = true;
            ++pos;
        } else if (c == '%') {
            started = true;
            std::optional<BatchPiece> piece = ReadReference(line, pos);
            if (!piece) {
                // Only the % itself is consumed; the characters after it are read again as
                // ordinary input.
                AddText(token, "%", inQuote);
                ++pos;
            } else if (piece->kind == BatchPiece::Kind::Text) {
                AddText(token, piece->text, inQuote);
            } else {
                piece->quoted = inQuote;
                token.pieces.push_back(std::move(*piece));
            }
        } else {
            // Only written characters are checked: text that a reference yields later is never
            // seen here, and a quoted operator is plain text.
            if (!inQuote && (c == '&' || c == '|' || c == '<' || c == '>')) result.hasOperator = true;
            started = true;
            AddText(token, line.substr(pos, 1), inQuote);
            ++pos;
        }
    }
    finish();
    return result;
}

}  // namespace BatchLexer
