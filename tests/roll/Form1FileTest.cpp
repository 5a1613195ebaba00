// The File menu of the main window built offscreen, answered by scripted prompts: opening each project
// form, saving, the save question, file dialogs, exports, recent files, dropped files and the voice label.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <optional>

#include "../interchange/SmfTestTools.h"
#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "AppPaths.h"
#include "Form1.h"
#include "Form3.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "OtoSettings.h"
#include "PictureBox.h"
#include "ScriptedPrompts.h"
#include "SmfExport.h"
#include "SongScript.h"
#include "TextFile.h"
#include "frmSelectTrack.h"
#include "modFileMap.h"

namespace {

// Builds a QString from a UTF-16 literal, so lyrics, titles and message texts are taken exactly as
// written, whatever encoding the source file is compiled with.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// The texts the tests compare message boxes against: the question shown before an unsaved project
// is replaced, the title of the error box, and the message for a file that is refused.
const QString kSaveQuestion = U(u"プロジェクトは変更されています。変更を保存しますか？");
const QString kUnexpectedError = U(u"予期せぬエラー");
const QString kBadFormat = U(u"ファイル形式が正しくありません。");

// A file that cannot be opened reads as an empty array, so a missing file never matches the
// nonempty bytes it is compared with; the tests use this to prove a file was left byte for byte as
// it was.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Inserting at NoteCount puts the new note after the last one: length 480, note 60. It gives an
// empty or loaded song something new to save.
void AddNote(Form1& f) {
    qint32 at = f.Song.NoteCount;
    f.Song.InsertTone(at, 480, U(u"ら"), 60, false);
}

// The project fields a project file keeps, in one list to compare.
QStringList ProjectFields(const SongModel& song) {
    // Tempo and the notes are not in the list; the tests that need them compare Tempo and
    // Snapshot() on their own.
    return {song.ProjectName, song.VoiceDir, song.OutFile, song.Tool1, song.Tool2, song.Flags};
}

// Prompts that also note whether a file exists at the moment each message box is shown.
class WatchingPrompts : public ScriptedPrompts {
public:
    // With an empty path, every entry recorded is false.
    QString watched;
    std::vector<bool> existedAtMessage;
    int MsgBox(const QString& prompt, int style, const QString& title) override {
        // The record is taken before the scripted answer is returned, so it shows whether the file
        // was already written when the box appeared, not after the code went on. One entry is
        // added per message box, in order.
        existedAtMessage.push_back(!watched.isEmpty() && QFile::exists(watched));
        return ScriptedPrompts::MsgBox(prompt, style, title);
    }
};

// Each test gets a fresh temporary folder and sandbox, so files, settings and recent lists written
// by one test cannot reach the next.
class Form1FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before any file is written to a folder that does not
        // exist.
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path(), true);
        // The sandbox's program folder is the base the tests expect "%VOICE%" voice folders and
        // short tool names to resolve against.
        program = sandbox->program;
    }
    void TearDown() override {
        // The form is released before the sandbox, the reverse of the order in which they were set
        // up.
        form.reset();
        sandbox.reset();
    }

    Form1& Load() {
        // The previous form is destroyed before the new one is made, so only one window exists at
        // a time. Clear() then drops any prompts the startup made, so a test sees only the calls
        // its own steps cause. The returned reference holds until the next Load() or TearDown.
        form.reset();
        form = std::make_unique<Form1>();
        form->Form_Load();
        prompts.Clear();
        return *form;
    }
    // A song of three notes as a song script.
    QString WriteSong(const QString& path, const QString& name = U(u"歌"), const QString& voice = {},
                      bool mode2 = false) {
        // The parent folders are made first, so callers can name paths such as "songs/a.vos" in
        // folders that do not exist yet.
        QDir().mkpath(QFileInfo(path).path());
        // Three notes of lengths 480, 960 and 480 with notes 60, 62 and 60, the last a rest "R",
        // at tempo 140, with output "out.wav", tools "splicer" and "resampler" and flags "B50";
        // many tests check these exact values after an open.
        NoteMan::WriteSongScript(path, name, voice, "out.wav", "", "splicer", "resampler", "B50", 140.0f,
                                 mode2, {480, 960, 480}, {U(u"あ"), U(u"い"), "R"}, {60, 62, 60},
                                 {"10:5\t\t\t\t\t", "", ""});
        // The path is returned so a call can be passed straight to OpenProject or AnswerFile.
        return path;
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The file dialog calls, in order.
    std::vector<FileDialogRequest> FileDialogs() const {
        // Message boxes are skipped, so a test can count dialogs even when a question or error box
        // came in between.
        std::vector<FileDialogRequest> out;
        for (const auto& c : prompts.Calls()) {
            if (c.kind == ScriptedPrompts::Kind::FileDialog) out.push_back(c.file);
        }
        return out;
    }
    // Saves must not leave a render batch behind in the song's temporary folder; this checks for
    // one there.
    bool WorkFolderHasBatch() const { return QFile::exists(form->Song.TempFolder + "/temp.bat"); }

    QTemporaryDir dir;
    QString program;
    std::optional<EditorSandbox> sandbox;
    WatchingPrompts prompts;
    // Declared after prompts, so it is built after the object it takes and destroyed before it.
    ScopedPrompts scope{prompts};
    // Declared last, so among the members it is destroyed first, before the prompts its handlers
    // call.
    std::unique_ptr<Form1> form;
};

// ---- Opening ----

