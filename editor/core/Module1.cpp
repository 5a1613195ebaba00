// Child processes and their waits, the temporary-file hand-over and short paths.
#include "Module1.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <optional>
#include <thread>

#include "Codepage.h"
#include "Fs.h"
#include "ModalState.h"
#include "Process.h"
#include "ProcessHandle.h"
#include "RuntimeError.h"
#include "TextFile.h"
#include "modFileMap.h"

namespace Module1 {

namespace {

void DispatchEvents() {
    const ModalState::Scope waiting;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Deletes the hand-over file on every way out of RunOnTempFile.
class TempFile {
public:
    explicit TempFile(QString path) : path_(std::move(path)) {}
    ~TempFile() { Fs::Remove(path_); }
    const QString& Path() const { return path_; }

private:
    QString path_;
};

// One surrounding pair of double quotes taken off.
QString Unquoted(const QString& text) {
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) return text.mid(1, text.size() - 2);
    return text;
}

// A child left running when its wait was given up is collected once it ends, so it leaves no zombie.
void ReapLater(qint64 pid) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    auto* timer = new QTimer(app);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid] {
        if (Process::ReapIfOwnChild(pid) || !ProcessHandle::Open(pid)) timer->deleteLater();
    });
    timer->start(200);
}

}  // namespace

bool WaitProcess(qint32 processId, qint32 slice) {
    auto process = ProcessHandle::Open(processId);
    if (!process) return false;
    ProcessWaitCancel = 0;
    bool ended = false;
    const auto look = [&] { ended = process->Wait(0) != ProcessHandle::WaitResult::TimedOut; };
    std::optional<QSocketNotifier> notifier;
    QTimer timer;
    const bool dispatching = QCoreApplication::instance() != nullptr;
    if (!dispatching) {
        // No events to wake the wait: the process is looked at between the sleeps.
    } else if (process->Descriptor() >= 0) {
        notifier.emplace(process->Descriptor(), QSocketNotifier::Read);
        QObject::connect(&*notifier, &QSocketNotifier::activated, look);
    } else {
        QObject::connect(&timer, &QTimer::timeout, look);
        timer.start(std::max(slice, 1));
    }
    look();
    DispatchUntil([&] {
        if (!dispatching) look();
        return ended;
    });
    return true;
}

void DispatchUntil(const std::function<bool()>& done) {
    const ModalState::Scope waiting;
    while (!done() && ProcessWaitCancel != 1) {
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void ShellAndWait(const QString& commandLine, qint32 /*windowStyle*/) {
    const qint64 pid = Process::StartCommandLine(commandLine, {.folder = {}, .quiet = true});
    if (auto process = ProcessHandle::Open(pid)) process->Wait(-1);
}

int ShellAndWait(const QStringList& argv, const QString& folder) {
    const qint64 pid = Process::Start(argv, {.folder = folder, .quiet = true});
    if (auto process = ProcessHandle::Open(pid)) process->Wait(-1);
    return Process::TakeExitCode(pid).value_or(-1);
}

QString RunOnTempFile(QString& program, const QString& text, const QString& folder) {
    const TempFile file(Fs::MakeTempFile(modFileMap::TempFolder(), "tmp"));
    TextFile::WriteAnsiText(file.Path(), text);
    if (!program.startsWith('"')) program = '"' + program + '"';
    // The program and the file go over as two arguments, so nothing in a name can split them or
    // reach a shell.
    const qint64 pid = Process::Start({Unquoted(program), file.Path()}, {.folder = folder, .quiet = true});
    // Started means ready for input here: there is no input-idle state to wait for.
    if (auto process = ProcessHandle::Open(pid)) {
        for (;;) {
            const auto result = process->Wait(100);
            DispatchEvents();
            if (result != ProcessHandle::WaitResult::TimedOut) break;
            if (PluginWaitCancel != 0) {
                ReapLater(pid);
                break;
            }
        }
    }
    // A program that crashed may have left half an answer.
    if (const auto ending = Process::TakeEnding(pid); ending && ending->signal != 0) {
        throw RuntimeError(
            ErrInvalidCall,
            QStringLiteral("シグナル %1 で異常終了しました。結果は反映しません。").arg(ending->signal));
    }
    // The program had the path: whatever it left there is read only if it is a file of bounded size.
    const QByteArray bytes = Fs::ReadRegularFile(file.Path(), kMaxAnswerBytes);
    QString answer;
    for (const QString& line : TextFile::SplitLines(Codepage::FromAnsi(bytes))) answer += line + "\r\n";
    // The file held the text as CP932 shows it: left as it was, it is no answer.
    return answer == Codepage::Shown(text) ? QString() : answer;
}

QString GetShortPath(const QString& path) { return Fs::Exists(path) ? path : QString(); }

}  // namespace Module1
