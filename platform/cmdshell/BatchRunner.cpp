// The batch interpreter's run loop and its commands.
#include "BatchRunner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "AnsiText.h"
#include "AsciiCase.h"
#include "BatchError.h"
#include "BatchParser.h"
#include "ChildProcess.h"
#include "NativePath.h"

namespace fs = std::filesystem;

namespace {

using Kind = BatchCommand::Kind;

// The top batch runs at depth 0 and Call refuses once depth + 1 reaches 8, so at most seven nested
// calls run.
constexpr int kMaxCallDepth = 8;

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        // CR, LF and CR LF each end one line, so a CR LF CR LF b gives a, an empty line and b, and
        // line numbers match an editor's.
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A last line without an ending is kept only when not empty, so a final newline adds no empty
    // line.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; only a real error or end of file leaves the loop, and
        // both close the descriptor.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            close(fd);
            if (got < 0) return std::nullopt;
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// The commands that can move to a label: goto, and if exist whose action is goto.
bool Jumps(const BatchCommand& c) {
    return c.kind == Kind::Goto || (c.kind == Kind::IfExist && c.then == Kind::Goto);
}

bool IsExecutableFile(const std::string& path) {
    std::error_code ec;
    // Needs both a regular file and execute access for this process; a folder with execute bits
    // does not count.
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

// Copies what is left of in onto the end of out. The kernel copies between the files where it can
// (one call for a whole file instead of a read and a write per 8 KB); elsewhere a plain read-write loop
// does, and tells a failed read from a failed write.
enum class CopyResult { Done, ReadFailed, WriteFailed };
CopyResult CopyRest(int in, int out) {
    for (;;) {
        // Null offsets make the kernel use and advance each file's own offset, so after a failure
        // the read-write loop below carries on where copying stopped; a return of 0 means in has
        // no more bytes.
        ssize_t copied = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
        if (copied == 0) return CopyResult::Done;
        // Any error but an interruption leaves the kernel copy to the plain loop.
        if (copied < 0 && errno != EINTR) break;
    }
    std::vector<char> buffer(size_t{1} << 16);
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CopyResult::ReadFailed;
        if (got == 0) return CopyResult::Done;
        // A write may take fewer bytes than asked, so the rest of this buffer is written until all
        // got bytes are out.
        for (ssize_t done = 0; done < got;) {
            ssize_t wrote = write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return CopyResult::WriteFailed;
            done += wrote;
        }
    }
}

// Copies the sources into a temporary file beside the destination, then renames it into place, so
// a destination that is also a source is read whole and a failed copy leaves no half-written file.
bool Concatenate(const std::vector<std::string>& sources, const std::string& destination,
                 std::string& error) {
    fs::path dest(destination);
    // The temporary name is a dot, the destination's name and six characters mkstemp fills, in the
    // destination's own folder so the final rename stays within one file system.
    std::string pattern = (dest.parent_path() / ("." + dest.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot write " + destination;
        return false;
    }
    // mkstemp makes the file private; the finished copy gets the mode any new file would.
    mode_t mask = umask(0);
    // umask can only be read by setting it, so it is put straight back; with a mask of 022 the
    // copy gets 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    for (const std::string& source : sources) {
        int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
        CopyResult result = in < 0 ? CopyResult::ReadFailed : CopyRest(in, fd);
        if (in >= 0) close(in);
        if (result == CopyResult::ReadFailed) error = "cannot read " + source;
        if (result == CopyResult::WriteFailed) error = "cannot write " + destination;
        // The first failing source stops the copy and its message is kept; later steps fill error
        // only while it is still empty.
        if (!error.empty()) break;
    }
    // A write error may show only at close, so a failed close also fails the copy.
    if (close(fd) != 0 && error.empty()) error = "cannot write " + destination;
    std::error_code ec;
    if (error.empty()) {
        fs::rename(pattern, destination, ec);
        if (ec) error = "cannot write " + destination;
    }
    // On any failure the temporary file goes and the destination is left as it was.
    if (!error.empty()) fs::remove(pattern, ec);
    return error.empty();
}

}  // namespace

