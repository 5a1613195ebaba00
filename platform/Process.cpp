// Starting child processes from Windows-style command lines, with argument lists and no shell.
#include "Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "AppPaths.h"
#include "FileNames.h"
#include "Fs.h"
#include "RuntimeError.h"

extern char** environ;

namespace Process {

namespace {

std::mutex childrenMutex;
std::set<pid_t> children;         // started here and not yet reaped
std::set<pid_t> desktopChildren;  // those of them that open a file for the user: they may outlive us
std::set<pid_t> groupLeaders;     // those of them that lead a process group of their own
std::map<pid_t, Ending> endings;  // reaped children's endings until asked for

bool IsBlank(QChar c) { return c == ' ' || c == '\t'; }

bool EndsWithNoCase(const QString& text, const char* end) { return text.endsWith(end, Qt::CaseInsensitive); }

QString Executable(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.absoluteFilePath() : QString();
}

// The file a program name starts, or empty when there is none.
QString FindProgram(const QString& name) {
    QStringList candidates{name};
    if (EndsWithNoCase(name, ".exe")) candidates << name.chopped(4);
    for (const QString& candidate : candidates) {
        if (candidate.contains('/') || candidate.contains('\\')) {
            const QString found = Executable(Fs::Native(candidate));
            if (!found.isEmpty()) return found;
            continue;
        }
        QStringList folders{AppPaths::ProgramFolder()};
        folders += qEnvironmentVariable("PATH").split(':', Qt::SkipEmptyParts);
        for (const QString& folder : folders) {
            const QString found = Executable(QDir(folder).filePath(candidate));
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}

[[noreturn]] void Fail(int number, const QString& what) {
    throw RuntimeError(number, RuntimeError::StandardText(number) + ": " + what);
}

// The text of /proc/<pid>/stat; empty when the process has gone meanwhile. Plain reads: a process that
// ends while it is read makes the read fail, which must not be taken for more than that.
std::string ProcStat(const char* pid) {
    const int fd = open((std::string("/proc/") + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[1024];
    std::string text;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) text.clear();
        if (got <= 0) break;
        text.append(buffer, std::size_t(got));
    }
    close(fd);
    return text;
}

// Whether a process of group pgid other than its leader still runs (an orphaned zombie has ended, though
// it stays in its group until someone collects it).
bool GroupRuns(pid_t pgid) {
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) return false;
    while (const dirent* entry = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == pgid) continue;
        const std::string text = ProcStat(entry->d_name);
        // "pid (name) state ppid pgrp ...": the name may hold anything, so the fields start after its last
        // ")".
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0, group = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %ld %ld", &state, &parent, &group) != 3) continue;
        if (group == pgid && state != 'Z' && state != 'X') return true;
    }
    return false;
}

// What a group's leader left running when it ended (killed, it could pass nothing on) is killed, and
// waited for a few seconds, so nothing of it writes on once the leader is collected.
void EndGroupOf(pid_t leader) {
    constexpr int kWaitMs = 5000;
    if (kill(-leader, SIGKILL) != 0) return;
    for (int waited = 0; waited < kWaitMs && GroupRuns(leader); waited += 5) usleep(5000);
}

// Collects pid when it has ended; childrenMutex is held.
bool Reap(pid_t pid) {
    if (groupLeaders.count(pid)) {
        siginfo_t info{};
        const bool looked = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
        if (looked && info.si_pid == 0) return false;
        if (looked) EndGroupOf(pid);
    }
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == 0) return false;
    if (got == pid) {
        endings[pid] = WIFEXITED(status) ? Ending{WEXITSTATUS(status), 0}
                                         : Ending{128 + WTERMSIG(status), WTERMSIG(status)};
    }
    groupLeaders.erase(pid);
    return true;
}

void ReapEnded() {
    std::lock_guard lock(childrenMutex);
    for (auto it = children.begin(); it != children.end();) {
        if (!Reap(*it)) {
            ++it;
            continue;
        }
        desktopChildren.erase(*it);
        it = children.erase(it);
    }
}

// Sends signal to the children still running that were not opened for the user; false when none runs.
bool SignalRunning(int signal) {
    ReapEnded();
    std::lock_guard lock(childrenMutex);
    bool any = false;
    for (const pid_t pid : children) {
        if (desktopChildren.count(pid)) continue;
        if ((groupLeaders.count(pid) && kill(-pid, signal) == 0) || kill(pid, signal) == 0) any = true;
    }
    return any;
}

// Polls until no such child runs or ms have passed; true when none runs.
bool AwaitNoneRunning(int ms) {
    for (int waited = 0;; waited += 10) {
        ReapEnded();
        {
            std::lock_guard lock(childrenMutex);
            if (std::all_of(children.begin(), children.end(),
                            [](pid_t p) { return desktopChildren.count(p); }))
                return true;
        }
        if (waited >= ms) return false;
        usleep(10000);
    }
}

// Sets fd to the null device with flags; false when it cannot be.
bool OpenNull(int fd, int flags) {
    const int opened = open("/dev/null", flags);
    if (opened < 0) return false;
    if (opened == fd) return true;
    const bool moved = dup2(opened, fd) == fd;
    return close(opened) == 0 && moved;
}

// The child's part of Spawn, until the program runs: it shares the parent's memory, so it only
// makes system calls. Handlers go back to the default first: no handler of the parent may run here
// once the parent's signal mask is back in place. Returns why the program did not start.
int RunChild(char* const* argv, const char* folder, const std::vector<int>& inherit, bool quiet, bool group,
             const sigset_t& mask) {
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) != 0) continue;  // the C library's own signals
        if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) continue;
        action.sa_handler = SIG_DFL;
        action.sa_flags = 0;
        sigaction(sig, &action, nullptr);
    }
    if (group && setsid() < 0) return errno;
    if (folder && chdir(folder) != 0) return errno;
    for (const int fd : inherit) {
        // Only the child's descriptor loses close-on-exec: its descriptor table is its own.
        const int flags = fcntl(fd, F_GETFD);
        if (flags < 0 || fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) < 0) return errno;
    }
    if (quiet && !(OpenNull(0, O_RDONLY) && OpenNull(1, O_WRONLY) && OpenNull(2, O_WRONLY))) return errno;
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    execve(argv[0], argv, environ);
    return errno;
}

