// Running a render: the render batch run and waited for, the render of the song and of a selection.
#include "RenderRun.h"

#include <functional>

#include "ErrorTrap.h"
#include "Fs.h"
#include "Module1.h"
#include "Process.h"
#include "RenderControls.h"
#include "RunningWindow.h"
#include "WindowHost.h"

namespace RenderRun {

namespace {

// Runs its action when it goes out of scope unless done already, so an error cannot leave the window
// or the render commands disabled.
class OnExit {
public:
    explicit OnExit(std::function<void()> action) : action_(std::move(action)) {}
    ~OnExit() { Now(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;
    void Now() {
        if (action_) std::exchange(action_, nullptr)();
    }

private:
    std::function<void()> action_;
};

qsizetype LastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

}  // namespace

QString FolderOf(const QString& path) {
    const qsizetype at = LastSeparator(path);
    return at < 0 ? QString() : path.left(at);
}

QString InFolder(const QString& folder, const QString& path) {
    const bool absolute = path.startsWith(u'/') || path.startsWith(u'\\') || path.contains(u':');
    return absolute || folder.isEmpty() ? path : folder + u'\\' + path;
}

void DeletePartFiles(const QString& output) {
    Fs::Remove(output + QStringLiteral(".whd"));
    Fs::Remove(output + QStringLiteral(".dat"));
}

bool RunBatchAndWait(WindowHost& host, RenderControls& controls, const QString& batch,
                     const QString& output) {
    bool result = false;
    TrapErrors([&] {
        if (LastSeparator(batch) < 0) return;
        const QString folder = FolderOf(batch);
        if (folder.isEmpty()) {
            host.MsgBox(QStringLiteral("プロジェクトのファイルパスが不正です。"), MsgBoxStyle::Exclamation,
                        {});
            return;
        }
        controls.SetRenderCommandsEnabled(false);
        OnExit commandsBack([&] { controls.SetRenderCommandsEnabled(true); });
        const QString outputPath = InFolder(folder, output);
        DeletePartFiles(outputPath);

        // The batch runs in its own folder; the editor's current folder stays as it is.
        const auto pid = static_cast<qint32>(Process::Start({batch}, {.folder = folder}));
        controls.SetWindowEnabled(false);
        OnExit windowBack([&] { controls.SetWindowEnabled(true); });
        {
            const auto running = RunningWindow::Load();
            running->SetCaption(QStringLiteral("wavファイルの作成"));
            running->SetLabel(QStringLiteral("外部プロセス実行中です..."));
            running->Show();
            Module1::WaitProcess(pid, 100);
        }
        windowBack.Now();
        // Stopped waiting: the window is usable, but the output is looked at only once the batch ends.
        if (Module1::ProcessWaitCancel == 1) Module1::WaitProcess(pid, 50);
        result = Fs::IsFile(outputPath);
    });
    return result;
}

}  // namespace RenderRun
