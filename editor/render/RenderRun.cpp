// Running a render: the render batch run and waited for, the render of the song and of a selection.
#include "RenderRun.h"

#include <QDateTime>
#include <QSet>
#include <functional>
#include <list>
#include <optional>

#include "ArgumentLimit.h"
#include "DirectRenderer.h"
#include "ErrorTrap.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "MissingSamples.h"
#include "Module1.h"
#include "PreRender.h"
#include "Process.h"
#include "ProjectPaths.h"
#include "RenderBatch.h"
#include "RenderCache.h"
#include "RenderControls.h"
#include "RenderLock.h"
#include "RunningWindow.h"
#include "SongModel.h"
#include "ToolConsent.h"
#include "ToolTemporaries.h"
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

QStringList RendersOf(const QList<ResamplerCall>& calls) {
    QStringList renders;
    for (const ResamplerCall& call : calls) renders << call.render;
    return renders;
}

// The notes of a batch in folder that the batch would have the resampler make, made ahead of it.
PreRender Ahead(const SongModel& song, const QString& folder, const QList<ResamplerCall>& cached) {
    return PreRender(ToolConsent::Resolve(song.Tool2, folder), folder, cached, true);
}

// Drops the damaged cached renders of calls and gives back the calls whose render is not whole, the
// ones to make ahead (looking at each render once).
QList<ResamplerCall> NotWhole(const QList<ResamplerCall>& calls) {
    const QStringList kept = RenderCache::DropDamagedRenders(RendersOf(calls));
    const QSet<QString> whole(kept.begin(), kept.end());
    QList<ResamplerCall> missing = calls;
    missing.removeIf([&](const ResamplerCall& call) { return whole.contains(call.render); });
    return missing;
}

const QString kRenderFailed = QStringLiteral("wavファイルの生成に失敗しました。設定を確認してください。");

// False, after saying so, when another render holds one of the lock's paths.
bool MayRun(const RenderLock& lock, WindowHost& host) {
    if (lock.Held()) return true;
    host.MsgBox(RenderLock::BusyText(lock.Busy()), MsgBoxStyle::Exclamation, {});
    return false;
}

// False, after naming it, when the batch cannot hold a value of the render: nothing has been written,
// deleted or run, and the song is as it was.
bool Holds(const RenderBatch::MadeBatch& made, WindowHost& host, const QString& cannot,
           const QString& advice = {}) {
    if (made.refusal.isEmpty()) return true;
    host.MsgBox(cannot + made.refusal + advice, MsgBoxStyle::Exclamation, {});
    return false;
}

const QString kCannotRender = QStringLiteral("レンダリングできません: ");

// False, after naming the notes, when a note of the batch has no sample to sing or the system would not
// start the resampler for it: nothing has been written, deleted or run, and the song is as it was.
bool Starts(const RenderBatch::MadeBatch& made, const SongModel& song, WindowHost& host) {
    QString refusal = MissingSamples::Refusal(made.unsampled, song.Words);
    if (refusal.isEmpty() && !GlobalSettings::App().OnlyConcat) {
        const QString program = ToolConsent::Resolve(song.Tool2, made.folder);
        refusal = ArgumentLimit::Refusal(program.isEmpty() ? song.Tool2 : program, made.calls, song.Words);
    }
    if (refusal.isEmpty()) return true;
    host.MsgBox(CannotRender(refusal), MsgBoxStyle::Exclamation, {});
    return false;
}

// What tools killed in an earlier render of batch left half written: notes in the cache folder, the
// note of a render without the cache and the output's copy beside their targets. Those of running tools
// stay.
void DropStaleTemporaries(const SongModel& song, const QString& batch, QString output) {
    const RenderBatch::RenderNames names = RenderBatch::NamesOf(song, batch, output);
    ToolTemporaries::DropStale(InFolder(names.folder, names.cacheFolder), QStringLiteral("*.wav"));
    ToolTemporaries::DropStale(names.folder, QStringLiteral("temp$$$.wav"));
    const QString target = InFolder(names.folder, output);
    ToolTemporaries::DropStale(Fs::FolderOf(target), Fs::FileName(target));
}

}  // namespace