// Starts argv[0] with vfork and exec (no copy of this process's page tables as fork makes, no stack
// mapped and unmapped per start as posix_spawn does); the child's pid, or an error number.
pid_t Spawn(char* const* argv, const char* folder, const std::vector<int>& inherit, bool quiet, bool group,
            int& error) {
    sigset_t all, mask;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &mask);
    volatile int childError = 0;
    const pid_t pid = vfork();
    if (pid == 0) {
        childError = RunChild(argv, folder, inherit, quiet, group, mask);
        _exit(127);
    }
    error = pid < 0 ? errno : childError;
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    if (pid > 0 && error != 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return error == 0 ? pid : -1;
}

}  // namespace

QStringList SplitCommandLine(const QString& commandLine) {
    QStringList argv;
    const QString& s = commandLine;
    if (s.trimmed().isEmpty()) return argv;
    const int n = s.size();
    int i = 0;
    // The program name: quotes only group, they hold no escapes.
    QString program;
    bool inQuotes = false;
    for (; i < n && (inQuotes || !IsBlank(s[i])); ++i) {
        if (s[i] == '"') {
            inQuotes = !inQuotes;
        } else {
            program += s[i];
        }
    }
    argv << program;
    inQuotes = false;
    for (;;) {
        while (i < n && IsBlank(s[i])) ++i;
        if (i >= n) break;
        QString arg;
        for (;;) {
            bool copy = true;
            int backslashes = 0;
            while (i < n && s[i] == '\\') {
                ++i;
                ++backslashes;
            }
            if (i < n && s[i] == '"') {
                if (backslashes % 2 == 0) {
                    if (inQuotes && i + 1 < n && s[i + 1] == '"') {
                        ++i;
                    } else {
                        copy = false;
                        inQuotes = !inQuotes;
                    }
                }
                backslashes /= 2;
            }
            arg += QString(backslashes, '\\');
            if (i >= n || (!inQuotes && IsBlank(s[i]))) break;
            if (copy) arg += s[i];
            ++i;
        }
        argv << arg;
    }
    return argv;
}

std::optional<Oversize> Oversized(const QStringList& argv) {
    // As the kernel counts: each string with its NUL, one pointer per string, the program's name once
    // more; one string at most 32 pages, all of them at most a quarter of the stack limit (within 128 KiB
    // and 6 MiB).
    const qint64 page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    const qint64 longest = 32 * page;
    qint64 whole = 0;
    qint64 strings = 0;
    for (qsizetype i = 0; i < argv.size(); ++i) {
        const qint64 bytes = FileNames::Bytes(argv[i]).size() + 1;
        if (bytes > longest) return Oversize{i, bytes - 1, longest - 1};
        whole += bytes;
        ++strings;
    }
    if (!argv.isEmpty()) whole += FileNames::Bytes(argv.front()).size() + 1;
    for (char** variable = environ; variable && *variable; ++variable) {
        whole += qint64(std::strlen(*variable)) + 1;
        ++strings;
    }
    whole += strings * qint64(sizeof(char*));
    constexpr qint64 kLeast = 128 * 1024, kMost = 6 * 1024 * 1024;
    rlimit stack{};
    const qint64 quarter = getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                               ? qint64(stack.rlim_cur / 4)
                               : kMost;
    const qint64 limit = std::max(kLeast, std::min(kMost, quarter));
    if (whole > limit) return Oversize{-1, whole, limit};
    return std::nullopt;
}

