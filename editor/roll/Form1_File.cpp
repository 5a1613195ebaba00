// The main window's File menu: new, open, save, save as, append, import, export, recent files,
// dropped files, project settings, and the voice label.
#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "BatchProject.h"
#include "Conventions.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "Form3.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "OtoSettings.h"
#include "ProjectImport.h"
#include "ProjectPaths.h"
#include "Prompts.h"
#include "RenderCache.h"
#include "RenderRun.h"
#include "SmfExport.h"
#include "SongLength.h"
#include "SongScript.h"
#include "VSQ.h"
#include "VoiceBanks.h"
#include "WsqProject.h"
#include "frmSelectTrack.h"

namespace {

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

const QString kSaveQuestion = Text(u"プロジェクトは変更されています。変更を保存しますか？");
const QString kNewProject = Text(u"新規プロジェクト");
const QString kMissingRecentFile = Text(u"ファイルは移動されたか削除されています");
const QString kUnexpectedError = Text(u"予期せぬエラー");
const QString kBadFormat = Text(u"ファイル形式が正しくありません。");

// True in the 16-bit sense the piano roll reads.
constexpr qint16 kTrue = -1;

const QString kProjectFilter = Text(
    u"プロジェクトバッチファイル(*.bat)|*.bat|VOKOスクリプト形式(*.vos)|*.vos|旧VOKO形式ファイル(*.wsq)|*."
    u"wsq|");

FileDialogRequest Request(FileDialogRequest::Kind kind, const char16_t* title, const QString& filter,
                          int filterIndex, int flags, const QString& fileName = {}) {
    FileDialogRequest r;
    r.kind = kind;
    r.DialogTitle = Text(title);
    r.Filter = filter;
    r.FilterIndex = filterIndex;
    r.Flags = flags;
    r.FileName = fileName;
    return r;
}

// The track list of the import and append commands, shown over the window.
ProjectImport::TrackChooser TrackListOver(QWidget* owner) {
    return [owner](const QStringList& tracks, int row) {
        return frmSelectTrack::ShowDialog(tracks, owner, row);
    };
}

// Hide read-only, overwrite prompt, path must exist (2054).
constexpr int kOpenFlags =
    FileDialogFlags::HideReadOnly | FileDialogFlags::OverwritePrompt | FileDialogFlags::PathMustExist;
// Overwrite prompt, path must exist (2050).
constexpr int kSaveFlags = FileDialogFlags::OverwritePrompt | FileDialogFlags::PathMustExist;

// A save dialog whose chosen filter names the extension of a name typed without one.
FileDialogRequest SaveRequest(const char16_t* title, const QString& filter, const QString& base) {
    FileDialogRequest r = Request(FileDialogRequest::Kind::Save, title, filter, 1, kSaveFlags, base);
    r.AddFilterExtension = true;
    return r;
}

// The first local file a drop carries; empty when it carries no file list.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

// Whether a song script or render batch would read as a song the project cannot keep: longer than the
// piano roll can show, or with a tempo that saving would lose. A file that cannot be read at all is
// left to the open itself, which reports it.
bool CannotBecomeASong(WindowHost& host, const QString& path) {
    try {
        if (ProjectPaths::HasExtension(path, QStringLiteral(".bat"))) {
            BatchProject::CheckBatchProject(host, path);
        } else if (!ProjectPaths::HasExtension(path, QStringLiteral(".wsq")) &&
                   NoteMan::IsSongScriptFile(path)) {
            NoteMan::CheckSongScriptLength(path);
        }
    } catch (const RuntimeError& e) {
        return SongLength::IsFormatError(e);
    }
    return false;
}

// The caption of a recent-file item shows the path as it is ("&" would mark a shortcut key).
QString MenuCaption(const QString& path) { return QString(path).replace(u'&', QStringLiteral("&&")); }

}  // namespace

// ---- Wiring ----