TEST_F(Form1FileTest, EachProjectFormOpensByItsExtensionInAnyLetterCase) {
    // Each case opens a file of one of the project forms; the same "take" script is also written
    // under an upper-case extension and as ".txt", which must still be read as a song script.
    const QString script = WriteSong(Path("songs/take.vos"));
    const QString upper = WriteSong(Path("songs/TAKE2.VOS"));
    const QString other = WriteSong(Path("songs/take.txt"));
    const QString wsq = Path("songs/old.WSQ");
    // The old-format file's project name and tempo come from its "@rem" and "@set" lines: the case
    // expects "Old" and 150, not the 130 given here.
    SmfExport::WriteSmfFile(130.0f, {"@rem project=Old", "@set tempo=150"}, {480, 960}, {"a", "i"}, {60, 62},
                            {"", ""}, wsq, QString());
    const QString batch = Path("songs/render.bat");
    // A render batch of one call line, so it opens as one note at the tempo of its "@set tempo"
    // line, 125.
    TestFiles::Write(batch,
                     "@rem project=Batch\r\n@set tempo=125\r\n@set params=100 100 \r\n"
                     "call %helper% \"%oto%\\a.wav\" C4 120@125.00+.0 0 0 0 0 0 0\r\n");
    const struct {
        QString path;
        QString name;
        int notes;
        float tempo;
    } cases[] = {
        {script, U(u"歌"), 3, 140.0f}, {upper, U(u"歌"), 3, 140.0f},
        {other, U(u"歌"), 3, 140.0f},  {'"' + script + '"', U(u"歌"), 3, 140.0f},
        {wsq, "Old", 2, 150.0f},       {batch, "Batch", 1, 125.0f},
    };
    Form1& f = Load();
    for (const auto& c : cases) {
        f.OpenProject(c.path);
        // For the quoted case the expected project path is the script without its quotes.
        const QString path = c.path.startsWith('"') ? script : c.path;
        EXPECT_EQ(f.Song.ProjectPath, path);
        EXPECT_EQ(f.Song.ProjectName, c.name) << path.toStdString();
        EXPECT_EQ(f.Song.NoteCount, c.notes) << path.toStdString();
        EXPECT_EQ(f.Song.Tempo, c.tempo) << path.toStdString();
        EXPECT_FALSE(f.Song.Modified);
        // The title is the project name, then the file name alone in parentheses, then the program
        // name.
        EXPECT_EQ(f.windowTitle(), c.name + " (" + QFileInfo(path).fileName() + U(u") - ＶＯＫＯ"));
    }
    // No case may show a message box or a dialog.
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(Form1FileTest, TheCacheFolderComesFromTheFileNameOnOpenAndOnSave) {
    Form1& f = Load();
    const struct {
        QString project;
        QString cache;
    } opened[] = {
        {"songs/my^song.vos", "songs/mysong.cache"},
        {"v1.2/take", "v1.2/take.cache"},
        {"v1.2/take.Vos", "v1.2/take.cache"},
    };
    for (const auto& c : opened) {
        f.OpenProject(WriteSong(Path(c.project)));
        EXPECT_EQ(f.Song.CacheDir, Path(c.cache)) << c.project.toStdString();
    }
    QDir().mkpath(Path("my.folder"));
    f.SaveSongScript(Path("my.folder/named"));
    EXPECT_EQ(f.Song.CacheDir, Path("my.folder/named.cache"));
    // The script stores the cache folder by its name alone, relative to the script.
    EXPECT_TRUE(TextFile::ReadAnsiLines(Path("my.folder/named")).contains("CacheDir=named.cache"));
}

TEST_F(Form1FileTest, ASongScriptRoundTripsItsSongFieldsAndStoredPathForms) {
    // Mode2 is set false first, so finding it true after the open proves the open took it from the
    // file.
    GlobalSettings::App().Mode2 = false;
    QDir().mkpath(program + "/voice/alto");
    // The voice folder is stored as "%VOICE%alto", which the open must resolve below the program
    // folder; the tools are stored by name alone and the output relative to the song's folder.
    const QString song = WriteSong(Path("songs/a.vos"), U(u"歌"), "%VOICE%alto", true);
    Form1& f = Load();
    f.OpenProject(song);
    EXPECT_EQ(f.Song.VoiceDir, program + "/voice/alto");
    EXPECT_EQ(f.Song.Tool1, program + "/splicer");
    EXPECT_EQ(f.Song.Tool2, program + "/resampler");
    EXPECT_EQ(f.Song.OutFile, Path("songs/out.wav"));
    EXPECT_EQ(f.Song.Flags, "B50");
    EXPECT_TRUE(f.chkAutoPitchMode2->isChecked());
    EXPECT_TRUE(GlobalSettings::App().Mode2);
    EXPECT_EQ(f.lblVoice->text(), "alto");

    // Saving elsewhere writes the same short forms; the output stays where it was.
    f.Song.SetModified(true);
    const QString copy = Path("copy/b.vos");
    QDir().mkpath(Path("copy"));
    // Saving into another folder keeps the output's full path, so the output still points at
    // "songs/out.wav" and is not moved beside the copy.
    f.SaveSongScript(copy);
    EXPECT_FALSE(f.Song.Modified);
    const QStringList lines = TextFile::ReadAnsiLines(copy);
    // The voice folder and tools go back to their short forms, and the cache name follows the new
    // file name "b".
    for (const QString& line : {QString("VoiceDir=%VOICE%alto"), QString("Tool1=splicer"),
                                QString("Tool2=resampler"), "OutFile=" + Path("songs/out.wav"),
                                QString("CacheDir=b.cache"), QString("Mode2=True"), QString("Flags=B50")}) {
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    }
    const SongState notes = f.Song.Snapshot();
    const float tempo = f.Song.Tempo;
    const QStringList before = ProjectFields(f.Song);
    // Reopening the copy must give the same notes, tempo and project fields as before the save.
    f.OpenProject(copy);
    EXPECT_EQ(f.Song.Snapshot(), notes);
    EXPECT_EQ(f.Song.Tempo, tempo);
    EXPECT_EQ(ProjectFields(f.Song), before);
}

TEST_F(Form1FileTest, AFileThatCannotBeOpenedLeavesANewProjectAndIsReported) {
    Form1& f = Load();
    const QString good = WriteSong(Path("a.vos"));
    const QString broken = Path("b.vos");
    // A "Tempo" line without a value, so reading this script fails.
    TestFiles::Write(broken, "[#SETTING]\r\nTempo\r\n");
    f.ResetProject();
    // The roll drawn for an empty project, to compare with the roll after each failed open.
    f.RedrawAll();
    const QImage emptyRoll = f.Picture2->Image();
    // A missing script, a script that cannot be read, and a missing render batch.
    for (const QString& path : {Path("gone.vos"), broken, Path("batch.bat")}) {
        // A good song is opened before each try, so the failure has a loaded song to replace.
        f.OpenProject(good);
        prompts.Clear();
        prompts.AnswerFile(path);
        f.mnOpen_Click();
        // Exactly two calls: the open dialog, then the error box.
        ASSERT_EQ(prompts.Calls().size(), 2u) << path.toStdString();
        EXPECT_EQ(prompts.Calls()[1].title, kUnexpectedError);
        EXPECT_TRUE(f.Song.ProjectPath.isEmpty()) << "a later save must not overwrite " << path.toStdString();
        EXPECT_EQ(f.Song.NoteCount, 0);
        EXPECT_TRUE(f.Picture2->Image() == emptyRoll) << "the roll still shows the dropped song";
        EXPECT_EQ(f.windowTitle(), U(u"新規プロジェクト - ＶＯＫＯ"));
        // A failed open leaves the guard at 0, where a successful menu open sets it to -1.
        EXPECT_EQ(f.LyricBoxGuard, 0);
    }
    // The recent list keeps only its empty first entry: neither the failed files nor the good one
    // opened directly by OpenProject are added.
    EXPECT_EQ(GlobalSettings::App().History, QStringList{QString()});
}

// A file of another kind opened as a song script (a MIDI file, a binary file named ".vos") is refused
// by every way in, and a save can never write a song script over it.
TEST_F(Form1FileTest, AFileOfAnotherKindIsNotOpenedAsASongScript) {
    const QString mid = Path("some.mid");
    SmfExport::WriteSmfFile(120, {}, {480}, {U(u"あ")}, {36}, {QString()}, mid, {});
    QByteArray noise;
    // A fixed byte pattern, the same on every run, so the file can be compared after each route.
    for (int i = 0; i < 4096; ++i) noise += char((i * 7919 + 13) % 251);
    const QString bin = Path("x.vos");
    TestFiles::Write(bin, noise);
    // The three ways a file can be opened: the Open menu, a dropped file and a recent-file entry.
    const std::function<void(Form1&, const QString&)> routes[] = {
        [this](Form1& f, const QString& path) {
            prompts.AnswerFile(path);
            f.mnOpen_Click();
        },
        [](Form1& f, const QString& path) {
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(path)});
            f.Form_OLEDragDrop(&files);
        },
        [](Form1& f, const QString& path) {
            // The recent route puts the file into the list itself, so after this route the list
            // legitimately holds it.
            GlobalSettings::App().History = {QString(), path};
            f.RefreshHistoryMenu();
            f.mnHistory[1]->trigger();
        },
    };
    // Only the message boxes, so the open dialog's own entry in the calls is left out.
    const auto messages = [this] {
        QStringList out;
        for (const auto& c : prompts.Calls()) {
            if (c.kind == ScriptedPrompts::Kind::MsgBox) out << c.prompt;
        }
        return out;
    };
    for (const QString& path : {mid, bin}) {
        const QByteArray bytes = ReadBytes(path);
        for (const auto& open : routes) {
            // Every route starts from a fresh window with an empty recent list and a song opened
            // from "a.vos".
            Form1& f = Load();
            GlobalSettings::App().History = {QString()};
            f.OpenProject(WriteSong(Path("a.vos")));
            prompts.Clear();
            open(f, path);
            // The list is longer than its first entry only in the recent route; the expected list
            // is chosen from that, and in either case the refused file must not be added to it.
            const bool recent = GlobalSettings::App().History.size() > 1;
            // Exactly one message box, the format refusal, whatever the route.
            EXPECT_EQ(messages(), QStringList{kBadFormat}) << path.toStdString();
            EXPECT_TRUE(f.Song.ProjectPath.isEmpty()) << path.toStdString();
            EXPECT_EQ(f.Song.NoteCount, 0);
            EXPECT_EQ(f.windowTitle(), U(u"新規プロジェクト - ＶＯＫＯ"));
            const QStringList history = recent ? QStringList{QString(), path} : QStringList{QString()};
            EXPECT_EQ(GlobalSettings::App().History, history) << "it does not become a recent file";
            // A save and a Save As elsewhere leave the file alone.
            AddNote(f);
            prompts.AnswerFile(Path("elsewhere.vos"));
            EXPECT_TRUE(f.SaveProject());
            EXPECT_EQ(ReadBytes(path), bytes) << path.toStdString();
        }
    }

    // From the command line too.
    form.reset();
    prompts.Clear();
    // A path given to the constructor is opened by Form_Load, which must refuse it with the format
    // message just once.
    form = std::make_unique<Form1>(bin);
    form->Form_Load();
    EXPECT_EQ(prompts.Texts().filter(kBadFormat).size(), 1);
    EXPECT_EQ(form->windowTitle(), U(u"新規プロジェクト - ＶＯＫＯ"));
    form.reset();
    // Destroying the window must not write anything over the refused file either.
    EXPECT_EQ(ReadBytes(bin), noise);

    // An empty file and a song script with lines the reader does not know still open.
    TestFiles::Write(Path("empty.vos"), "");
    // An unknown "Colour" key is skipped and the one note is still read.
    TestFiles::Write(Path("odd.vos"), "[#SETTING]\r\nColour=blue\r\n[#0000]\r\nLength=480\r\nLyric=a\r\n"
                                      "[#TRACKEND]\r\n");
    Form1& f = Load();
    for (const char* name : {"empty.vos", "odd.vos"}) {
        prompts.Clear();
        EXPECT_TRUE(f.OpenProject(Path(name))) << name;
        EXPECT_TRUE(prompts.Calls().empty()) << name;
        EXPECT_EQ(f.Song.ProjectPath, Path(name));
    }
    // The last file opened is "odd.vos", which holds the only note.
    EXPECT_EQ(f.Song.NoteCount, 1);
}

