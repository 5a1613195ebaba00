// One parsed batch line: its command and its words, still unexpanded.
#pragma once

#include <string>
#include <vector>

#include "BatchToken.h"

struct BatchCommand {
    enum class Kind { Nothing, Label, Set, Call, Goto, IfExist, Del, Mkdir, Copy, Start };
    Kind kind = Kind::Nothing;
    bool echo = false;  // written without "@": shown before it runs
    std::string text;   // the line without its leading blanks and "@"
    std::string name;   // Set: the variable; Label and Goto: the label; Start: the program's variable
    std::string value;  // Set: the written value
    std::vector<BatchToken> words;  // Call: batch then arguments; Del, Mkdir: paths; Start: arguments;
                                    // Copy: sources then the destination; IfExist: the paths to delete
    BatchToken path;                // IfExist: the tested path
    bool negate = false;            // IfExist: "if not exist"
    Kind then = Kind::Nothing;      // IfExist: Goto (name) or Del (words)
};