void Form1::ConnectFileHandlers() {
    connect(mnNew, &QAction::triggered, this, [this] { mnNew_Click(); });
    connect(mnOpen, &QAction::triggered, this, [this] { mnOpen_Click(); });
    connect(mnSave, &QAction::triggered, this, [this] { mnSave_Click(); });
    connect(mnSaveAt, &QAction::triggered, this, [this] { mnSaveAt_Click(); });
    connect(mnAppendLoad, &QAction::triggered, this, [this] { mnAppendLoad_Click(); });
    connect(mnImport, &QAction::triggered, this, [this] { mnImport_Click(); });
    connect(mnSaveExport, &QAction::triggered, this, [this] { mnSaveExport_Click(); });
    connect(mnProjSetting, &QAction::triggered, this, [this] { mnProjSetting_Click(); });
    connect(mnHistory[0], &QAction::triggered, this, [this] { mnHistory_Click(0); });
}

// ---- The save question ----

bool Form1::SaveQuestion() {
    if (!Song.Modified) return true;
    switch (MsgBox(kSaveQuestion, MsgBoxStyle::YesNoCancel, {})) {
        case MsgBoxAnswer::Yes:
            return SaveProject();
        case MsgBoxAnswer::No:
            return true;
        default:
            return false;
    }
}

// ---- Opening ----

bool Form1::OpenProject(const QString& given) {
    const QString path = ProjectPaths::WithoutEnclosingQuotes(given);
    // A file that is known not to become a song is refused while the open project is still there.
    if (CannotBecomeASong(*this, path)) {
        MsgBox(kBadFormat, MsgBoxStyle::OkOnly, {});
        return false;
    }
    const bool old = ProjectPaths::HasExtension(path, QStringLiteral(".wsq"));
    // An old project is read whole before the reset, so one that cannot be read leaves the song.
    WsqProject::WsqFile oldProject;
    if (old && !WsqProject::ReadWsqProject(*this, path, oldProject)) return false;
    ResetProject();
    const bool batchOrOld = old || ProjectPaths::HasExtension(path, QStringLiteral(".bat"));
    try {
        // A file of another kind (a MIDI file, a binary named ".vos") must not become the file the next
        // save overwrites with a song script.
        if (!batchOrOld && !NoteMan::IsSongScriptFile(path)) {
            RedrawAll();
            MsgBox(kBadFormat, MsgBoxStyle::OkOnly, {});
            return false;
        }
        Song.ProjectPath = path;
        const QString folder = ProjectPaths::FolderPart(path);
        Song.ProjectName = ProjectPaths::WithoutExtension(path).mid(folder.size());
        if (old) {
            WsqProject::OpenWsqProject(Song, oldProject);
        } else if (ProjectPaths::HasExtension(path, QStringLiteral(".bat"))) {
            BatchProject::OpenBatchProject(Song, *this, path);
        } else {
            OpenSongScript(path);
        }
        Song.CacheDir = ProjectPaths::CacheFolderFor(path);
        UpdateVoiceLabel();
        ShowTempo(Song.Tempo);
        Song.SetModified(false);
        DrawRollBackground();
        DrawNotes();
    } catch (...) {
        // A file that could not be read, or a song the roll cannot show, must not become the file the
        // next save overwrites, and the roll must not go on showing the song the reset has dropped.
        ResetProject();
        RedrawAll();
        throw;
    }
    return true;
}

void Form1::OpenSongScript(const QString& path) {
    AppSettings& s = GlobalSettings::App();
    qint32 start = 0;
    bool mode2 = false;
    float tempo = Song.Tempo;
    Song.NoteCount = NoteMan::ReadSongScript(path, Song.ProjectName, Song.VoiceDir, Song.OutFile,
                                             Song.CacheDir, Song.Tool1, Song.Tool2, Song.Flags, tempo, mode2,
                                             start, Song.Lengs, Song.Words, Song.Notes, Song.Datas);
    s.Mode2 = mode2;
    ClickGuard = true;
    chkAutoPitchMode2->setChecked(s.Mode2);
    ClickGuard = false;

    const ProjectPaths::PathContext c = ProjectPaths::CurrentContext();
    Song.VoiceDir = ProjectPaths::ExpandVoiceDir(Song.VoiceDir, c);
    Song.Tool1 = ProjectPaths::ExpandToolPath(Song.Tool1, c);
    Song.Tool2 = ProjectPaths::ExpandToolPath(Song.Tool2, c);
    Song.OutFile = ProjectPaths::ExpandInProjectFolder(Song.OutFile, path);

    txtTempo->setText(Conventions::FloatText(tempo));
    Song.Tempo = tempo;
    if (!Song.VoiceDir.isEmpty()) OtoSettings::LoadOtoIni(Song.VoiceDir);
}

