// Runs render batches: the lines BatchParser accepts, in a given folder, one after the other.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BatchCommand.h"
#include "BatchScope.h"

class BatchRunner {
public:
    enum Status {
        Completed = 0,       // ran to its end
        Stopped = 1,         // a line outside the accepted set, a missing label, an unreadable batch
                             // or an ending signal
        SomethingFailed = 2  // ran to its end, but a program, batch or copy could not be run
    };

    // folder: the current folder of the run (relative paths and started programs use it);
    // out receives the lines written without "@", err the messages.
    BatchRunner(std::string folder, std::ostream& out, std::ostream& err);

    // A program named without a folder is looked for in the current folder, then here.
    void SetProgramFolder(std::string folder);

    Status RunFile(const std::string& path, const std::vector<std::string>& arguments = {});
    Status RunLine(const std::string& line);

    const BatchScope& Scope() const { return scope_; }

private:
    struct Line {
        int number = 0;
        BatchCommand command;
    };
    using Lines = std::vector<Line>;
    // A batch read before: its bytes, and its lines, held also by each run of them still going.
    struct Loaded {
        std::string bytes;
        std::shared_ptr<const Lines> lines;
    };

    std::shared_ptr<const Lines> Load(const std::string& path);
    void RunLines(const std::string& path, const Lines& lines, int depth);
    std::optional<std::string> Execute(const BatchCommand& command, int depth);
    void Delete(const std::vector<BatchToken>& words);
    void MakeFolders(const std::vector<BatchToken>& words);
    void Copy(const std::vector<BatchToken>& words);
    void Call(const std::vector<BatchToken>& words, int depth);
    void Start(const BatchCommand& command);
    std::string FindProgram(const std::string& value) const;
    void Fail(const std::string& message);

    std::string folder_;
    std::string programFolder_;
    std::ostream& out_;
    std::ostream& err_;
    BatchScope scope_;
    std::map<std::string, Loaded> loaded_;
    bool failed_ = false;
};
