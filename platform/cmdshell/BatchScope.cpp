// Variable storage and expansion for the batch interpreter.
#include "BatchScope.h"

#include <optional>

#include "AsciiCase.h"
#include "BatchLexer.h"

namespace {

// Drops every double quote wherever it stands, not only an outer pair. For example, `a"b"c`
// becomes `abc`, so no quote from a value reaches a word built from it.
std::string WithoutQuotes(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c != '"') result += c;
    }
    return result;
}

// Only space and tab split an unquoted value in AppendArguments; any other character, including
// other whitespace, stays inside the argument.
bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void BatchScope::Set(const std::string& name, const std::string& value) {
    // Names are folded before use, so Set("Path") and Get("PATH") reach the same entry, and a
    // later Set in another case replaces the value.
    variables_[AsciiCase::Folded(name)] = value;
}

std::string BatchScope::Get(const std::string& name) const {
    auto it = variables_.find(AsciiCase::Folded(name));
    // An unknown name yields an empty string, never the reference as written.
    return it == variables_.end() ? std::string() : it->second;
}

void BatchScope::SetParameters(const std::string& batchPath, const std::vector<std::string>& arguments,
                               const std::vector<bool>& quoted) {
    // assign(1, ...) drops the previous call's list and makes the batch path %0, so argument i
    // lands at index i+1.
    parameters_.assign(1, batchPath);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // For example, `a b` becomes `"a b"`, an empty argument becomes `""` and `x` stays `x`. A
        // quoted list shorter than arguments counts the missing entries as unquoted.
        bool needsQuotes =
            (i < quoted.size() && quoted[i]) || arg.empty() || arg.find_first_of(" \t") != std::string::npos;
        parameters_.push_back(needsQuotes ? "\"" + arg + "\"" : arg);
    }
}

std::string BatchScope::Parameter(int index) const {
    // A negative index, or one past the end (for example %5 with two arguments), reads as empty.
    return index >= 0 && static_cast<size_t>(index) < parameters_.size() ? parameters_[index] : std::string();
}

std::string BatchScope::Value(const BatchPiece& piece) const {
    switch (piece.kind) {
        case BatchPiece::Kind::Variable:
            return Get(piece.text);
        case BatchPiece::Kind::Parameter:
            return Parameter(piece.parameter);
        case BatchPiece::Kind::Text:
            break;
    }
    return piece.text;
}

std::string BatchScope::ExpandText(std::string_view text) const {
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '%') {
            result += text[pos++];
            continue;
        }
        std::optional<BatchPiece> piece = BatchLexer::ReadReference(text, pos);
        if (piece) {
            result += Value(*piece);
        } else {
            // No reference starts here, so the '%' is copied as written and scanning resumes at
            // the next character.
            result += '%';
            ++pos;
        }
    }
    return result;
}

std::string BatchScope::Operand(const BatchToken& token) const {
    std::string result;
    for (const BatchPiece& piece : token.pieces) {
        // Written text keeps its form, while each value loses all its quotes. With dir set to `"a
        // b"`, the pieces [dir, `\x`] give `a b\x`, still one word.
        result += piece.kind == BatchPiece::Kind::Text ? piece.text : WithoutQuotes(Value(piece));
    }
    return result;
}

void BatchScope::AppendArguments(const BatchToken& token, std::vector<std::string>& arguments) const {
    // An engaged but empty current is an argument that will be pushed even if nothing joins it,
    // which is how `""` stays one empty argument.
    std::optional<std::string> current;
    if (token.hasQuote) current.emplace();
    // Only an argument in progress is pushed, so a run of blanks adds no empty arguments.
    auto finish = [&] {
        if (current) arguments.push_back(std::move(*current));
        current.reset();
    };
    for (const BatchPiece& piece : token.pieces) {
        if (piece.kind == BatchPiece::Kind::Text) {
            if (!current) current.emplace();
            *current += piece.text;
            continue;
        }
        std::string value = Value(piece);
        // A reference written inside quotes joins the current argument whole, blanks included,
        // with its own quotes removed.
        if (piece.quoted) {
            if (!current) current.emplace();
            *current += WithoutQuotes(value);
            continue;
        }
        // inQuote starts afresh for each value, so a quote left open in one value never spreads to
        // later pieces. For example, unquoted `a "b c" d` gives `a`, `b c`, `d`.
        bool inQuote = false;
        for (char c : value) {
            if (c == '"') {
                inQuote = !inQuote;
                if (!current) current.emplace();
            } else if (Blank(c) && !inQuote) {
                finish();
            } else {
                if (!current) current.emplace();
                *current += c;
            }
        }
    }
    // Pushes the last argument; a quoted token with no content still yields one empty argument
    // here.
    finish();
}