void Form1::UpdateVoiceLabel() {
    QString label = Text(u"原音ありません");
    if (!Song.VoiceDir.isEmpty()) {
        QString name, image, sample, author, web, other;
        VoiceBanks::ReadCharacterTxt(Song.VoiceDir, name, image, sample, author, web, other);
        label = name.isEmpty() ? Fs::FileName(Song.VoiceDir) : name;
        OtoSettings::LoadOtoIni(Song.VoiceDir);
        OtoSettings::LoadPrefixMap(Song.VoiceDir);
    }
    lblVoice->setText(label);
}

// ---- Saving ----

bool Form1::SaveProject() {
    const QString& path = Song.ProjectPath;
    // An old project cannot be written in its own form, and a batch made from its name would only
    // live in the work folder: it gets a name of its own.
    if (path.isEmpty() || ProjectPaths::HasExtension(path, QStringLiteral(".wsq"))) return SaveProjectAs();
    bool saved = false;
    return TrapErrors([&] {
               if (ProjectPaths::HasExtension(path, QStringLiteral(".vos"))) {
                   SaveSongScript(path);
               } else {
                   QString batch = path;
                   if (!RenderRun::SaveProjectBatch(Song, *this, batch)) return;
                   Song.ProjectPath = batch;
               }
               Song.SetModified(false);
               saved = true;
           }) &&
           saved;
}

bool Form1::SaveProjectAs() {
    const QString base =
        Song.ProjectPath.isEmpty() ? Song.ProjectName : ProjectPaths::WithoutExtension(Song.ProjectPath);
    const std::optional<QString> chosen = Prompts::Current().FileDialog(SaveRequest(
        u"名前を付けて保存", Text(u"VOKOスクリプト形式(*.vos)|*.vos|すべてのファイル(*.*)|*.*"), base));
    if (!chosen) return false;
    // Save As writes a song script, and a project is saved in the form its name ends in: under any other
    // name the script would be read back by the wrong reader, or replaced by a render batch at the next
    // save, which keeps neither Mode2 curves nor vibratos.
    const QString path = ProjectPaths::WithExtension(*chosen, QStringLiteral(".vos"));
    // The dialog asked about the name it was given, not about this one.
    if (path != *chosen && !MayReplace(path)) return false;
    return TrapErrors([&] {
        SaveSongScript(path);
        Song.ProjectPath = path;
        UpdateTitle();
        GlobalSettings::AddHistory(Song.ProjectPath);
        RefreshHistoryMenu();
    });
}

bool Form1::MayReplace(const QString& path) {
    return !Fs::Exists(path) ||
           MsgBox(Fs::FileName(path) + Text(u" は既に存在します。\n上書きしますか？"),
                  MsgBoxStyle::YesNo | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2,
                  Text(u"名前を付けて保存")) == MsgBoxAnswer::Yes;
}

void Form1::SaveSongScript(const QString& path) {
    Song.CacheDir = ProjectPaths::CacheFolderFor(path);
    const ProjectPaths::PathContext c = ProjectPaths::CurrentContext();
    NoteMan::WriteSongScript(path, Song.ProjectName, ProjectPaths::StoreVoiceDir(Song.VoiceDir, c),
                             ProjectPaths::StoreInProjectFolder(Song.OutFile, path),
                             ProjectPaths::StoreInProjectFolder(Song.CacheDir, path),
                             ProjectPaths::StoreToolPath(Song.Tool1, c),
                             ProjectPaths::StoreToolPath(Song.Tool2, c), Song.Flags, Song.Tempo,
                             chkAutoPitchMode2->isChecked(), Song.Lengs, Song.Words, Song.Notes, Song.Datas);
    Song.SetModified(false);
}

// ---- Exports ----

void Form1::ExportSmf(const QString& path) { SmfExport::ExportSmf(Song, path); }

void Form1::ExportSmfTM(const QString& path) { SmfExport::ExportSmfTM(Song, path); }

void Form1::ExportSmfAQ(const QString& path) { SmfExport::ExportSmfAQ(Song, path); }