// An empty voice folder is kept as none, not read back as the program folder.
TEST_F(Form1FileTest, AnEmptyVoiceFolderStaysEmpty) {
    Form1& f = Load();
    AddNote(f);
    // The voice folder is cleared after the note is added, so the saved file has an empty voice
    // folder.
    f.Song.VoiceDir.clear();
    f.Song.SetModified(true);
    prompts.AnswerFile(Path("novoice.vos"));
    ASSERT_TRUE(f.SaveProjectAs());
    // An empty voice folder is written as "VoiceDir=" with nothing after it.
    EXPECT_TRUE(TextFile::ReadAnsiLines(Path("novoice.vos")).contains("VoiceDir="));
    Form1& g = Load();
    g.OpenProject(Path("novoice.vos"));
    // Reading back must not turn the empty value into the program folder.
    EXPECT_EQ(g.Song.VoiceDir, QString());
    EXPECT_EQ(g.lblVoice->text(), U(u"原音ありません"));
}

TEST_F(Form1FileTest, OpenAddsARecentFileAndSkipsTheNextEnter) {
    Form1& f = Load();
    const QString song = WriteSong(Path("a.vos"));
    prompts.AnswerFile(song);
    f.mnOpen_Click();
    EXPECT_EQ(f.Song.ProjectPath, song);
    // A successful menu open sets the guard to -1, which skips the next Enter.
    EXPECT_EQ(f.LyricBoxGuard, -1);
    // The list's first entry stays empty, and the opened file comes right after it.
    EXPECT_EQ(GlobalSettings::App().History, (QStringList{QString(), song}));
    EXPECT_EQ(f.mnHistory[1]->text(), song);
    // The first menu item stands for an empty list and is hidden once there is a recent file.
    EXPECT_FALSE(f.mnHistory[0]->isVisible());
}

// ---- Saving ----

TEST_F(Form1FileTest, SaveWritesEachProjectInItsOwnFormOrAsksForAName) {
    const struct {
        QString path;
        std::optional<QString> chosen;  // the Save As answer, when the dialog comes
        bool dialog;
        bool saved;
        QString finalPath;
        QString firstLine;  // of the file written at finalPath
    } cases[] = {
        {"a.vos", {}, false, true, "a.vos", "[#SETTING]"},
        {"b.VOS", {}, false, true, "b.VOS", "[#SETTING]"},
        {"c.wsq", "c2.vos", true, true, "c2.vos", "[#SETTING]"},
        {"d.Wsq", std::nullopt, true, false, "d.Wsq", ""},
        {"", "e.vos", true, true, "e.vos", "[#SETTING]"},
        {"f.txt", {}, false, true, "f.txt.bat", "@rem project=F"},
        {"g.BAT", {}, false, true, "g.BAT", "@rem project=F"},
        {"missing/h.bat", {}, false, false, "missing/h.bat", ""},
    };
    for (const auto& c : cases) {
        Form1& f = Load();
        AddNote(f);
        // The name "F" gives the render batch its first line "@rem project=F".
        f.Song.ProjectName = "F";
        // An empty path stands for a project that was never saved.
        f.Song.ProjectPath = c.path.isEmpty() ? QString() : Path(c.path);
        f.Song.SetModified(true);
        // A dialog answer is queued only when one is expected; nullopt cancels it.
        if (c.dialog) prompts.AnswerFile(c.chosen ? std::optional(Path(*c.chosen)) : std::nullopt);
        const std::string where = c.path.toStdString();
        EXPECT_EQ(f.SaveProject(), c.saved) << where;
        EXPECT_EQ(FileDialogs().size(), c.dialog ? 1u : 0u) << where;
        // A new project that was not saved keeps its empty path; every other case ends at the
        // expected final path, which for a cancelled ".wsq" is the old one.
        EXPECT_EQ(f.Song.ProjectPath, c.path.isEmpty() && !c.saved ? QString() : Path(c.finalPath)) << where;
        EXPECT_EQ(f.Song.Modified, !c.saved) << where;
        // No case may leave a render batch in the work folder.
        EXPECT_FALSE(WorkFolderHasBatch()) << where;
        if (c.saved) {
            EXPECT_EQ(TextFile::ReadAnsiLines(Path(c.finalPath)).value(0), c.firstLine) << where;
            EXPECT_TRUE(f.windowTitle().contains(QFileInfo(c.finalPath).fileName())) << where;
        } else if (!c.dialog) {
            ASSERT_EQ(prompts.Calls().size(), 1u) << where;
            EXPECT_EQ(prompts.Calls()[0].title, kUnexpectedError) << where;
        }
    }
}

// A render batch keeps what the batch lines carry: the notes and the project's fields.
// Folders and tools whose names CP932 cannot hold are saved as they are (the file becomes UTF-8) and
// come back on open; the same song saved as a render batch cannot hold them: the save says which value
// and writes nothing.
TEST_F(Form1FileTest, PathsCp932CannotHoldSurviveSaveAndOpen) {
    // A voice folder and a tool folder whose names CP932 cannot encode, and an emoji lyric.
    const QString voice = Path(U(u"voice é"));
    const QString tool = Path(U(u"tools 한/resampler"));
    QDir().mkpath(voice);
    Form1& f = Load();
    f.OpenProject(WriteSong(Path("songs/a.vos")));
    f.Song.VoiceDir = voice;
    f.Song.Tool2 = tool;
    f.Song.Words[0] = U(u"😀");
    f.SaveSongScript(Path("songs/a.vos"));
    // The file begins with the UTF-8 byte order mark.
    EXPECT_TRUE(ReadBytes(Path("songs/a.vos")).startsWith("\xEF\xBB\xBF"));
    const QStringList before = ProjectFields(f.Song);
    const SongState notes = f.Song.Snapshot();
    f.OpenProject(Path("songs/a.vos"));
    EXPECT_EQ(ProjectFields(f.Song), before);
    EXPECT_EQ(f.Song.Snapshot(), notes);
    // The open must bring back the same fields and notes with no message.
    EXPECT_TRUE(prompts.Calls().empty());

    // A path without an extension is saved as a render batch, which cannot hold these names.
    f.Song.ProjectPath = Path("songs/take");
    f.Song.SetModified(true);
    EXPECT_FALSE(f.SaveProject());
    EXPECT_FALSE(QFile::exists(Path("songs/take.bat")));
    // Neither the batch nor a helper batch beside it may be written.
    EXPECT_FALSE(QFile::exists(Path("songs/take_helper.bat")));
    EXPECT_TRUE(f.Song.Modified);
    EXPECT_EQ(f.Song.Snapshot(), notes);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_TRUE(prompts.Calls()[0].prompt.startsWith(U(u"プロジェクトを保存できません: ")));
    // The message names the voice folder, the value the batch could not hold.
    EXPECT_TRUE(prompts.Calls()[0].prompt.contains(U(u"原音フォルダ「") + voice + U(u"」")));
}

