// cmdshell FILE [ARGUMENTS...] runs a render batch in its own folder; cmdshell /C LINE runs one line.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "BatchRunner.h"
#include "ChildProcess.h"
#include "NativePath.h"

namespace {

// Arguments already split by whoever started us: each is one word again, written so that nothing in
// it is read as a quote, a variable or a switch.
std::string JoinWords(const std::vector<std::string>& words) {
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        bool bare = i == 0 || word == "+" || (word.size() == 2 && word[0] == '/');
        std::string text;
        for (char c : word) {
            if (c == '"') continue;
            text += c;
            if (c == '%') text += '%';
        }
        if (!line.empty()) line += ' ';
        line += bare ? text : "\"" + text + "\"";
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    ChildProcess::PassOnEndingSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "usage: cmdshell BATCHFILE [ARGUMENTS...]\n       cmdshell /C COMMAND\n";
        return BatchRunner::Stopped;
    }
    std::error_code ec;
    std::string current = std::filesystem::current_path(ec).string();
    if (args[0] == "/C" || args[0] == "/c") {
        std::vector<std::string> words(args.begin() + 1, args.end());
        if (words.empty()) return BatchRunner::Completed;
        BatchRunner runner(current, std::cout, std::cerr);
        runner.SetProgramFolder(NativePath::ProgramFolder());
        return runner.RunLine(words.size() == 1 ? words[0] : JoinWords(words));
    }
    // The batch's names without a folder (helper, output, cache) are relative to the batch's own folder.
    std::string batch = NativePath::Map(args[0], current);
    std::string folder = std::filesystem::path(batch).parent_path().string();
    BatchRunner runner(folder.empty() ? current : folder, std::cout, std::cerr);
    runner.SetProgramFolder(NativePath::ProgramFolder());
    return runner.RunFile(batch, std::vector<std::string>(args.begin() + 1, args.end()));
}