BatchRunner::BatchRunner(std::string folder, std::ostream& out, std::ostream& err)
    : folder_(std::move(folder)), out_(out), err_(err) {}

void BatchRunner::SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

// A failure that lets the run go on: the message is written at once and the run ends as
// SomethingFailed.
void BatchRunner::Fail(const std::string& message) {
    err_ << "cmdshell: " << message << "\n";
    failed_ = true;
}

std::shared_ptr<const BatchRunner::Lines> BatchRunner::Load(const std::string& path) {
    std::optional<std::string> bytes = ReadWhole(path);
    // Marked located because the message already names the file.
    if (!bytes) throw BatchError("cannot read " + path, true);
    // A batch may rewrite one it calls (the render batch calls its helper once a note): the lines
    // read before are used again only for the very same bytes.
    auto known = loaded_.find(path);
    if (known != loaded_.end() && known->second.bytes == *bytes) return known->second.lines;

    Lines lines;
    // A NUL would end an operand early in every program the batch starts, so a "del" could name
    // another file than the one written.
    if (bytes->find('\0') != std::string::npos) throw BatchError(path + ": holds a NUL byte", true);
    std::vector<std::string> texts = SplitLines(*bytes);
    for (size_t i = 0; i < texts.size(); ++i) {
        Line line;
        line.number = static_cast<int>(i) + 1;
        std::string where = path + ":" + std::to_string(line.number) + ": ";
        // Each line is converted to UTF-8 before parsing; one that does not convert stops the
        // whole load.
        std::optional<std::string> text = AnsiText::ToUtf8(texts[i]);
        if (!text) throw BatchError(where + "not text in the ANSI code page", true);
        try {
            line.command = BatchParser::Parse(*text);
        } catch (const BatchError& e) {
            // The parser's message gets the file, line number and the line's text, and is marked
            // located so RunLines passes it on unchanged.
            throw BatchError(where + e.what() + ": " + *text, true);
        }
        lines.push_back(std::move(line));
    }
    // Every jump must land, so a missing label stops the run before any line of the file has run.
    for (const Line& line : lines) {
        if (!Jumps(line.command)) continue;
        bool found = false;
        for (const Line& target : lines) {
            // Labels are compared with AsciiCase::Same, as RunLines compares them when it jumps.
            found = found || (target.command.kind == Kind::Label &&
                              AsciiCase::Same(target.command.name, line.command.name));
        }
        if (!found) {
            throw BatchError(path + ":" + std::to_string(line.number) + ": no label " + line.command.name,
                             true);
        }
    }
    // A changed file replaces its entry here, while a run still going through the old lines keeps
    // them alive through its own shared_ptr.
    Loaded& entry = loaded_[path];
    entry.bytes = std::move(*bytes);
    entry.lines = std::make_shared<const Lines>(std::move(lines));
    return entry.lines;
}

BatchRunner::Status BatchRunner::RunFile(const std::string& path, const std::vector<std::string>& arguments) {
    failed_ = false;
    try {
        std::string mapped = NativePath::Map(path, folder_);
        const std::shared_ptr<const Lines> lines = Load(mapped);
        // The path as given, not the mapped one, goes to SetParameters, with no quote flags for
        // the arguments.
        scope_.SetParameters(path, arguments, {});
        // failed_ was cleared above, so the status reflects only this run; a BatchError from any
        // depth of calls lands in the catch below.
        RunLines(mapped, *lines, 0);
    } catch (const BatchError& e) {
        err_ << "cmdshell: " << e.what() << "\n";
        return Stopped;
    }
    return failed_ ? SomethingFailed : Completed;
}
BatchRunner::Status BatchRunner::RunLine(const std::string& line) {
    failed_ = false;
    try {
        // One line is parsed and run as a one-line batch named "command line"; a goto in it finds
        // no label there and stops the run.
        Lines lines(1);
        lines[0].number = 1;
        try {
            lines[0].command = BatchParser::Parse(line);
        } catch (const BatchError& e) {
            throw BatchError(std::string(e.what()) + ": " + line, true);
        }
        RunLines("command line", lines, 0);
    } catch (const BatchError& e) {
        err_ << "cmdshell: " << e.what() << "\n";
        return Stopped;
    }
    return failed_ ? SomethingFailed : Completed;
}