TEST_F(Form1FileTest, ARenderBatchProjectIsSavedAndOpensAgain) {
    const QString bank = Path("bank");
    QDir().mkpath(bank);
    // Three samples, with only "a.wav" and "i.wav" listed in oto.ini.
    for (const char* name : {"a.wav", "i.wav", "R.wav"})
        TestFiles::Write(bank + '/' + name, TestFiles::ToneWav(4410));
    TextFile::WriteAnsiLines(bank + "/oto.ini", {U(u"a.wav=あ,0,100,0,40,10"), U(u"i.wav=い,0,100,0,40,10")});
    Form1& f = Load();
    const QString song = WriteSong(Path("songs/take.vos"), U(u"歌"), bank);
    f.OpenProject(song);
    // With the extension removed, the save writes a render batch named "take.bat".
    f.Song.ProjectPath = Path("songs/take");
    f.Song.SetModified(true);
    ASSERT_TRUE(f.SaveProject());
    EXPECT_EQ(f.Song.ProjectPath, Path("songs/take.bat"));
    EXPECT_EQ(f.Song.CacheDir, Path("songs/take.cache"));
    EXPECT_EQ(f.windowTitle(), U(u"歌 (take.bat) - ＶＯＫＯ"));

    const SongState notes = f.Song.Snapshot();
    const QStringList before = ProjectFields(f.Song);
    f.OpenProject(f.Song.ProjectPath);
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_EQ(f.Song.Words, notes.Words);
    // The rest is read back as note 36, not as the 60 it was written with.
    EXPECT_EQ(f.Song.Notes, (QList<qint32>{60, 62, 36})) << "a rest comes back on C4";
    EXPECT_EQ(f.Song.Lengs, notes.Lengs);
    EXPECT_EQ(f.Song.Tempo, 140.0f);
    EXPECT_EQ(ProjectFields(f.Song), before);

    // Saved again in place, unchanged.
    const QByteArray written = ReadBytes(Path("songs/take.bat"));
    f.Song.SetModified(true);
    ASSERT_TRUE(f.SaveProject());
    EXPECT_EQ(ReadBytes(Path("songs/take.bat")), written);
}

TEST_F(Form1FileTest, SaveAsAsksWithTheProjectsBaseAndKeepsSongScriptsReadable) {
    Form1& f = Load();
    // A folder name with a dot, to check that the dialog's default name keeps "my.songs/take"
    // whole.
    f.Song.ProjectPath = Path("my.songs/take");
    f.Song.SetModified(true);
    // The name is given with the preselected filter, and ".wsq" is not a form Save As writes.
    prompts.AnswerFile(Path("x.wsq"));
    ASSERT_TRUE(f.SaveProjectAs());
    const FileDialogRequest r = FileDialogs().at(0);
    EXPECT_EQ(r.kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(r.FileName, Path("my.songs/take")) << "the folder's \".\" is not the extension";
    // Written as a song script under a name that opens as one again.
    EXPECT_EQ(f.Song.ProjectPath, Path("x.wsq.vos"));
    EXPECT_FALSE(QFile::exists(Path("x.wsq")));
    EXPECT_EQ(GlobalSettings::App().History.value(1), Path("x.wsq.vos"));
    // Without a project name the title falls back to the new-project name, here with the saved
    // file's name.
    EXPECT_EQ(f.windowTitle(), U(u"新規プロジェクト (x.wsq.vos) - ＶＯＫＯ"));

    prompts.Clear();
    f.Song.ProjectPath.clear();
    // Filter 2 is all files.
    prompts.AnswerFile(Path("plain"), 2);
    f.mnSaveAt_Click();
    // With no project path, the dialog's default name is the project name alone.
    EXPECT_EQ(FileDialogs().at(0).FileName, U(u"新規プロジェクト"));
    EXPECT_EQ(f.Song.ProjectPath, Path("plain.vos")) << "with all files chosen the name is a song script's";
    // A menu Save As sets the guard to -1, as a menu open does.
    EXPECT_EQ(f.LyricBoxGuard, -1);
}

// Save As writes a song script under a name that ends in ".vos", whatever dots the typed name holds and
// whichever type is chosen, so the next Save (Ctrl+S) writes the same song script again: the project
// never turns into a render batch, which keeps neither Mode2 curves nor vibratos.
TEST_F(Form1FileTest, SaveAsNamesASongScriptThatTheNextSaveWritesAgain) {
    const struct {
        const char16_t* typed;
        int filter;  // 0: the one the dialog preselects
        const char16_t* saved;
    } cases[] = {
        {u"テスト曲", 0, u"テスト曲.vos"},
        {u"テスト曲", 1, u"テスト曲.vos"},
        {u"曲", 2, u"曲.vos"},
        {u"ver1.5", 0, u"ver1.5.vos"},
        {u"song.v2", 1, u"song.v2.vos"},
        {u"notes.txt", 2, u"notes.txt.vos"},
        {u"テスト曲.txt", 1, u"テスト曲.txt.vos"},
        {u"a.vos", 2, u"a.vos"},
        {u"b.VOS", 1, u"b.VOS"},
        {u"x.bat", 1, u"x.bat.vos"},
        {u"my.dir/曲", 1, u"my.dir/曲.vos"},
    };
    QDir().mkpath(Path("my.dir"));
    for (const auto& c : cases) {
        const QString saved = Path(U(c.saved));
        // Failures in the loop are reported with the expected path.
        SCOPED_TRACE(saved.toStdString());
        Form1& f = Load();
        AddNote(f);
        f.Song.SetModified(true);
        prompts.Clear();
        prompts.AnswerFile(Path(U(c.typed)), c.filter);
        EXPECT_TRUE(f.SaveProjectAs());
        // The file dialog is the only call; the final name is free, so no overwrite question
        // comes.
        EXPECT_EQ(prompts.Calls().size(), 1u) << "no question for a name that is free";
        EXPECT_EQ(f.Song.ProjectPath, saved);
        // With a wrong path the rest of the case would only repeat the failure.
        if (f.Song.ProjectPath != saved) continue;
        EXPECT_EQ(TextFile::ReadAnsiLines(saved).value(0), "[#SETTING]");
        const QByteArray first = ReadBytes(saved);
        // The next Save writes the same song script and nothing beside it.
        const QStringList before = QDir(QFileInfo(saved).path()).entryList(QDir::Files);
        f.Song.Words[0] = U(u"か");
        f.Song.SetModified(true);
        f.mnSave_Click();
        EXPECT_FALSE(f.Song.Modified);
        EXPECT_EQ(f.Song.ProjectPath, saved);
        // The changed lyric must be written, so the bytes change.
        EXPECT_NE(ReadBytes(saved), first);
        EXPECT_EQ(TextFile::ReadAnsiLines(saved).value(0), "[#SETTING]");
        EXPECT_EQ(QDir(QFileInfo(saved).path()).entryList(QDir::Files), before);
    }
}

// "x.bat" is saved as "x.bat.vos" ("ver1.5" as "ver1.5.vos"); the dialog asked about the name it was
// given, so the final name is asked for.
TEST_F(Form1FileTest, SaveAsAsksBeforeReplacingTheSongScriptItNamesItself) {
    for (const char* typed : {"x.bat", "ver1.5"}) {
        SCOPED_TRACE(typed);
        // A file already stands under the final name, the typed name with ".vos" added.
        const QString existing = WriteSong(Path(typed) + ".vos", "Old");
        const QByteArray bytes = ReadBytes(existing);
        Form1& f = Load();
        AddNote(f);
        f.Song.SetModified(true);
        // The dialog is given the typed name, so only Save As itself can ask about the ".vos"
        // file; the question is answered No.
        prompts.AnswerFile(Path(typed), 2).Answer(MsgBoxAnswer::No);
        EXPECT_FALSE(f.SaveProjectAs());
        ASSERT_EQ(prompts.Calls().size(), 2u);
        // The question names the file that would be replaced, not the typed name.
        EXPECT_TRUE(prompts.Calls()[1].prompt.contains(QString(typed) + ".vos"));
        EXPECT_EQ(prompts.Calls()[1].style & MsgBoxStyle::ButtonMask, MsgBoxStyle::YesNo);
        // After No the file is untouched, the project stays without a path and stays modified.
        EXPECT_EQ(ReadBytes(existing), bytes);
        EXPECT_TRUE(f.Song.ProjectPath.isEmpty());
        EXPECT_TRUE(f.Song.Modified);

        prompts.Clear();
        // Answered Yes, the same Save As replaces the file.
        prompts.AnswerFile(Path(typed)).Answer(MsgBoxAnswer::Yes);
        EXPECT_TRUE(f.SaveProjectAs());
        EXPECT_EQ(f.Song.ProjectPath, existing);
        EXPECT_NE(ReadBytes(existing), bytes);
    }
    // The window left by the last loop pass.
    Form1& f = *form;

    // No question when the final name is free.
    prompts.Clear();
    prompts.AnswerFile(Path("y.wsq"));
    EXPECT_TRUE(f.SaveProjectAs());
    // "y.wsq" becomes "y.wsq.vos", which does not exist, so the dialog is the only call.
    EXPECT_EQ(prompts.Calls().size(), 1u);
}

// ---- The save question ----

TEST_F(Form1FileTest, TheSaveQuestionBeforeACommandReplacesTheProject) {
    const QString next = WriteSong(Path("next.vos"), "Next");
    // The dialogs the commands went on to, each cancelled.
    QStringList shown;
    // Each modal dialog's class name is recorded; the hook presses nothing.
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) { shown.append(dialog.metaObject()->className()); });
    const struct {
        const char* name;
        std::function<void(Form1&)> run;
        // Whether the command went on past the question.
        std::function<bool(Form1&, const ScriptedPrompts&)> wentOn;
    } commands[] = {
        {"new", [](Form1& f) { f.mnNew_Click(); },
         [&shown](Form1&, const ScriptedPrompts&) { return shown == QStringList{"Form3"}; }},
        {"open", [](Form1& f) { f.mnOpen_Click(); },
         [](Form1&, const ScriptedPrompts& p) { return p.Texts().last() == U(u"ファイルを開く"); }},
        {"import", [](Form1& f) { f.mnImport_Click(); },
         [](Form1&, const ScriptedPrompts& p) { return p.Texts().last() == U(u"インポート"); }},
        {"recent", [](Form1& f) { f.mnHistory_Click(1); },
         [next](Form1& f, const ScriptedPrompts&) { return f.Song.ProjectPath == next; }},
        {"drop",
         [next](Form1& f) {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(next)});
             f.Form_OLEDragDrop(&data);
         },
         [next](Form1& f, const ScriptedPrompts&) { return f.Song.ProjectPath == next; }},
    };
    const struct {
        int answer;
        bool hasPath;  // without one, Yes asks for a name, which is cancelled
        bool wentOn;
        bool saved;
    } answers[] = {
        {MsgBoxAnswer::Yes, true, true, true},
        {MsgBoxAnswer::Yes, false, false, false},
        {MsgBoxAnswer::Cancel, true, false, false},
        {MsgBoxAnswer::No, true, true, false},
    };
    // Each run gets its own file name, so a file written by an earlier run cannot pass the
    // existence check of a later one.
    int run = 0;
    for (const auto& cmd : commands) {
        for (const auto& a : answers) {
            Form1& f = Load();
            shown.clear();
            // The second recent entry is the other song, which the recent command opens.
            GlobalSettings::App().History = QStringList{QString(), next};
            const QString own = Path(QString("own%1.vos").arg(++run));
            AddNote(f);
            if (a.hasPath) f.Song.ProjectPath = own;
            f.Song.SetModified(true);
            f.RefreshHistoryMenu();
            prompts.Answer(a.answer);
            // Only Yes without a path reaches the Save As dialog, which is then cancelled.
            if (!a.hasPath) prompts.AnswerFile(std::nullopt);
            cmd.run(f);
            const std::string where = std::string(cmd.name) + " answer " + std::to_string(a.answer);
            // The first call must always be the save question with Yes, No and Cancel.
            ASSERT_FALSE(prompts.Calls().empty()) << where;
            EXPECT_EQ(prompts.Calls()[0].prompt, kSaveQuestion) << where;
            EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::YesNoCancel) << where;
            EXPECT_EQ(cmd.wentOn(f, prompts), a.wentOn) << where;
            EXPECT_EQ(QFile::exists(own), a.saved) << where;
            // A command that stopped must leave the project still modified.
            if (!a.wentOn) {
                EXPECT_TRUE(f.Song.Modified) << where;
            }
        }
    }
}