qint64 Start(const QStringList& argv, const StartOptions& options) {
    if (argv.isEmpty() || argv.front().isEmpty()) Fail(ErrInvalidCall, "(no program)");
    // The child would get the argument cut at its NUL, and a program name would name another file.
    for (const QString& arg : argv) {
        if (arg.contains(QChar(u'\0')))
            Fail(ErrInvalidCall, FileNames::Visible(arg) + QStringLiteral("（引数に NUL が含まれています）"));
    }
    const QString program = FindProgram(argv.front());
    if (program.isEmpty()) Fail(ErrFileNotFound, argv.front());
    QStringList args = argv;
    args.front() = program;
    if (EndsWithNoCase(program, ".bat")) {
        const QString shell = QDir(AppPaths::ProgramFolder()).filePath("cmdshell");
        if (!QFileInfo(shell).isFile()) Fail(ErrFileNotFound, shell);
        args.prepend(shell);
    }
    QString folder;
    if (!options.folder.isEmpty()) {
        folder = Fs::Native(options.folder);
        if (!QFileInfo(folder).isDir()) Fail(ErrPathNotFound, options.folder);
    }

    // A name kept as its bytes on disk reaches the child as those bytes.
    const QByteArray folderBytes = FileNames::ForSystem(folder);
    std::vector<QByteArray> bytes;
    for (const QString& arg : args) bytes.push_back(FileNames::Bytes(arg));
    std::vector<char*> cargv;
    for (QByteArray& b : bytes) cargv.push_back(b.data());
    cargv.push_back(nullptr);

    ReapEnded();
    int error = 0;
    const pid_t pid = Spawn(cargv.data(), folder.isEmpty() ? nullptr : folderBytes.constData(),
                            options.inherit, options.quiet, options.group, error);
    if (pid < 0) {
        if (error == ENOENT) Fail(ErrFileNotFound, argv.front());
        if (error == EACCES || error == EPERM) Fail(ErrPathAccess, argv.front());
        if (error == E2BIG) Fail(ErrInvalidCall, argv.front() + QStringLiteral("（引数が長すぎます）"));
        Fail(ErrInvalidCall, argv.front() + " (" + QString::fromLocal8Bit(strerror(error)) + ")");
    }
    std::lock_guard lock(childrenMutex);
    children.insert(pid);
    if (options.group) groupLeaders.insert(pid);
    return pid;
}

qint64 StartCommandLine(const QString& commandLine, const StartOptions& options) {
    return Start(SplitCommandLine(commandLine), options);
}

bool ReapIfOwnChild(qint64 pid) {
    std::lock_guard lock(childrenMutex);
    const auto it = children.find(static_cast<pid_t>(pid));
    if (it == children.end() || !Reap(*it)) return false;
    // Its number may come back for a later child, which must not be spared as an opened file.
    desktopChildren.erase(*it);
    children.erase(it);
    return true;
}

qint64 OpenWithDesktop(const QString& path) {
    const qint64 pid = Start({QStringLiteral("xdg-open"), Fs::Native(path)}, {.folder = {}, .quiet = true});
    std::lock_guard lock(childrenMutex);
    desktopChildren.insert(static_cast<pid_t>(pid));
    return pid;
}

void EndChildren(int graceMs) {
    if (!SignalRunning(SIGTERM) || AwaitNoneRunning(graceMs)) return;
    // A program that does not end on request is killed; one the kernel cannot end at once is left.
    SignalRunning(SIGKILL);
    AwaitNoneRunning(graceMs);
}

std::optional<Ending> TakeEnding(qint64 pid) {
    std::lock_guard lock(childrenMutex);
    const auto it = endings.find(static_cast<pid_t>(pid));
    if (it == endings.end()) return std::nullopt;
    const Ending ending = it->second;
    endings.erase(it);
    return ending;
}

std::optional<int> TakeExitCode(qint64 pid) {
    const std::optional<Ending> ending = TakeEnding(pid);
    if (!ending) return std::nullopt;
    return ending->code;
}

}  // namespace Process
