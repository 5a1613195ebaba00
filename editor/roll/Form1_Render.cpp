// The main window's render and playback commands: generate the WAV file, play it, and play a
// selection rendered into the work folder.
#include <QAction>
#include <QFileInfo>
#include <QPushButton>

#include "ErrorTrap.h"
#include "Form1.h"
#include "Fs.h"
#include "Media.h"
#include "Module1.h"
#include "PictureBox.h"
#include "ProjectPaths.h"
#include "Prompts.h"
#include "RenderRun.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kUnexpectedError = Text(u"予期せぬエラー");
const QString kSaveFirst = Text(u"このコマンドを実行する前にプロジェクトを保存してください。");
const QString kRenderFailed = Text(u"wavファイルの生成に失敗しました。設定を確認してください。");

// The extension that ProjectPaths::WithExtension puts on names chosen for output.
const QString kWav = QStringLiteral(".wav");

// The save dialog for a WAV file: ask before overwriting, the folder must exist (flags 2050). The name
// written may have gained ".wav", so the question about it is the caller's.
FileDialogRequest SaveWavRequest(const QString& filter, const QString& fileName) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.Filter = filter;
    // The filter index is 1-based, so 1 selects the first pair, the WAV filter.
    request.FilterIndex = 1;
    request.Flags = FileDialogFlags::OverwritePrompt | FileDialogFlags::PathMustExist;
    request.FileName = fileName;
    request.CallerAsksOverwrite = true;
    return request;
}

// Only these three MCI replies mean the file is already open; any other reply is treated as not
// open.
bool IsPlayingMode(const QString& mode) {
    return mode == u"playing" || mode == u"paused" || mode == u"stopped";
}

// Sends an MCI seek to the file's alias, so the next play starts from the top.
void SeekToStart(const QString& path) {
    Media::Instance().SendString(QStringLiteral("Seek \"") + Module1::MciAlias(path) +
                                 QStringLiteral("\" to start"));
}

// Two paths that name one file, however they are written.
bool SameFile(const QString& a, const QString& b) {
    // Files that exist are compared by canonical path, which resolves links and "..". If either is
    // missing, the absolute paths are compared instead.
    const QFileInfo fa(Fs::Native(a)), fb(Fs::Native(b));
    return fa.exists() && fb.exists() ? fa.canonicalFilePath() == fb.canonicalFilePath()
                                      : fa.absoluteFilePath() == fb.absoluteFilePath();
}

}  // namespace