TEST_F(Form1FileTest, AnUnmodifiedProjectIsReplacedWithoutTheQuestion) {
    Form1& f = Load();
    const QString song = WriteSong(Path("a.vos"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(song), QUrl::fromLocalFile(Path("second.vos"))});
    // A fresh window has not been changed, so the drop replaces it with no question; only the
    // first of the two dropped files is opened.
    f.Picture2_OLEDragDrop(&data);
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_EQ(f.Song.ProjectPath, song) << "the first file of the drop";
    EXPECT_EQ(GlobalSettings::App().History, (QStringList{QString(), song}));
}

// ---- File dialogs ----

TEST_F(Form1FileTest, CancellingAnyFileDialogChangesAndShowsNothing) {
    const QString project = Path("songs/p.vos");
    // The project forms in the order the Open and Append dialogs list them, with an "all files"
    // filter joined on after them.
    const QString projects =
        U(u"プロジェクトバッチファイル(*.bat)|*.bat|VOKOスクリプト形式(*.vos)|*.vos|"
          u"旧VOKO形式ファイル(*.wsq)|*.wsq|");
    const struct {
        std::function<void(Form1&)> run;
        FileDialogRequest::Kind kind;
        QString title;
        QString filter;
        int filterIndex;
        int flags;
        QString fileName;
    } cases[] = {
        {[](Form1& f) { f.mnOpen->trigger(); }, FileDialogRequest::Kind::Open, U(u"ファイルを開く"),
         projects + U(u"すべてのファイル(*.*)|*.*"), 2, 2054, ""},
        {[](Form1& f) { f.mnAppendLoad->trigger(); }, FileDialogRequest::Kind::Open, U(u"追加で読み込む"),
         projects + U(u"すべてのファイル|*.*"), 2, 6148, ""},
        {[](Form1& f) { f.mnImport->trigger(); }, FileDialogRequest::Kind::Open, U(u"インポート"),
         U(u"SMF形式ファイル(*.smf,*.mid)|*.smf;*.mid|VSQ形式ファイル(*.vsq)|*.vsq"), 0, 2054, ""},
        {[](Form1& f) { f.mnSaveAt->trigger(); }, FileDialogRequest::Kind::Save, U(u"名前を付けて保存"),
         U(u"VOKOスクリプト形式(*.vos)|*.vos|すべてのファイル(*.*)|*.*"), 1, 2050, Path("songs/p")},
        {[](Form1& f) { f.mnSaveExport->trigger(); }, FileDialogRequest::Kind::Save,
         U(u"形式を指定してエクスポート"),
         U(u"SMFファイル(*.mid)|*.mid|VSQ形式ファイル(*.vsq)|*.vsq|すべてのファイル(*.*)|*.*"), 1, 2050,
         Path("songs/p")},
    };
    // Through the menu items, as a click reaches the handlers.
    for (const auto& c : cases) {
        Form1& f = Load();
        GlobalSettings::App().DebugMode = true;  // cancelling is no error: nothing may end the program
        // A saved, unmodified project, so any change a cancelled command made would show.
        f.OpenProject(WriteSong(project));
        f.Song.SetModified(false);
        const QString title = f.windowTitle();
        const QStringList before = QDir(Path("songs")).entryList(QDir::Files);
        prompts.Clear();
        prompts.AnswerFile(std::nullopt);
        // Cancelled dialogs must leave the path, notes, modified flag, guard, title, the files in
        // the folder and the recent list as they were.
        c.run(f);
        ASSERT_EQ(prompts.Calls().size(), 1u) << c.title.toStdString();
        const FileDialogRequest& r = prompts.Calls()[0].file;
        EXPECT_EQ(r.kind, c.kind) << c.title.toStdString();
        EXPECT_EQ(r.DialogTitle, c.title);
        EXPECT_EQ(r.Filter, c.filter);
        EXPECT_EQ(r.FilterIndex, c.filterIndex) << c.title.toStdString();
        EXPECT_EQ(r.Flags, c.flags) << c.title.toStdString();
        // The save dialogs offer the project path without its extension, and the open dialogs
        // offer no name.
        EXPECT_EQ(r.FileName, c.fileName) << c.title.toStdString();
        EXPECT_EQ(f.Song.ProjectPath, project);
        EXPECT_EQ(f.Song.NoteCount, 3);
        EXPECT_FALSE(f.Song.Modified);
        EXPECT_EQ(f.LyricBoxGuard, 0) << c.title.toStdString();
        EXPECT_EQ(f.windowTitle(), title);
        EXPECT_EQ(QDir(Path("songs")).entryList(QDir::Files), before);
        EXPECT_EQ(GlobalSettings::App().History, QStringList{QString()});
    }
}

// ---- Export ----

