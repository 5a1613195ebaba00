// Starting child processes from Windows-style command lines, with argument lists and no shell.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Process {

struct StartOptions {
    QString folder{};            // current folder of the child; empty keeps ours
    bool quiet = false;          // standard input, output and error go to /dev/null instead of ours
    std::vector<int> inherit{};  // close-on-exec descriptors the child keeps open (locks it goes on holding)
    // The child leads a process group of its own, and what it starts belongs to it: when the child has
    // ended, whatever of its group still runs is killed and waited for before the child is collected,
    // and EndChildren ends the whole group. The group has a session of its own without a terminal: as a
    // group in the background of ours it would be stopped by the terminal at its first read or, with
    // "stty tostop", at its first write.
    bool group = false;
};

// Splits a command line into arguments as the Windows C runtime does: the program name runs to the
// next blank, or between quotes when it starts with one; in the arguments, blanks outside quotes
// separate, 2n backslashes before a quote give n backslashes and the quote toggles quoting, 2n+1 give
// n backslashes and a literal quote, "" inside quotes gives a literal quote, other backslashes stay.
QStringList SplitCommandLine(const QString& commandLine);

// Starts argv[0] with the other arguments and returns its process id. The program is found as the
// Windows loader would: a path goes through Fs (either separator, any letter case), a bare name is
// looked for in the program folder and then on PATH, and a name ending in ".exe" that does not exist
// is also tried without it. A ".bat" file runs in the command interpreter `cmdshell` of the program
// folder. Raises RuntimeError 53 (program missing), 75 (not allowed to run), 76 (folder missing)
// or 5 (an argument holding a NUL, named, before anything runs; anything else that keeps it from starting).
qint64 Start(const QStringList& argv, const StartOptions& options = {});

// Start(SplitCommandLine(commandLine), options); an empty command line raises RuntimeError 5.
qint64 StartCommandLine(const QString& commandLine, const StartOptions& options = {});

// An argument list the system refuses to start a program with: one argument longer than the system
// takes (128 KiB on Linux), or the arguments with our environment over what it takes together.
struct Oversize {
    qsizetype argument = -1;  // index in argv of the first argument too long; -1 when only the whole is
    qint64 bytes = 0;         // that argument's size, or the whole's
    qint64 limit = 0;         // the most the system takes
};
std::optional<Oversize> Oversized(const QStringList& argv);

// Opens a file or folder with the desktop's default program (an argument list, no shell) and returns
// the opener's process id. The opener exits with kNoDesktopProgram when no program is set up for the
// file and with another non-zero code when opening failed; raises as Start when it cannot start.
qint64 OpenWithDesktop(const QString& path);
inline constexpr int kNoDesktopProgram = 3;

// Ends the children this module started that still run, except those opened with the desktop: each
// (with its group, when it leads one) gets SIGTERM, and SIGKILL when it still runs after graceMs; they are
// collected. Never waits longer than twice graceMs, and what a group leaves behind a few seconds more.
void EndChildren(int graceMs);

// Collects the exit of a child this module started, once it has ended; other processes' children
// are never touched. True when pid was such a child and is now gone.
bool ReapIfOwnChild(qint64 pid);

// How a child this module started and has collected ended: its exit code, or the signal that ended it
// (code 128 + signal). Handed out once; empty while it runs or when it was never ours.
struct Ending {
    int code = 0;
    int signal = 0;  // 0 when the child exited
};
std::optional<Ending> TakeEnding(qint64 pid);
// TakeEnding's code alone.
std::optional<int> TakeExitCode(qint64 pid);

}  // namespace Process