QString InFolder(const QString& folder, const QString& path) {
    return ProjectPaths::IsAbsolute(path) || folder.isEmpty() ? path : folder + u'\\' + path;
}

void DeletePartFiles(const QString& output) {
    Fs::Remove(output + QStringLiteral(".whd"));
    Fs::Remove(output + QStringLiteral(".dat"));
}

bool DeleteOldOutput(const QString& output) {
    DeletePartFiles(output);
    Fs::Remove(output);
    return !Fs::Exists(output);
}

bool RunBatchAndWait(WindowHost& host, RenderControls& controls, const QString& batch, const QString& output,
                     const RenderLock* held, PreRender* ahead) {
    bool result = false;
    TrapErrors([&] {
        if (LastSeparator(batch) < 0) return;
        const QString folder = Fs::FolderOf(batch);
        if (folder.isEmpty()) {
            host.MsgBox(QStringLiteral("プロジェクトのファイルパスが不正です。"), MsgBoxStyle::Exclamation,
                        {});
            return;
        }
        controls.SetRenderCommandsEnabled(false);
        OnExit commandsBack([&] { controls.SetRenderCommandsEnabled(true); });
        const QString outputPath = InFolder(folder, output);
        std::optional<RenderLock> own;
        if (!held) held = &own.emplace(QStringList{outputPath, batch});
        if (!MayRun(*held, host)) return;
        if (!DeleteOldOutput(outputPath)) return;

        // The batch runs in its own folder; the editor's current folder stays as it is. It inherits the
        // lock, so the output stays locked while it runs, whatever becomes of the editor. Its tools'
        // output goes nowhere: no terminal the editor was started from may stop them.
        const auto startBatch = [&] {
            return static_cast<qint32>(Process::Start(
                {batch}, {.folder = folder, .quiet = true, .inherit = held->Descriptors(), .group = true}));
        };
        const auto waitAhead = [&] {
            if (ahead) Module1::DispatchUntil([&] { return ahead->Finished(); });
        };
        if (ahead) ahead->Start();
        // With no note to make ahead, the batch starts before the window changes.
        qint32 pid = ahead && !ahead->Finished() ? 0 : startBatch();
        controls.SetWindowEnabled(false);
        OnExit windowBack([&] { controls.SetWindowEnabled(true); });
        {
            const auto running = RunningWindow::Load();
            running->SetCaption(QStringLiteral("wavファイルの作成"));
            running->SetLabel(QStringLiteral("外部プロセス実行中です..."));
            running->Show();
            Module1::ProcessWaitCancel = 0;
            if (pid == 0) waitAhead();
            if (pid == 0 && Module1::ProcessWaitCancel != 1) pid = startBatch();
            if (pid != 0 && Module1::ProcessWaitCancel != 1) Module1::WaitProcess(pid, 100);
        }
        windowBack.Now();
        // Stopped waiting: the window is usable, but the output is looked at only once the batch ends.
        if (Module1::ProcessWaitCancel == 1) {
            if (pid == 0) {
                Module1::ProcessWaitCancel = 0;
                waitAhead();
                pid = startBatch();
            }
            Module1::WaitProcess(pid, 50);
        }
        // A tool that failed fails the render, even when a joined output came out of the rest, and
        // that output goes: the user is told the render failed, so no file may pass for its result.
        result = Process::TakeExitCode(pid) == 0 && Fs::IsFile(outputPath);
        if (!result) DeleteOldOutput(outputPath);
    });
    return result;
}