TEST_F(Form1FileTest, ExportIsChosenByTheNamesEndingAndLeavesTheProjectAsItIs) {
    const struct {
        QString name;
        bool written;
        QStringList messages;
        std::vector<bool> existedAtMessage;
    } cases[] = {
        {"s.mid", true, {}, {}},
        {"s.smf", true, {}, {}},
        {"s.STM", true, {U(u"歌うTmidity形式のsmfファイルを生成します")}, {true}},
        {"s.Aqu", true, {U(u"AquesTone形式のsmfファイルを生成します")}, {false}},
        {"s.vsq", true, {}, {}},
    };
    for (const auto& c : cases) {
        Form1& f = Load();
        f.OpenProject(WriteSong(Path("p.vos")));
        f.Song.SetModified(true);
        const QString out = Path("out/" + c.name);
        QDir().mkpath(Path("out"));
        // The export target is watched, to record whether it existed when each message box
        // appeared.
        prompts.watched = out;
        prompts.existedAtMessage.clear();
        prompts.AnswerFile(out);
        f.mnSaveExport_Click();
        EXPECT_EQ(QFile::exists(out), c.written) << c.name.toStdString();
        // Every export, ".vsq" too, begins with the SMF header "MThd".
        EXPECT_EQ(ReadBytes(out).startsWith("MThd"), c.written) << c.name.toStdString();
        // The first text is the export dialog's, so only the messages after it are compared.
        EXPECT_EQ(prompts.Texts().mid(1), c.messages) << c.name.toStdString();
        EXPECT_EQ(prompts.existedAtMessage, c.existedAtMessage) << c.name.toStdString();
        EXPECT_EQ(f.Song.ProjectPath, Path("p.vos"));
        // Exporting is not a save: the project keeps its path and stays modified.
        EXPECT_TRUE(f.Song.Modified);
    }

    // The VSQ file imports back: a rest for the measure ahead, the notes, the closing rest.
    Form1& f = Load();
    prompts.AnswerFile(Path("out/s.vsq"));
    f.mnImport_Click();
    EXPECT_TRUE(prompts.Texts().mid(1).isEmpty());
    // Four notes: a rest of 7680 before the song, the three written notes, and a closing rest, the
    // rests on note 36.
    EXPECT_EQ(f.Song.NoteCount, 4);
    EXPECT_EQ(f.Song.Words, (QStringList{"R", U(u"あ"), U(u"い"), "R"}));
    EXPECT_EQ(f.Song.Notes.mid(0, 4), (QList<qint32>{36, 60, 62, 36}));
    EXPECT_EQ(f.Song.Lengs.mid(0, 4), (QList<qint32>{7680, 480, 960, 480}));
    EXPECT_EQ(f.txtTempo->text(), "140.00");
    // An imported song takes its name from the file's base name.
    EXPECT_EQ(f.Song.ProjectName, "s");
}

TEST_F(Form1FileTest, ExportAddsTheChosenFiltersExtensionToANameTypedWithoutOne) {
    const struct {
        int filter;
        const char* written;
        const char* magic;
    } cases[] = {{0, "e1.mid", "MThd"}, {2, "e2.vsq", "MThd"}, {3, "e3", "MThd"}};
    for (const auto& c : cases) {
        Form1& f = Load();
        AddNote(f);
        prompts.Clear();
        // The typed name is the written name up to its first dot, so each case types a name
        // without an extension.
        const QString typed = Path(QString::fromLatin1(c.written).section(u'.', 0, 0));
        prompts.AnswerFile(typed, c.filter);
        f.mnSaveExport_Click();
        EXPECT_TRUE(ReadBytes(Path(c.written)).startsWith(c.magic)) << c.written;
    }
}

// ---- Recent files ----

TEST_F(Form1FileTest, TheRecentFilesMenuFollowsTheList) {
    Form1& f = Load();
    // The first entry is always empty and stands for "no recent files"; the files follow it.
    const QStringList three = {QString(), "/a/1.vos", "/b/R&B.vos", "/c/3.vos"};
    GlobalSettings::App().History = three;
    f.RefreshHistoryMenu();
    EXPECT_FALSE(f.mnHistory[0]->isVisible());
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(f.mnHistory[size_t(i)]->isVisible());
        // Each item carries its full path as data, apart from its shown text.
        EXPECT_EQ(f.mnHistory[size_t(i)]->data().toString(), three[i]);
    }
    // "&" is doubled in the text, so it shows as "&" and not as a shortcut marker.
    EXPECT_EQ(f.mnHistory[2]->text(), "/b/R&&B.vos") << "shown with its \"&\", not as a shortcut key";

    GlobalSettings::App().History = {QString(), "/z.vos"};
    f.RefreshHistoryMenu();
    EXPECT_TRUE(f.mnHistory[1]->isVisible());
    // A shorter list hides the items past its end.
    EXPECT_FALSE(f.mnHistory[2]->isVisible());
    EXPECT_FALSE(f.mnHistory[3]->isVisible());

    GlobalSettings::App().History = {QString()};
    f.RefreshHistoryMenu();
    EXPECT_TRUE(f.mnHistory[0]->isVisible());
    EXPECT_FALSE(f.mnHistory[1]->isVisible());
    // The empty-list item does nothing when triggered.
    f.mnHistory[0]->trigger();
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(Form1FileTest, AMissingRecentFileIsRemovedWithAWarningAndAnExistingOneOpens) {
    const QString song = WriteSong(Path("a.vos"));
    const QString gone = Path("gone.vos");
    Form1& f = Load();
    GlobalSettings::App().History = {QString(), gone, song};
    f.RefreshHistoryMenu();
    // The first file no longer exists.
    f.mnHistory[1]->trigger();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].prompt, U(u"ファイルは移動されたか削除されています"));
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::Exclamation);
    // The missing file is dropped from the list, the menu is rebuilt so the remaining song moves
    // up to item 1, and nothing is opened.
    EXPECT_EQ(GlobalSettings::App().History, (QStringList{QString(), song}));
    EXPECT_EQ(f.mnHistory[1]->data().toString(), song);
    EXPECT_FALSE(f.mnHistory[2]->isVisible());
    EXPECT_EQ(f.Song.ProjectPath, QString());

    GlobalSettings::App().History = {QString(), gone, song};
    f.RefreshHistoryMenu();
    // An existing file opens and moves to the front, just after the empty first entry; the missing
    // one, not triggered this time, is kept behind it.
    f.mnHistory[2]->trigger();
    EXPECT_EQ(f.Song.ProjectPath, song);
    EXPECT_EQ(GlobalSettings::App().History, (QStringList{QString(), song, gone}));
    EXPECT_EQ(f.mnHistory[1]->data().toString(), song);
}

// ---- Dropped files ----

TEST_F(Form1FileTest, DropsOpenTheFirstFileAndNeverEndTheProgram) {
    Form1& f = Load();
    // Debug mode is on, so a drop that ended the program would show up as a failure instead of
    // being hidden.
    GlobalSettings::App().DebugMode = true;
    const QString song = WriteSong(Path("a.vos"));

    QMimeData text;
    // Plain text holding a path is not a file list and opens nothing.
    text.setText(song);
    f.Form_OLEDragDrop(&text);
    EXPECT_TRUE(f.Song.ProjectPath.isEmpty()) << "only a file list counts";

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(song)});
    // As the window system delivers it: the window takes the drag, then the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &drop);
    EXPECT_EQ(f.Song.ProjectPath, song);
    EXPECT_EQ(f.windowTitle(), U(u"歌 (a.vos) - ＶＯＫＯ"));
    EXPECT_EQ(GlobalSettings::App().History, (QStringList{QString(), song}));

    QMimeData broken;
    broken.setUrls({QUrl::fromLocalFile(Path("gone.vos"))});
    // Dropping a missing file shows the error box and leaves the project without a path, and the
    // failed file is not added to the recent list.
    f.Picture2_OLEDragDrop(&broken);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, kUnexpectedError);
    EXPECT_TRUE(f.Song.ProjectPath.isEmpty());
    EXPECT_EQ(GlobalSettings::App().History, (QStringList{QString(), song}));
}

// ---- The project settings dialog ----

TEST_F(Form1FileTest, ProjectSettingsCancelledLeaveTheProjectAlone) {
    const QString song = WriteSong(Path("a.vos"));
    // New and project settings both open the settings dialog.
    const std::function<void(Form1&)> commands[] = {[](Form1& f) { f.mnNew_Click(); },
                                                    [](Form1& f) { f.mnProjSetting_Click(); }};
    for (const auto& run : commands) {
        Form1& f = Load();
        f.OpenProject(song);
        const QString label = f.lblVoice->text();
        int opened = 0;
        // The hook checks the dialog and counts it, but presses no button, so the project must
        // stay as it was.
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            EXPECT_STREQ(dialog.metaObject()->className(), "Form3");
            ++opened;
        });
        run(f);
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(prompts.Calls().empty());
        EXPECT_EQ(f.Song.ProjectPath, song);
        EXPECT_EQ(f.Song.NoteCount, 3);
        EXPECT_FALSE(f.Song.Modified);
        EXPECT_EQ(f.lblVoice->text(), label);
        EXPECT_EQ(f.LyricBoxGuard, 0);
    }
}

