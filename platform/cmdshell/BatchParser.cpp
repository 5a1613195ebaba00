// The accepted batch lines: @, rem, set, call, goto, :label, if [not] exist ... goto|del, del, mkdir,
// copy and programs started through "%tool%" or "%resamp%".
#include "BatchParser.h"

#include "AsciiCase.h"
#include "BatchError.h"
#include "BatchLexer.h"

namespace BatchParser {
namespace {

using Kind = BatchCommand::Kind;

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Ends at the first blank or tab, so a line such as "rem." or "set=" keeps its punctuation in the
// first word and matches neither keyword.
std::string_view FirstWord(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && !Blank(text[end])) ++end;
    return text.substr(0, end);
}

// Drops one leading colon, so ":end" and "end" name the same label; an empty result is refused by
// the goto callers.
std::string LabelName(std::string_view word) {
    if (!word.empty() && word.front() == ':') word.remove_prefix(1);
    return std::string(word);
}

void ParseSet(std::string_view rest, BatchCommand& command) {
    while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
    size_t equals = rest.find('=');
    // equals == 0 is a line like "set =x", which has no name.
    if (equals == std::string_view::npos || equals == 0) throw BatchError("set needs name=value");
    std::string_view name = rest.substr(0, equals);
    for (char c : name) {
        if (Blank(c) || c == '"' || c == '%' || c == '/') throw BatchError("unsupported variable name");
    }
    command.kind = Kind::Set;
    command.name = std::string(name);
    command.value = std::string(rest.substr(equals + 1));
}

// Paths only: a switch here is outside what the render batches write.
void TakePaths(const std::vector<BatchToken>& tokens, size_t from, BatchCommand& command, const char* what) {
    // from at the end of the tokens is a del or mkdir with nothing to act on.
    if (from >= tokens.size()) throw BatchError(std::string(what) + " needs a path");
    for (size_t i = from; i < tokens.size(); ++i) {
        if (tokens[i].IsSwitch()) throw BatchError(std::string("unsupported switch of ") + what);
        command.words.push_back(tokens[i]);
    }
}

// copy [/Y] [/B] a [/B] + b [/B] ... dest: sources joined by "+", then one destination.
void ParseCopy(const std::vector<BatchToken>& tokens, BatchCommand& command) {
    std::vector<BatchToken> sources;
    std::vector<BatchToken> destination;
    // wantSource is true wherever the next plain word must be a source: at the start and after
    // each +.
    bool wantSource = true;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const BatchToken& token = tokens[i];
        if (token.IsSwitch()) {
            if (!token.IsWord("/Y") && !token.IsWord("/B")) throw BatchError("unsupported switch of copy");
        } else if (token.IsWord("+")) {
            // A + is refused at the start, right after another +, or after the destination.
            if (wantSource || !destination.empty()) throw BatchError("copy: misplaced +");
            wantSource = true;
        } else if (!destination.empty()) {
            throw BatchError("copy: more than one destination");
        } else if (wantSource) {
            sources.push_back(token);
            wantSource = false;
        } else {
            destination.push_back(token);
        }
    }
    // "copy /Y a + b out" gives sources a and b and destination out; "copy a +" ends still wanting
    // a source and "copy a" has no destination, so both are refused here.
    if (sources.empty() || wantSource || destination.empty()) {
        throw BatchError("copy needs sources and a destination");
    }
    command.kind = Kind::Copy;
    // words holds the sources in order with the destination last, which BatchRunner::Copy relies
    // on.
    command.words = std::move(sources);
    command.words.push_back(destination.front());
}

void ParseIf(const std::vector<BatchToken>& tokens, BatchCommand& command) {
    size_t at = 1;
    if (at < tokens.size() && tokens[at].IsWord("not")) {
        command.negate = true;
        ++at;
    }
    // The path and verb must exist and one more token must follow: "if not exist x goto end" has
    // six tokens, at is 2, the path is x, the verb goto and the label end.
    if (at + 2 >= tokens.size() || !tokens[at].IsWord("exist"))
        throw BatchError("only if [not] exist is supported");
    command.path = tokens[at + 1];
    const BatchToken& verb = tokens[at + 2];
    if (verb.IsWord("goto")) {
        // Exactly one label after goto; an extra word is refused rather than ignored.
        if (at + 4 != tokens.size()) throw BatchError("goto takes one label");
        command.then = Kind::Goto;
        command.name = LabelName(tokens[at + 3].Literal());
        if (command.name.empty()) throw BatchError("goto needs a label");
    } else if (verb.IsWord("del")) {
        command.then = Kind::Del;
        TakePaths(tokens, at + 3, command, "del");
    } else {
        throw BatchError("if exist supports only goto and del");
    }
    command.kind = Kind::IfExist;
}

}  // namespace

BatchCommand Parse(std::string_view line) {
    BatchCommand command;
    // Echo is on unless an @ appears among the leading blanks; empty lines and labels turn it off
    // below.
    command.echo = true;
    while (!line.empty() && (Blank(line.front()) || line.front() == '@')) {
        if (line.front() == '@') command.echo = false;
        line.remove_prefix(1);
    }
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    command.text = std::string(line);
    if (line.empty()) {
        command.echo = false;
        return command;
    }
    if (line.front() == ':') {
        command.kind = Kind::Label;
        command.echo = false;
        command.name = LabelName(FirstWord(line));
        return command;
    }
    std::string_view first = FirstWord(line);
    // A rem line stays Kind::Nothing but keeps echo, so without @ its text is still shown.
    if (AsciiCase::Same(first, "rem")) return command;
    // set is taken before lexing, so its value keeps its quotes, % references and any & | < > as
    // written.
    if (AsciiCase::Same(first, "set")) {
        ParseSet(line.substr(first.size()), command);
        return command;
    }

    BatchLexer::Result lexed = BatchLexer::Tokenise(line);
    if (lexed.hasOperator) throw BatchError("pipes, redirection and command chaining are not supported");
    const std::vector<BatchToken>& tokens = lexed.tokens;
    // The line is not empty and starts with no blank here, so Tokenise returns at least one token.
    const BatchToken& head = tokens.front();
    if (head.IsQuotedVariable("tool") || head.IsQuotedVariable("resamp")) {
        command.kind = Kind::Start;
        // The lexer stores a variable reference's name as its text, so name is tool or resamp.
        command.name = head.pieces.front().text;
        command.words.assign(tokens.begin() + 1, tokens.end());
    } else if (head.IsWord("call")) {
        // "call :label" is refused: only another batch file may be called.
        if (tokens.size() < 2 || tokens[1].Literal().starts_with(':'))
            throw BatchError("call needs a batch file");
        command.kind = Kind::Call;
        command.words.assign(tokens.begin() + 1, tokens.end());
    } else if (head.IsWord("goto")) {
        if (tokens.size() != 2) throw BatchError("goto takes one label");
        command.kind = Kind::Goto;
        command.name = LabelName(tokens[1].Literal());
        if (command.name.empty()) throw BatchError("goto needs a label");
    } else if (head.IsWord("if")) {
        ParseIf(tokens, command);
    } else if (head.IsWord("del")) {
        command.kind = Kind::Del;
        TakePaths(tokens, 1, command, "del");
    } else if (head.IsWord("mkdir")) {
        command.kind = Kind::Mkdir;
        TakePaths(tokens, 1, command, "mkdir");
    } else if (head.IsWord("copy")) {
        ParseCopy(tokens, command);
    } else {
        throw BatchError("unsupported line");
    }
    return command;
}

}  // namespace BatchParser