namespace {

// A render waiting for its batch: what it would leave if it never came back.
struct Unfinished {
    QString output;
    QStringList cached;
    QDateTime started;
};

std::list<Unfinished>& Waiting() {
    static std::list<Unfinished> waiting;
    return waiting;
}

// A failed batch leaves none of the notes it wrote in the cache.
bool RunBatchTrustingNoFailedNote(WindowHost& host, RenderControls& controls, const QString& batch,
                                  const QString& output, const RenderLock* held, PreRender* ahead,
                                  const QList<ResamplerCall>& cached) {
    const auto render = Waiting().insert(Waiting().end(), {InFolder(Fs::FolderOf(batch), output),
                                                           RendersOf(cached), QDateTime::currentDateTime()});
    const OnExit done([&] { Waiting().erase(render); });
    const bool result = RunBatchAndWait(host, controls, batch, output, held, ahead);
    if (!result) RenderCache::DropRendersSince(render->cached, render->started);
    return result;
}

}  // namespace

QString CannotRender(const QString& why) { return kCannotRender + why; }

void DropUnfinished() {
    for (const Unfinished& render : Waiting()) {
        DeleteOldOutput(render.output);
        RenderCache::DropRendersSince(render.cached, render.started);
    }
}

Outcome RenderSong(SongModel& song, WindowHost& host, RenderControls& controls, ToolConsent& consent) {
    const QStringList tools{song.Tool1, song.Tool2};
    if (GlobalSettings::App().NonBatchMode) {
        const QString folder = Fs::FolderOf(song.ProjectPath);
        if (!consent.Confirm(tools, folder, host)) return Outcome::Declined;
        // The output is a WAV file's, as the render batch names it.
        if (!song.OutFile.isEmpty())
            song.OutFile = ProjectPaths::WithExtension(song.OutFile, QStringLiteral(".wav"));
        QString output = song.OutFile;
        RenderBatch::NamesOf(song, song.ProjectPath, output);
        // The project path stands for the batch: its helpers are deleted, so no batch of it may run.
        const RenderLock lock(QStringList{InFolder(folder, output), song.ProjectPath});
        if (!MayRun(lock, host)) return Outcome::Declined;
        bool refused = false;
        const bool ran = DirectRenderer::RenderDirect(song, host, song.ProjectName, song.ProjectPath, 0,
                                                      song.NoteCount - 1, song.OutFile, &refused);
        if (refused) return Outcome::Declined;
        return ran && Fs::IsFile(InFolder(folder, song.OutFile)) ? Outcome::Done : Outcome::Failed;
    }
    const QString projectFolder = ProjectPaths::FolderPart(song.ProjectPath);
    // Only ".bat" as written: a project kept in another form renders through its own batch.
    if (song.ProjectPath.endsWith(QStringLiteral(".bat")) && song.OutFile.startsWith(projectFolder))
        song.OutFile = song.OutFile.mid(projectFolder.size());
    // The locks come before any file of the render is written: a render of the same output or batch
    // that is still running keeps its batch, its helper and its output.
    const QString batch = RenderBatch::ProjectBatchPath(song, host, song.ProjectPath);
    const QString folder = Fs::FolderOf(batch);
    QString outFile = song.OutFile;
    RenderBatch::NamesOf(song, batch, outFile);
    const QString output = InFolder(folder, outFile);
    // A render-batch project renders through its own file, which keeps its name: a name the file would
    // lose is refused as a save refuses it. Any other project's batch only shows the name.
    const auto name = batch == song.TempFolder + QStringLiteral("\\temp.bat") ? RenderBatch::Name::Shown
                                                                              : RenderBatch::Name::Kept;
    const RenderBatch::MadeBatch made = RenderBatch::MakeRenderBatch(song, host, song.ProjectName, batch, 0,
                                                                     song.NoteCount - 1, song.OutFile, name);
    if (!Holds(made, host, kCannotRender) || !Starts(made, song, host)) return Outcome::Declined;
    const RenderLock lock(QStringList{output, batch});
    if (!MayRun(lock, host)) return Outcome::Declined;
    if (!consent.Confirm(tools, folder, host)) return Outcome::Declined;
    QList<ResamplerCall> cached;
    RenderBatch::WriteMadeBatch(song, host, made, &cached);
    DropStaleTemporaries(song, batch, song.OutFile);
    // The batch reuses any file under a note's cached name: one cut short is made again instead.
    PreRender ahead = Ahead(song, folder, NotWhole(cached));
    return RunBatchTrustingNoFailedNote(host, controls, batch, song.OutFile, &lock, &ahead, cached)
               ? Outcome::Done
               : Outcome::Failed;
}