void Form1::ExportVsq(const QString& path) {
    VSQ::WriteVsqFile(Song.Tempo, Song.Lengs, Song.Words, Song.Notes, Song.Datas, path);
}

// ---- Recent files ----

void Form1::RefreshHistoryMenu() {
    const QStringList& history = GlobalSettings::App().History;
    const int n = int(history.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        if (i >= int(mnHistory.size())) {
            auto* item = new QAction(mnRecent);
            item->setObjectName(QStringLiteral("mnHistory"));
            mnRecent->addAction(item);
            connect(item, &QAction::triggered, this, [this, i] { mnHistory_Click(i); });
            mnHistory.push_back(item);
        }
        mnHistory[size_t(i)]->setVisible(true);
        mnHistory[size_t(i)]->setText(MenuCaption(history[i]));
        mnHistory[size_t(i)]->setData(history[i]);
    }
    for (size_t i = size_t(std::max(n, 0)) + 1; i < mnHistory.size(); ++i) mnHistory[i]->setVisible(false);
    mnHistory[0]->setVisible(n == 0);
}

void Form1::mnHistory_Click(int Index) {
    if (Index <= 0 || Index >= int(mnHistory.size())) return;
    TrapErrors([&] {
        if (!SaveQuestion()) return;
        const QString path = mnHistory[size_t(Index)]->data().toString();
        if (!path.isEmpty() && Fs::IsFile(path)) {
            if (OpenProject(path)) GlobalSettings::AddHistory(Song.ProjectPath);
        } else {
            GlobalSettings::RemoveHistory(path);
            MsgBox(kMissingRecentFile, MsgBoxStyle::Exclamation, {});
        }
        RefreshHistoryMenu();
    });
}

// ---- Menu commands ----

void Form1::mnNew_Click() {
    TrapErrors([this] {
        if (!SaveQuestion()) return;
        const AppSettings& s = GlobalSettings::App();
        const QString shownVoice = lblVoice->text();
        QString voiceDir = DefaultVoiceFolder();
        QString name = kNewProject;
        QString outFile = QStringLiteral("newfile.wav");
        QString voiceName;
        QString tool1 = s.Tool1Path;
        QString tool2 = s.Tool2Path;
        QString cacheDir = RenderCache::CacheFolderOf(Song.CacheDir);
        QString flags;
        bool ok = false;
        // The label shows the project's voice again unless a new project takes another.
        try {
            ok = Form3::ShowDialog(name, outFile, voiceDir, voiceName, tool1, tool2, cacheDir, flags, this);
        } catch (...) {
            lblVoice->setText(shownVoice);
            throw;
        }
        if (!ok) {
            lblVoice->setText(shownVoice);
            return;
        }
        ResetProject();
        lblVoice->setText(voiceName);
        Song.ProjectName = name;
        Song.OutFile = outFile;
        Song.VoiceDir = voiceDir;
        Song.Tool1 = tool1;
        Song.Tool2 = tool2;
        Song.Flags = flags;
        Song.CacheDir.clear();
        Song.ProjectPath.clear();
        if (!Song.VoiceDir.isEmpty()) {
            OtoSettings::LoadOtoIni(Song.VoiceDir);
            OtoSettings::LoadPrefixMap(Song.VoiceDir);
        }
        Song.Modified = false;
        UpdateTitle();
        RedrawAll();
    });
}

void Form1::mnOpen_Click() {
    TrapErrors([this] {
        if (!SaveQuestion()) return;
        const std::optional<QString> chosen = Prompts::Current().FileDialog(
            Request(FileDialogRequest::Kind::Open, u"ファイルを開く",
                    kProjectFilter + Text(u"すべてのファイル(*.*)|*.*"), 2, kOpenFlags));
        if (!chosen) return;
        const bool opened = OpenProject(*chosen);
        UpdateTitle();
        if (opened) GlobalSettings::AddHistory(Song.ProjectPath);
        RefreshHistoryMenu();
        LyricBoxGuard = kTrue;
    });
}

void Form1::mnSave_Click() {
    if (Song.Modified) SaveProject();
}

void Form1::mnSaveAt_Click() {
    if (SaveProjectAs()) LyricBoxGuard = kTrue;
}