void BatchRunner::RunLines(const std::string& path, const Lines& lines, int depth) {
    size_t next = 0;
    while (next < lines.size()) {
        // next is advanced before the line runs, so a line without a jump moves on to the one
        // after it.
        const Line& line = lines[next++];
        std::optional<std::string> jump;
        try {
            jump = Execute(line.command, depth);
            // Ended from outside (the program this line ran is gone by now): the render is abandoned.
            if (const int signal = ChildProcess::EndingSignal()) {
                throw BatchError("ended by signal " + std::to_string(signal));
            }
            if (!jump) continue;
            // lines.size() + 1 marks no label found; a found label sets next to the line after it,
            // so the label line is not run again. Labels are searched from the top, so of two
            // equal labels the first wins.
            next = lines.size() + 1;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].command.kind == Kind::Label && AsciiCase::Same(lines[i].command.name, *jump)) {
                    next = i + 1;
                    break;
                }
            }
            if (next > lines.size()) throw BatchError("no label " + *jump);
        } catch (const BatchError& e) {
            // A located message already names its place, for instance one from a called batch, and
            // passes up as it is; any other gets this file, line and text once.
            if (e.Located()) throw;
            throw BatchError(
                path + ":" + std::to_string(line.number) + ": " + e.what() + ": " + line.command.text, true);
        }
    }
}

std::optional<std::string> BatchRunner::Execute(const BatchCommand& command, int depth) {
    // The text is shown expanded and before the command runs, as the parser kept it without its
    // leading blanks and @.
    if (command.echo) out_ << scope_.ExpandText(command.text) << std::endl;
    switch (command.kind) {
        case Kind::Nothing:
        case Kind::Label:
            break;
        case Kind::Set:
            scope_.Set(command.name, scope_.ExpandText(command.value));
            break;
        case Kind::Goto:
            return command.name;
        case Kind::IfExist: {
            // The path counts as existing when its expanded pattern matches at least one entry.
            bool exists = !NativePath::Glob(scope_.Operand(command.path), folder_, false).empty();
            // The action runs only when existence differs from negate: "if not exist x" (negate
            // true) acts when x is missing, "if exist x" when it is there.
            if (exists == command.negate) break;
            if (command.then == Kind::Goto) return command.name;
            Delete(command.words);
            break;
        }
        case Kind::Del:
            Delete(command.words);
            break;
        case Kind::Mkdir:
            MakeFolders(command.words);
            break;
        case Kind::Copy:
            Copy(command.words);
            break;
        case Kind::Call:
            Call(command.words, depth);
            break;
        case Kind::Start:
            Start(command);
            break;
    }
    return std::nullopt;
}

void BatchRunner::Delete(const std::vector<BatchToken>& words) {
    for (const BatchToken& word : words) {
        std::string pattern = scope_.Operand(word);
        // A word that expands to nothing is skipped rather than passed to Glob.
        if (pattern.empty()) continue;
        // Files only: a folder named here is left alone rather than emptied.
        for (const std::string& hit : NativePath::Glob(pattern, folder_, true)) {
            std::error_code ec;
            fs::remove(hit, ec);
            // A file that cannot be removed is reported and the remaining matches are still tried.
            if (ec) Fail("cannot delete " + hit + ": " + ec.message());
        }
    }
}

void BatchRunner::MakeFolders(const std::vector<BatchToken>& words) {
    for (const BatchToken& word : words) {
        std::string path = NativePath::Map(scope_.Operand(word), folder_);
        if (path.empty()) continue;
        std::error_code ec;
        fs::create_directories(path, ec);
        // An error counts only when no folder stands at path afterwards.
        if (ec && !fs::is_directory(path)) Fail("cannot make folder " + path + ": " + ec.message());
    }
}

