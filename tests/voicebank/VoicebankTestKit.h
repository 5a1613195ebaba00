// Shared pieces of the voice bank tests: a folder that cannot be written, a fake resampler, recorders.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "../core/TempBank.h"
#include "../support/TestFiles.h"
#include "ErrorTrap.h"
#include "RuntimeError.h"
#include "FileBrowser.h"
#include "Prompts.h"
#include "SamplePlayer.h"
#include "ScriptedPrompts.h"

// Makes a folder refuse new files for its lifetime, also for root (which passes over permissions):
// mode 0555, and the immutable flag where the process may set it. Works() says whether it took.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
        if (::geteuid() == 0) immutable_ = SetImmutable(true);
        const QString probe = path + "/.probe";
        QFile file(probe);
        works_ = !file.open(QIODevice::WriteOnly);
        if (!works_) QFile::remove(probe);
    }
    ~ReadOnlyFolder() {
        if (immutable_) SetImmutable(false);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Works() const { return works_; }

private:
    bool SetImmutable(bool on) {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString path_;
    bool immutable_ = false;
    bool works_ = false;
};

// A resampler stand-in: logs each run's arguments as "[a][b]..." lines to log, writes its output file
// (unless "nul") and the sample's table as the real one names it: a copy of table when one is named,
// else an empty file.
inline QString FakeResampler(const QString& folder, const QString& log, const QString& table = {}) {
    return TestFiles::Script(folder + "/fake-resampler", (R"sh(
{ for a in "$@"; do printf '[%s]' "$a"; done; printf '\n'; } >> ')sh" + log + R"sh('
s=$(printf '%s' "$1" | tr '\\' '/')
[ -f "$s" ] || exit 255
case "$s" in *.wav) t="${s%.wav}_wav.frq" ;; *) t="$s.frq" ;; esac
if [ -n ')sh" + table + R"sh(' ]; then cp ')sh" + table + R"sh(' "$t"; else : > "$t"; fi
[ "$2" = nul ] || printf 'RIFF' > "$(printf '%s' "$2" | tr '\\' '/')"
)sh").toUtf8());
}

inline QStringList LogLines(const QString& log) {
    return QString::fromUtf8(TestFiles::Read(log)).split('\n', Qt::SkipEmptyParts);
}

// Records what would be played.
class RecordingPlayer : public SamplePlayer {
public:
    RecordingPlayer() { Install(this); }
    ~RecordingPlayer() override { Install(nullptr); }
    void PlayFile(const QString& path) override { calls << "play " + path; }
    void Close(const QString& path) override { calls << "close " + path; }
    void OpenAndPlay(const QString& path) override { calls << "open+play " + path; }
    void PlaySound(const QString& path) override { calls << "sound " + path; }
    QStringList calls;
};

// Records what would be shown in the file manager.
class RecordingBrowser : public FileBrowser {
public:
    RecordingBrowser() { Install(this); }
    ~RecordingBrowser() override { Install(nullptr); }
    void ShowItem(const QString& file) override { calls << "show " + file; }
    void OpenFolder(const QString& folder) override { calls << "open " + folder; }
    QStringList calls;
};

// Scripted prompts that also receive trapped errors, as the main window's message boxes do.
class PromptScript : public ScriptedPrompts {
public:
    PromptScript() : scope_(*this) {
        ErrorTrap::SetMessageSink(
            [this](const QString& text, const QString& title) { MsgBox(text, MsgBoxStyle::OkOnly, title); });
    }
    ~PromptScript() override { ErrorTrap::SetMessageSink({}); }

private:
    ScopedPrompts scope_;
};