void Form1::mnAppendLoad_Click() {
    TrapErrors([this] {
        const std::optional<QString> chosen = Prompts::Current().FileDialog(Request(
            FileDialogRequest::Kind::Open, u"追加で読み込む", kProjectFilter + Text(u"すべてのファイル|*.*"),
            2,
            FileDialogFlags::HideReadOnly | FileDialogFlags::PathMustExist | FileDialogFlags::FileMustExist));
        if (!chosen) return;
        ProjectImport::AppendFile(Song, *this, *chosen, TrackListOver(this));
        LyricBoxGuard = kTrue;
    });
}

void Form1::mnImport_Click() {
    TrapErrors([this] {
        if (!SaveQuestion()) return;
        const std::optional<QString> chosen = Prompts::Current().FileDialog(Request(
            FileDialogRequest::Kind::Open, u"インポート",
            Text(u"SMF形式ファイル(*.smf,*.mid)|*.smf;*.mid|VSQ形式ファイル(*.vsq)|*.vsq"), 0, kOpenFlags));
        if (!chosen) return;
        ProjectImport::ImportSequence(Song, *this, *chosen, TrackListOver(this), [this] { ResetProject(); });
        UpdateTitle();
    });
}

void Form1::mnSaveExport_Click() {
    TrapErrors([this] {
        const QString base =
            Song.ProjectPath.isEmpty() ? Song.ProjectName : ProjectPaths::WithoutExtension(Song.ProjectPath);
        const std::optional<QString> chosen = Prompts::Current().FileDialog(SaveRequest(
            u"形式を指定してエクスポート",
            Text(u"SMFファイル(*.mid)|*.mid|VSQ形式ファイル(*.vsq)|*.vsq|すべてのファイル(*.*)|*.*"), base));
        if (!chosen) return;
        const QString ext = ProjectPaths::Extension(*chosen);
        if (ext == u".vsq") {
            ExportVsq(*chosen);
        } else if (ext == u".stm") {
            ExportSmfTM(*chosen);
            MsgBox(Text(u"歌うTmidity形式のsmfファイルを生成します"), MsgBoxStyle::OkOnly, {});
        } else if (ext == u".aqu") {
            MsgBox(Text(u"AquesTone形式のsmfファイルを生成します"), MsgBoxStyle::OkOnly, {});
            ExportSmfAQ(*chosen);
        } else {
            ExportSmf(*chosen);
        }
    });
}

void Form1::mnProjSetting_Click() {
    TrapErrors([this] {
        const QString& path = Song.ProjectPath;
        QString outName = ProjectPaths::StoreInProjectFolder(Song.OutFile, path);
        QString voiceName;
        if (!Form3::ShowDialog(Song.ProjectName, outName, Song.VoiceDir, voiceName, Song.Tool1, Song.Tool2,
                               Song.CacheDir, Song.Flags, this)) {
            return;
        }
        lblVoice->setText(voiceName);
        Song.OutFile = ProjectPaths::ExpandInProjectFolder(outName, path);
        if (!Song.VoiceDir.isEmpty()) {
            OtoSettings::LoadOtoIni(Song.VoiceDir);
            OtoSettings::LoadPrefixMap(Song.VoiceDir);
        }
        Song.SetModified(true);
    });
}

// ---- Dropped files ----

void Form1::Form_OLEDragDrop(const QMimeData* Data) {
    const QString path = DroppedFile(Data);
    if (path.isEmpty()) return;
    bool goOn = false;
    SkipErrors([&] { goOn = SaveQuestion(); });
    if (!goOn) return;
    // A drop never ends the program, even in DebugMode, but a file that cannot be opened says so
    // and does not become a recent file.
    bool opened = false;
    try {
        opened = OpenProject(path);
    } catch (...) {
        ErrorTrap::ShowError(ErrorTrap::CurrentDescription(), kUnexpectedError);
    }
    SkipErrors([this] { UpdateTitle(); });
    if (opened) SkipErrors([this] { GlobalSettings::AddHistory(Song.ProjectPath); });
    SkipErrors([this] { RefreshHistoryMenu(); });
}

void Form1::Picture2_OLEDragDrop(const QMimeData* Data) { Form_OLEDragDrop(Data); }

// Drops on the piano roll, which does not take them itself, come up to the window.
void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    Form_OLEDragDrop(event->mimeData());
}