TEST_F(Form1FileTest, NewTakesTheDialogsNameAndVoiceFolder) {
    const QString song = WriteSong(Path("a.vos"));
    Form1& f = Load();
    f.OpenProject(song);
    const QString bank = Path("bank/uta");
    QDir().mkpath(bank);
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        // The hook fills in the dialog and presses OK, which New must follow.
        auto* form = qobject_cast<Form3*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->txtProjectName->setText("Fresh");
        // The empty second argument is passed as it stands.
        form->SelectVoiceFolder(bank, QString());
        form->cmdOK->click();
    });
    f.mnNew_Click();
    // The song was opened and not changed, so New asks no question.
    EXPECT_TRUE(prompts.Calls().empty()) << prompts.Texts().join("|").toStdString();
    EXPECT_EQ(f.Song.ProjectName, "Fresh");
    EXPECT_EQ(f.Song.VoiceDir, bank);
    EXPECT_EQ(f.Song.NoteCount, 0);
    // The folder has no profile, so the label shows its last folder name.
    EXPECT_EQ(f.lblVoice->text(), "uta");
}

// ---- Append and import ----

TEST_F(Form1FileTest, AppendAndImportReadThroughTheTrackList) {
    Form1& f = Load();
    f.OpenProject(WriteSong(Path("a.vos")));
    prompts.AnswerFile(WriteSong(Path("b.vos")));
    f.mnAppendLoad_Click();
    // Three notes after the three already there.
    EXPECT_EQ(f.Song.NoteCount, 6);
    EXPECT_EQ(f.Song.SelStart, 3);
    // The selection spans the appended notes, indices 3 to 5, and the song counts as changed.
    EXPECT_EQ(f.Song.SelEnd, 5);
    EXPECT_TRUE(f.Song.Modified);
    EXPECT_EQ(f.LyricBoxGuard, -1);

    const QString mid = Path("My Song.mid");
    SmfExport::WriteSmfFile(150.0f, {}, {480, 960}, {"a", "i"}, {60, 62}, {"", ""}, mid, QString());
    QStringList shown;
    // The hook records the track list and chooses the second row.
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        auto* list = qobject_cast<frmSelectTrack*>(&dialog);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->List1->count(); ++i) shown << list->List1->item(i)->text();
        list->List1->setCurrentRow(1);
        list->OKButton->click();
    });
    prompts.Clear();
    // The append left the song modified, so the import asks the save question first; it is
    // answered No.
    prompts.Answer(MsgBoxAnswer::No);
    prompts.AnswerFile(mid);
    f.mnImport_Click();
    EXPECT_EQ(shown, (QStringList{"1: Control", "2: Voice A"}));
    EXPECT_EQ(f.Song.NoteCount, 2);
    EXPECT_EQ(f.Song.ProjectName, "My Song");
    EXPECT_EQ(f.txtTempo->text(), "150.00");
    // An imported song has no file yet, so the title shows no file name, and "(*)" marks it as
    // changed.
    EXPECT_EQ(f.windowTitle(), U(u"My Song - ＶＯＫＯ (*)"));
}

// The track list opens with its first row chosen: Return alone imports it, also from a file of one track.
TEST_F(Form1FileTest, ReturnInTheTrackListImportsTheFirstTrackAtOnce) {
    using SmfTestTools::Hex;
    const QByteArray notes =
        Hex("00 FF 51 03 07 A1 20 00 90 3C 64 83 60 80 3C 00 00 90 3E 64 83 60 80 3E 00");
    const QString one = Path("one.mid");
    // A file with a single track.
    TestFiles::Write(one, SmfTestTools::SmfFile(0, 480, {notes + Hex("00 FF 2F 00")}));
    Form1& f = Load();
    int shown = 0;
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        auto* list = qobject_cast<frmSelectTrack*>(&dialog);
        ASSERT_NE(list, nullptr);
        ++shown;
        // The key event is given a keyboard device of its own.
        const QInputDevice keyboard(QStringLiteral("keys"), 1, QInputDevice::DeviceType::Keyboard);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, 0, 0, {}, false, 1, &keyboard);
        QApplication::sendEvent(list->List1, &press);
        // Return alone must confirm and close the list.
        EXPECT_FALSE(list->isVisible()) << "Return did not confirm the track";
    });
    prompts.AnswerFile(one);
    f.mnImport_Click();
    EXPECT_EQ(shown, 1);
    // Both notes are imported with the lyric shown.
    EXPECT_EQ(f.Song.Words, (QStringList{U(u"あ"), U(u"あ")}));
    EXPECT_EQ(f.windowTitle(), U(u"one - ＶＯＫＯ (*)"));
}

// A VSQ file whose events stand far apart cannot become a song: the song, its title and the roll stay.
// After a failed open the roll shows the empty song it leaves, and then each song opened.
TEST_F(Form1FileTest, AFailedImportOrOpenLeavesTheRollDrawingTheSongThatIsThere) {
    const QString a = WriteSong(Path("a.vos"));
    const QString b = Path("b.vos");
    // A second song of different notes, lengths and tempo, so its roll differs from the first
    // one's.
    NoteMan::WriteSongScript(b, U(u"別"), {}, "", "", "", "", "", 90.0f, false, {1920, 480},
                             {U(u"か"), U(u"き")}, {48, 50}, {"", ""});
    // The event positions stand far apart, so the VSQ cannot become a song.
    QString text =
        "[EventList]\n0=ID#0000\n1920=ID#0001\n500000000=ID#0002\n1000000000=ID#0003\n"
        "1000000480=EOS\n[ID#0000]\nType=Singer\n";
    // Three note events, ID#0001 to ID#0003, one for each position after the first.
    for (int k = 1; k <= 3; ++k)
        text += QStringLiteral("[ID#000%1]\nType=Anote\nLength=480\nNote#=60\n").arg(k);
    const QString vsq = Path("apart.vsq");
    TestFiles::Write(vsq, SmfTestTools::VsqFile({"0 500000"}, text));

    // Each song as a window that only opened it draws it.
    const auto drawn = [&](const QString& path) {
        Form1& f = Load();
        if (!path.isEmpty()) f.OpenProject(path);
        f.RedrawAll();
        return f.Picture2->Image();
    };
    const QImage rollA = drawn(a), rollB = drawn(b), empty = drawn({});

    Form1& f = Load();
    f.OpenProject(a);
    const SongState song = f.Song.Snapshot();
    const QString title = f.windowTitle();
    prompts.AnswerFile(vsq);
    // The failed import must leave the song, its title and its roll exactly as they were.
    f.mnImport_Click();
    EXPECT_EQ(prompts.Calls().back().prompt, U(u"ファイル形式が正しくありません。"));
    EXPECT_EQ(f.Song.Snapshot(), song);
    EXPECT_EQ(f.windowTitle(), title);
    EXPECT_TRUE(f.Picture2->Image() == rollA) << "the roll does not show the song that stayed";

    // A file that cannot be read leaves the empty song its open began with, and the next song opened
    // is drawn whole.
    prompts.AnswerFile(Path("gone.vos"));
    f.mnOpen_Click();
    EXPECT_EQ(prompts.Calls().back().title, kUnexpectedError);
    EXPECT_EQ(f.Song.NoteCount, 0);
    EXPECT_TRUE(f.Song.ProjectPath.isEmpty());
    EXPECT_TRUE(f.Picture2->Image() == empty) << "the roll does not show the empty song a failed open leaves";
    // The roll after a failed open must then redraw the next song fully.
    f.OpenProject(b);
    EXPECT_TRUE(f.Picture2->Image() == rollB) << "the roll does not show the opened song";
}