void BatchRunner::Copy(const std::vector<BatchToken>& words) {
    std::vector<std::string> sources;
    // Every word but the last is a source; all must be regular files before anything is written,
    // so a missing one leaves the destination untouched.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        std::string source = NativePath::Map(scope_.Operand(words[i]), folder_);
        std::error_code ec;
        if (!fs::is_regular_file(source, ec)) {
            Fail("copy: cannot find " + scope_.Operand(words[i]));
            return;
        }
        sources.push_back(source);
    }
    std::string destination = NativePath::Map(scope_.Operand(words.back()), folder_);
    std::string error;
    if (!Concatenate(sources, destination, error)) Fail("copy: " + error);
}

void BatchRunner::Call(const std::vector<BatchToken>& words, int depth) {
    std::string target = scope_.Operand(words.front());
    // A value may name the batch, but never turn the call into a program start.
    if (!AsciiCase::EndsWith(target, ".bat") && !AsciiCase::EndsWith(target, ".cmd")) {
        throw BatchError("call runs only batch files, not " + target);
    }
    if (depth + 1 >= kMaxCallDepth) throw BatchError("batch calls nested too deep");
    std::string mapped = NativePath::Map(target, folder_);
    std::error_code ec;
    if (!fs::is_regular_file(mapped, ec)) {
        // A missing batch is a failure the run survives; a wrongly named one, above, stops it.
        Fail("cannot find batch " + target);
        return;
    }
    std::vector<std::string> arguments;
    std::vector<bool> quoted;
    for (size_t i = 1; i < words.size(); ++i) {
        scope_.AppendArguments(words[i], arguments);
        // One word may expand into several arguments; each gets that word's hasQuote, keeping
        // quoted as long as arguments.
        quoted.resize(arguments.size(), words[i].hasQuote);
    }
    const std::shared_ptr<const Lines> lines = Load(mapped);
    // The caller's parameters are saved so that, once the called batch returns normally, the
    // caller's own are back.
    std::vector<std::string> saved = scope_.Parameters();
    scope_.SetParameters(target, arguments, quoted);
    RunLines(mapped, *lines, depth + 1);
    scope_.RestoreParameters(std::move(saved));
}

std::string BatchRunner::FindProgram(const std::string& value) const {
    if (value.empty()) return {};
    // "tool.exe" is tried as written and then as "tool"; each name is looked for in the current
    // folder first, and in the program folder only when the value names no folder.
    std::vector<std::string> names{value};
    if (AsciiCase::EndsWith(value, ".exe")) names.push_back(value.substr(0, value.size() - 4));
    bool bare = value.find_first_of("/\\") == std::string::npos;
    for (const std::string& name : names) {
        std::string here = NativePath::Map(name, folder_);
        if (IsExecutableFile(here)) return here;
        if (bare && !programFolder_.empty()) {
            std::string beside = NativePath::Map(name, programFolder_);
            if (IsExecutableFile(beside)) return beside;
        }
    }
    return {};
}

void BatchRunner::Start(const BatchCommand& command) {
    std::string value;
    // Quotes are removed from the value, so set tool="x.exe" and set tool=x.exe name the same
    // program.
    for (char c : scope_.Get(command.name)) {
        if (c != '"') value += c;
    }
    std::string program = FindProgram(value);
    if (program.empty()) {
        Fail("cannot find the program " + (value.empty() ? "of %" + command.name + "%" : value));
        return;
    }
    std::vector<std::string> arguments;
    for (const BatchToken& word : command.words) scope_.AppendArguments(word, arguments);
    // The batch names files by their text; the program gets a file named in CP932 bytes by those bytes.
    for (std::string& argument : arguments) argument = NativePath::ForProgram(argument, folder_);
    // Runs in the current folder and waits; a program that cannot start, ends by signal or exits
    // non-zero is reported, but the batch goes on.
    ChildProcess::Outcome outcome = ChildProcess::RunAndWait(program, arguments, folder_);
    if (!outcome.started) {
        Fail("cannot start " + program + ": " + outcome.error);
    } else if (outcome.signal != 0) {
        Fail(program + " was ended by signal " + std::to_string(outcome.signal));
    } else if (outcome.status != 0) {
        Fail(program + " exited with status " + std::to_string(outcome.status));
    }
}
