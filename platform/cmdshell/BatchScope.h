// Batch variables and parameters, and the single-pass expansion of written words into arguments.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "BatchToken.h"

class BatchScope {
public:
    // Names in any letter case; an unset name reads as empty. Values are kept as written, quotes and all.
    void Set(const std::string& name, const std::string& value);
    std::string Get(const std::string& name) const;

    // %0 is the batch path; %1..%9 the call's arguments, each kept in a form that reads back as one
    // argument (quoted when it was quoted, empty or holds a blank).
    void SetParameters(const std::string& batchPath, const std::vector<std::string>& arguments,
                       const std::vector<bool>& quoted);
    std::string Parameter(int index) const;
    // A call keeps the caller's parameters and gives them back when the called batch ends.
    std::vector<std::string> Parameters() const { return parameters_; }
    void RestoreParameters(std::vector<std::string> parameters) { parameters_ = std::move(parameters); }

    // The written text with every reference replaced by its value; values are never expanded again.
    std::string ExpandText(std::string_view text) const;

    // A word that names one thing (a path, a label, a batch to call): the written text and the values
    // run together with their double quotes dropped; blanks in values never split it.
    std::string Operand(const BatchToken& token) const;

    // A word on a program's command line: a value outside quotes splits at its blanks into several
    // arguments (as "%params%" and "%env%" must), with double quotes inside the value grouping and
    // dropped ("" stays one empty argument); inside quotes a value never splits. Quotes in a value
    // never reach past its end, so no value can join or split the written words.
    void AppendArguments(const BatchToken& token, std::vector<std::string>& arguments) const;

private:
    std::string Value(const BatchPiece& piece) const;

    std::map<std::string, std::string> variables_;
    std::vector<std::string> parameters_;
};