// Menu items go through OnTriggered; the three play buttons are connected directly.
void Form1::ConnectRenderHandlers() {
    OnTriggered(mnGenerate, &Form1::mnGenerate_Click);
    OnTriggered(mnPlayTemp, &Form1::mnPlayTemp_Click);
    OnTriggered(mnPlayAgain, &Form1::mnPlayAgain_Click);
    OnTriggered(mnPauseTemp, &Form1::mnPauseTemp_Click);
    OnTriggered(mnStopTemp, &Form1::mnStopTemp_Click);
    OnTriggered(mnTempSaveAt, &Form1::mnTempSaveAt_Click);
    OnTriggered(mnMCIPlay, &Form1::mnMCIPlay_Click);
    OnTriggered(mnMCIPause, &Form1::mnMCIPause_Click);
    OnTriggered(mnMCIStop, &Form1::mnMCIStop_Click);
    OnTriggered(mnToneGen, &Form1::mnToneGen_Click);
    OnTriggered(mnTonePlay, &Form1::mnTonePlay_Click);
    connect(btnPlay, &QPushButton::clicked, this, [this] { btnPlay_Click(); });
    connect(btnPause, &QPushButton::clicked, this, [this] { btnPause_Click(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStop_Click(); });
}

// ---- Generate ----

void Form1::mnGenerate_Click() {
    // The checks run in order: a saved project, then a voice folder, then an output file chosen or
    // confirmed, and only then does RenderRun render the song. With no project, a modified song is
    // asked to be saved first, and an untouched one gets the "nothing created" message.
    TrapErrors([this] {
        if (Song.ProjectPath.isEmpty()) {
            MsgBox(Song.Modified ? kSaveFirst : Text(u"何も作成されていません。"), MsgBoxStyle::OkOnly, {});
            return;
        }
        if (Song.VoiceDir.isEmpty()) {
            MsgBox(Text(u"音声フォルダが設定されていません。プロジェクトの設定で音声ファイルの場所を設定して"
                        u"ください。"),
                   MsgBoxStyle::Exclamation, {});
            return;
        }
        // A bare file name lies in the project's folder.
        if (!Song.OutFile.isEmpty() && !Song.OutFile.contains(u'\\') && !Song.OutFile.contains(u'/'))
            Song.OutFile.prepend(ProjectPaths::FolderPart(Song.ProjectPath));
        if (!AskOutputFile(Song.OutFile)) return;
        // A declined outcome shows nothing. Done reports the created file, and any other outcome
        // shows the render-failure text.
        const RenderRun::Outcome outcome = RenderRun::RenderSong(Song, *this, *this, toolConsent_);
        if (outcome == RenderRun::Outcome::Declined) return;
        MsgBox(outcome == RenderRun::Outcome::Done
                   ? ProjectPaths::Shown(Song.OutFile) + Text(u"を作成しました。")
                   : kRenderFailed,
               MsgBoxStyle::OkOnly, {});
    });
}

// Path changes only when a name is chosen and MayReplace allows it. Cancel, a refused overwrite or
// an error thrown by the dialog all return false and leave path as it was.
bool Form1::AskOutputFile(QString& path) {
    // Trapped whatever DebugMode says: a failing dialog only ends the command.
    try {
        const std::optional<QString> chosen = Prompts::Current().FileDialog(
            SaveWavRequest(Text(u"wavファイル|*.wav|すべてのファイル|*.*"), path));
        if (!chosen) return false;
        const QString output = ProjectPaths::WithExtension(*chosen, kWav);
        if (!MayReplace(output)) return false;
        path = output;
        return true;
    } catch (...) {
        ErrorTrap::ShowError(ErrorTrap::CurrentDescription(), kUnexpectedError);
        return false;
    }
}

bool Form1::RunBatchAndWait(const QString& batch, const QString& output) {
    return RenderRun::RunBatchAndWait(*this, *this, batch, output);
}

// ---- The selection ----

QString Form1::SelectionFile() const { return Song.TempFolder + QStringLiteral("/temp.wav"); }

bool Form1::RenderSelection(qint32& first, qint32& last) {
    return RenderRun::RenderSelection(Song, *this, *this, toolConsent_, first, last);
}

// Acts on the temp file's MCI mode. Paused resumes, and playing is left alone. Stopped closes the
// file, then the selection is rendered again, and the new temp.wav is opened, rewound and played.
void Form1::PlaySelection(qint32& first, qint32& last) {
    const QString mode = Module1::MciStatusMode(Module1::GetShortPath(SelectionFile()));
    if (mode == u"paused") {
        Module1::MciPlay(Module1::GetShortPath(SelectionFile()));
        return;
    }
    if (mode == u"playing") return;
    if (mode == u"stopped") Module1::MciClose(Module1::GetShortPath(SelectionFile()));
    // A failed or declined render leaves nothing to play, and the old file stays closed.
    if (!RenderSelection(first, last)) return;
    const QString file = Module1::GetShortPath(SelectionFile());
    Module1::MciOpen(file);
    SeekToStart(file);
    Module1::MciPlay(file);
}

void Form1::mnPlayTemp_Click() {
    TrapErrors([this] {
        // Both ends at NoteCount means only the end marker is selected.
        if (Song.SelStart == Song.NoteCount && Song.SelEnd == Song.NoteCount) {
            MsgBox(Text(u"選択部分がありません。"), MsgBoxStyle::Exclamation, {});
            return;
        }
        qint32 first = std::min(Song.SelStart, Song.SelEnd);
        qint32 last = std::max(Song.SelStart, Song.SelEnd);
        // The end marker is not a note, so the range stops at the last note.
        if (last == Song.NoteCount) --last;
        PlaySelection(first, last);
    });
}

void Form1::mnPlayAgain_Click() {
    IgnoreErrors([this] {
        const QString file = Module1::GetShortPath(SelectionFile());
        // A reply starting with "NG:" means the file is not open, so it is opened before the seek.
        if (Module1::MciStatusMode(file).startsWith(QStringLiteral("NG:"))) Module1::MciOpen(file);
        SeekToStart(file);
        Module1::MciPlay(file);
    });
}

void Form1::mnPauseTemp_Click() {
    IgnoreErrors([this] { Module1::MciPause(Module1::GetShortPath(SelectionFile())); });
}

void Form1::mnStopTemp_Click() {
    IgnoreErrors([this] { Module1::MciClose(Module1::GetShortPath(SelectionFile())); });
}

// Copies the last rendered selection file to a chosen name. The dialog runs outside TrapErrors, so
// its failures end the command without a message.
void Form1::mnTempSaveAt_Click() {
    std::optional<QString> chosen;
    try {
        chosen = Prompts::Current().FileDialog(SaveWavRequest(
            Text(u"wavファイル(*.wav)|*.wav|すべてのファイル(*.*)|*.*"), QStringLiteral("temp.wav")));
    } catch (...) {
        return;  // any failure of the dialog ends the command silently, like its cancel
    }
    if (!chosen) return;
    TrapErrors([&] {
        const QString target = ProjectPaths::WithExtension(*chosen, kWav);
        // The heard file itself, however its name is written, is never copied onto itself (nor asked
        // about).
        if (SameFile(target, SelectionFile()) || !MayReplace(target)) return;
        LyricBoxGuard = -1;
        // A failed copy only reports the target name.
        if (!Fs::Copy(SelectionFile(), target))
            MsgBox(Text(u"ファイルを保存できませんでした。") + u'\n' + ProjectPaths::Shown(target),
                   MsgBoxStyle::Exclamation, {});
    });
}

// ---- The generated file ----

QString Form1::OutputFilePath() const {
    // A relative OutFile is taken from the project's folder.
    return ProjectPaths::IsAbsolute(Song.OutFile) ? Song.OutFile
                                                  : ProjectPaths::FolderPart(Song.ProjectPath) + Song.OutFile;
}

// Needs a saved project and an existing output file. If MCI already has the file open it is closed
// first, so each play reopens it and starts from the top.
void Form1::mnMCIPlay_Click() {
    IgnoreErrors([this] {
        if (Song.ProjectPath.isEmpty()) {
            MsgBox(kSaveFirst, MsgBoxStyle::OkOnly, {});
            return;
        }
        if (!Fs::IsFile(OutputFilePath())) {
            MsgBox(Text(u"wavファイルが生成されていません。"), MsgBoxStyle::OkOnly, {});
            return;
        }
        const QString file = Module1::GetShortPath(OutputFilePath());
        if (IsPlayingMode(Module1::MciStatusMode(file))) Module1::MciClose(file);
        Module1::MciOpen(file);
        Module1::MciPlay(file);
    });
}

// Pause and stop do nothing without a saved project or an existing output file, and their MCI
// errors are ignored.
void Form1::mnMCIPause_Click() {
    IgnoreErrors([this] {
        if (!Song.ProjectPath.isEmpty() && Fs::IsFile(OutputFilePath()))
            Module1::MciPause(Module1::GetShortPath(OutputFilePath()));
    });
}

void Form1::mnMCIStop_Click() {
    IgnoreErrors([this] {
        if (!Song.ProjectPath.isEmpty() && Fs::IsFile(OutputFilePath()))
            Module1::MciClose(Module1::GetShortPath(OutputFilePath()));
    });
}

// ---- Buttons and pop-up items ----

void Form1::btnPlay_Click() {
    // Focus goes back to the roll so keyboard input reaches it again after a button press.
    mnPlayTemp_Click();
    Picture2->setFocus();
}

void Form1::btnPause_Click() {
    mnPauseTemp_Click();
    Picture2->setFocus();
}

void Form1::btnStop_Click() {
    mnStopTemp_Click();
    Picture2->setFocus();
}

// The pop-up items reuse the selection play and replay commands.
void Form1::mnToneGen_Click() { mnPlayTemp_Click(); }

void Form1::mnTonePlay_Click() { mnPlayAgain_Click(); }