// A song script or render batch longer than the roll can show (32,735 beats) is refused with the format
// message before anything changes, opened or appended: the song, its title and the roll stay, and the
// song saved after it opens again.
TEST_F(Form1FileTest, ASongLongerThanTheRollIsRefusedAndTheSongStays) {
    // Writes a script of count notes of one large length each, at tempo 120.
    const auto script = [&](const QString& name, int count) {
        NoteMan::WriteSongScript(Path(name), "long", {}, "", "", "", "", "", 120.0f, false,
                                 QList<qint32>(count, 13823996), QStringList(count, U(u"あ")),
                                 QList<qint32>(count, 48), QStringList(count));
        return Path(name);
    };
    const QString longer = script("long.vos", 5), part = script("part.vos", 3);
    QString rests = "@set tempo=120\r\n";
    // A render batch of five long rest lines.
    for (int k = 0; k < 5; ++k)
        rests += "\"%tool%\" \"%output%\" \"%oto%\\R.wav\" 0 3455999@120.00+.0 0 0\r\n";
    const QString batch = Path("long.bat");
    TestFiles::Write(batch, rests.toUtf8());

    Form1& f = Load();
    f.OpenProject(WriteSong(Path("a.vos")));
    // Both a script and a batch that are too long are refused, with nothing changed, not even the
    // roll.
    for (const QString& path : {longer, batch}) {
        SCOPED_TRACE(path.toStdString());
        const SongState song = f.Song.Snapshot();
        const QString title = f.windowTitle();
        const QImage roll = f.Picture2->Image();
        prompts.AnswerFile(path);
        f.mnOpen_Click();
        EXPECT_EQ(prompts.Calls().back().prompt, kBadFormat);
        EXPECT_EQ(f.Song.Snapshot(), song);
        EXPECT_EQ(f.windowTitle(), title);
        EXPECT_TRUE(f.Picture2->Image() == roll) << "the roll does not show the song that stayed";
    }

    // A script of 21,600 beats is appended once; a second time it takes the song past the roll: the
    // whole length counts.
    prompts.AnswerFile(part);
    // One append of the shorter script is accepted: three notes after three.
    f.mnAppendLoad_Click();
    ASSERT_EQ(f.Song.NoteCount, 6);
    const SongState song = f.Song.Snapshot();
    const QString title = f.windowTitle();
    EXPECT_TRUE(title.endsWith(U(u" (*)")));
    const QImage roll = f.Picture2->Image();
    // Appending the same script again, or either long file, takes the whole song past the limit
    // and is refused.
    for (const QString& path : {part, longer, batch}) {
        SCOPED_TRACE(path.toStdString());
        prompts.AnswerFile(path);
        f.mnAppendLoad_Click();
        EXPECT_EQ(prompts.Calls().back().prompt, kBadFormat);
        EXPECT_EQ(f.Song.Snapshot(), song);
        // The song's history stays at one entry, so the refused appends add nothing to it.
        EXPECT_EQ(f.Song.History.Count(), 1);
        EXPECT_EQ(f.windowTitle(), title);
        EXPECT_TRUE(f.Picture2->Image() == roll) << "the roll does not show the song that stayed";
    }

    // The song saved after the refusals must open again the same.
    prompts.AnswerFile(Path("saved.vos"));
    ASSERT_TRUE(f.SaveProjectAs());
    prompts.AnswerFile(Path("saved.vos"));
    f.mnOpen_Click();
    EXPECT_EQ(f.Song.Snapshot(), song);
    EXPECT_EQ(f.windowTitle(), U(u"歌 (saved.vos) - ＶＯＫＯ"));
}

// A note's tempo beyond what a song script reads back (4 to 600) is not read (the note keeps the tempo
// before it), and the song's own tempo is kept whatever it is: saved and opened again, the song is
// sung at the same times.
TEST_F(Form1FileTest, ASongScriptWithATempoOf1000IsSungAtTheSameTimesOnceSavedAndOpened) {
    const QString path = Path("fast.vos");
    QString text = "[#SETTING]\r\nTempo=1000.00\r\n";
    // The first note's "Tempo=1000" and the fifth note's "Tempo=1000.00" are outside what is read,
    // so each keeps the tempo before it; the third note's 150 is read. The fourth note is a rest.
    const char* tempos[] = {"", "Tempo=1000", "Tempo=150.00", "", "Tempo=1000.00", ""};
    for (int k = 0; k < 6; ++k) {
        // The note sections are numbered with four digits, "[#0000]" to "[#0005]".
        text += QStringLiteral("[#%1]\r\nLength=480\r\nLyric=%2\r\nNoteNum=60\r\n")
                    .arg(k, 4, 10, QChar('0'))
                    .arg(k == 3 ? "R" : "a");
        if (*tempos[k]) text += QString(tempos[k]) + "\r\n";
    }
    TestFiles::Write(path, (text + "[#TRACKEND]\r\n").toUtf8());
    const auto starts = [](const SongModel& s) {
        return SmfTestTools::NoteStarts(s.Lengs, s.Words, s.Datas, s.NoteCount, s.Tempo);
    };

    Form1& f = Load();
    ASSERT_TRUE(f.OpenProject(path));
    ASSERT_EQ(f.Song.NoteCount, 6);
    // The song's own tempo of 1000 is kept, even though it is outside the range notes are read in.
    EXPECT_EQ(f.Song.Tempo, 1000.0f);
    // The times of the sung notes, with the rest left out. The first two last 60/1000 = 0.06 s
    // each, so the third starts at 0.12. It and the rest last 60/150 = 0.4 s each at 150, which
    // puts the fifth note at 0.92 and the sixth at 1.32.
    const QList<double> opened = starts(f.Song);
    // A beat lasts 0.06 s at 1000 and 0.4 s at 150, from the third note on.
    SmfTestTools::ExpectSameTimes(opened, {0, 0.06, 0.12, 0.92, 1.32});
    prompts.AnswerFile(Path("again.vos"));
    ASSERT_TRUE(f.SaveProjectAs());
    ASSERT_TRUE(f.OpenProject(Path("again.vos")));
    // Saved and opened again, the times must be the same.
    SmfTestTools::ExpectSameTimes(starts(f.Song), opened);
}

// ---- Voice label ----

// A voice folder holding a NUL names no folder: the system would take its part before the NUL for the
// whole. Opening the song reads nothing there, neither a file as the bank's oto.ini or profile (a large one
// whole) nor a folder's samples.
TEST_F(Form1FileTest, AVoiceFolderHoldingANulReadsNoFile) {
    const QString bank = Path("banks/alto");
    QDir().mkpath(bank);
    // A bank with oto.ini, a profile and a sample, each of which a read through the cut-off path
    // would find.
    TestFiles::Write(bank + "/oto.ini", "a.wav=oto,0,0,0,0,0\r\n");
    TestFiles::Write(bank + "/character.txt", "name=Alto\r\n");
    TestFiles::Write(bank + "/b.wav", TestFiles::ToneWav(10));
    const QString song = WriteSong(Path("nul.vos"), U(u"歌"), "VOICE");
    const QByteArray script = ReadBytes(song);
    Form1& f = Load();
    for (const QString& named : {bank + "/oto.ini", bank + "/character.txt", bank}) {
        SCOPED_TRACE(named.toStdString());
        // The path to a bank file or folder, then a NUL, then "\x"; the bytes are put straight
        // into the script in place of the placeholder voice value.
        const QByteArray voice = named.toUtf8() + '\0' + "\\x";
        TestFiles::Write(song, QByteArray(script).replace("VoiceDir=VOICE", "VoiceDir=" + voice));
        ASSERT_TRUE(f.OpenProject(song));
        // The voice folder is kept whole, NUL included.
        EXPECT_EQ(f.Song.VoiceDir, QString::fromUtf8(voice));
        // No oto entries are read from the file or folder before the NUL.
        EXPECT_EQ(OtoSettings::OtoEntries(), QStringList());
        EXPECT_EQ(f.lblVoice->text(), "x");  // a missing folder's name
    }
}

TEST_F(Form1FileTest, TheVoiceLabelShowsTheProfileNameOrTheFolderName) {
    const QString named = Path("banks/named");
    const QString plain = Path("banks/plain");
    QDir().mkpath(named);
    QDir().mkpath(plain);
    // Only this bank has a profile, whose "name=" line gives the label.
    TestFiles::Write(named + "/character.txt", "name=Alto\r\n");
    const struct {
        QString folder;
        QString label;
    } cases[] = {
        {named, "Alto"},
        {plain, "plain"},
        {"", U(u"原音ありません")},
    };
    Form1& f = Load();
    for (const auto& c : cases) {
        f.Song.VoiceDir = c.folder;
        // The label is refreshed straight from VoiceDir, with no song opened.
        f.UpdateVoiceLabel();
        EXPECT_EQ(f.lblVoice->text(), c.label) << c.folder.toStdString();
    }
}

}  // namespace
