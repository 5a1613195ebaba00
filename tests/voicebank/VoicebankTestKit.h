// Shared pieces of the voice bank tests: a fake resampler, recorders, and the folder that cannot be written.
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include "../core/TempBank.h"
#include "../support/ReadOnlyFolder.h"
#include "../support/TestFiles.h"
#include "ErrorTrap.h"
#include "FileBrowser.h"
#include "Prompts.h"
#include "RuntimeError.h"
#include "SamplePlayer.h"
#include "ScriptedPrompts.h"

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
