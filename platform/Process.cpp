// Starting child processes from Windows-style command lines, with argument lists and no shell.
#include "Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <map>
#include <set>

#include "AppPaths.h"
#include "Fs.h"
#include "RuntimeError.h"

extern char** environ;

namespace Process {

namespace {

std::mutex childrenMutex;
std::set<pid_t> children;      // started here and not yet reaped
std::map<pid_t, int> endings;  // reaped children's exit codes (128 + signal) until asked for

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

// Collects pid when it has ended; childrenMutex is held.
bool Reap(pid_t pid) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == 0) return false;
    if (got == pid) endings[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

void ReapEnded() {
    std::lock_guard lock(childrenMutex);
    for (auto it = children.begin(); it != children.end();) it = Reap(*it) ? children.erase(it) : std::next(it);
}

// posix_spawn's file actions, released on every path out.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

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

qint64 Start(const QStringList& argv, const StartOptions& options) {
    if (argv.isEmpty() || argv.front().isEmpty()) Fail(ErrInvalidCall, "(no program)");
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

    SpawnActions actions;
    const QByteArray folderBytes = QFile::encodeName(folder);
    if (!folder.isEmpty()) posix_spawn_file_actions_addchdir_np(actions.get(), folderBytes.constData());
    // dup2 onto itself clears close-on-exec in the child only.
    if (options.inherit >= 0) posix_spawn_file_actions_adddup2(actions.get(), options.inherit, options.inherit);
    if (options.quiet) {
        posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    }
    std::vector<QByteArray> bytes;
    for (const QString& arg : args) bytes.push_back(QFile::encodeName(arg));
    std::vector<char*> cargv;
    for (QByteArray& b : bytes) cargv.push_back(b.data());
    cargv.push_back(nullptr);

    ReapEnded();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, cargv[0], actions.get(), nullptr, cargv.data(), environ);
    if (error != 0) {
        if (error == ENOENT) Fail(ErrFileNotFound, argv.front());
        if (error == EACCES || error == EPERM) Fail(ErrPathAccess, argv.front());
        Fail(ErrInvalidCall, argv.front() + " (" + QString::fromLocal8Bit(strerror(error)) + ")");
    }
    std::lock_guard lock(childrenMutex);
    children.insert(pid);
    return pid;
}

qint64 StartCommandLine(const QString& commandLine, const StartOptions& options) {
    return Start(SplitCommandLine(commandLine), options);
}

bool ReapIfOwnChild(qint64 pid) {
    std::lock_guard lock(childrenMutex);
    const auto it = children.find(static_cast<pid_t>(pid));
    if (it == children.end() || !Reap(*it)) return false;
    children.erase(it);
    return true;
}

void OpenWithDesktop(const QString& path) {
    Start({QStringLiteral("xdg-open"), Fs::Native(path)}, {.folder = {}, .quiet = true});
}

std::optional<int> TakeExitCode(qint64 pid) {
    std::lock_guard lock(childrenMutex);
    const auto it = endings.find(static_cast<pid_t>(pid));
    if (it == endings.end()) return std::nullopt;
    const int code = it->second;
    endings.erase(it);
    return code;
}

}  // namespace Process