bool SaveProjectBatch(SongModel& song, WindowHost& host, QString& path) {
    const QString batch = RenderBatch::ProjectBatchPath(song, host, path);
    QString outFile = song.OutFile;
    RenderBatch::NamesOf(song, batch, outFile);
    // The batch is the project file, which reads its name back from the batch.
    const RenderBatch::MadeBatch made = RenderBatch::MakeRenderBatch(
        song, host, song.ProjectName, batch, 0, song.NoteCount - 1, song.OutFile, RenderBatch::Name::Kept);
    if (!Holds(made, host, QStringLiteral("プロジェクトを保存できません: "),
               QStringLiteral("\nVOKOスクリプト形式(*.vos)でなら保存できます。")))
        return false;
    // A render of this batch may still be running (here or in another editor): it keeps its files.
    const RenderLock lock(QStringList{InFolder(Fs::FolderOf(batch), outFile), batch});
    if (!lock.Held()) {
        host.MsgBox(ProjectPaths::Shown(lock.Busy()) +
                        QStringLiteral("\nはレンダリング中のため、プロジェクトを保存できません。"
                                       "レンダリングが終わってからもう一度保存してください。"),
                    MsgBoxStyle::Exclamation, {});
        return false;
    }
    path = batch;
    RenderBatch::WriteMadeBatch(song, host, made);
    return true;
}

bool RenderSelection(SongModel& song, WindowHost& host, RenderControls& controls, ToolConsent& consent,
                     qint32 first, qint32 last) {
    bool result = false;
    TrapErrors(
        [&] {
            const QString batch = song.TempFolder + QStringLiteral("\\temp.bat");
            const QStringList tools{song.Tool1, song.Tool2};
            if (GlobalSettings::App().NonBatchMode) {
                QString output = song.TempFolder + QStringLiteral("\\temp.wav");
                if (!consent.Confirm(tools, song.TempFolder, host)) return;
                const RenderLock lock(QStringList{output, batch});
                if (!MayRun(lock, host)) return;
                bool refused = false;
                result = DirectRenderer::RenderDirect(song, host, song.ProjectName, batch, first, last,
                                                      output, &refused) &&
                         Fs::IsFile(output);
                if (refused) return;
            } else {
                QString output = QStringLiteral("temp.wav");
                const RenderBatch::MadeBatch made =
                    RenderBatch::MakeRenderBatch(song, host, song.ProjectName, batch, first, last, output);
                if (!Holds(made, host, kCannotRender) || !Starts(made, song, host)) return;
                const RenderLock lock(QStringList{InFolder(song.TempFolder, output), batch});
                if (!MayRun(lock, host)) return;
                QList<ResamplerCall> cached;
                RenderBatch::WriteMadeBatch(song, host, made, &cached);
                DropStaleTemporaries(song, batch, output);
                const QList<ResamplerCall> missing = NotWhole(cached);
                if (!Fs::IsFile(batch)) {
                    host.MsgBox(
                        QStringLiteral("プロジェクトの仮作成に失敗しました。設定を確認してください。"),
                        MsgBoxStyle::Exclamation, {});
                    return;
                }
                if (!consent.Confirm(tools, song.TempFolder, host)) return;
                PreRender ahead = Ahead(song, song.TempFolder, missing);
                result = RunBatchTrustingNoFailedNote(host, controls, batch, output, &lock, &ahead, cached);
            }
            if (!result) host.MsgBox(kRenderFailed, MsgBoxStyle::Exclamation, {});
        },
        QStringLiteral("予期せぬエラー(1)"));
    return result;
}

}  // namespace RenderRun
