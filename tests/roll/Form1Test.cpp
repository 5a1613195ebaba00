// The main window built offscreen: start-up steps, the recovery question, title, layout and shut-down.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QValidator>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "AppPaths.h"
#include "ErrorTrap.h"
#include "Form1.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "PictureBox.h"
#include "Process.h"
#include "RuntimeError.h"
#include "ScriptedPrompts.h"
#include "ScrollBar.h"
#include "SongScript.h"
#include "StatusBar.h"
#include "Twips.h"
#include "modFileMap.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

const QString kRecoveryQuestion = U(u"以前に異常終了したプロジェクトが見つかりました。回復しますか？");
const QString kSaveQuestion = U(u"プロジェクトは変更されています。変更を保存しますか？");

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path());
        program = sandbox->program;
        temp = sandbox->temp;
        Form1::UnloadCancelled = false;
    }
    void TearDown() override { sandbox.reset(); }

    std::unique_ptr<Form1> Load(const QString& commandLine = {}) {
        auto form = std::make_unique<Form1>(commandLine);
        form->Form_Load();
        return form;
    }
    // The work folder the first instance takes.
    QString WorkFolder() const { return temp + "/voko1"; }
    // A song of three notes written as a song script.
    void WriteSong(const QString& path, const QString& name) {
        QDir().mkpath(QFileInfo(path).path());
        NoteMan::WriteSongScript(path, name, QString(), "out.wav", QString(), "splicer", "resampler",
                                 QString(), 140.0f, false, {480, 960, 480}, {U(u"あ"), U(u"い"), "R"},
                                 {60, 62, 60}, {QString(), QString(), QString()});
    }
    void Put(const QString& path, const QByteArray& bytes = "x") {
        QDir().mkpath(QFileInfo(path).path());
        TestFiles::Write(path, bytes);
    }

    QTemporaryDir dir;
    QString program;
    QString temp;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
};

// The song script's project name and note count.
std::pair<QString, qint32> SongIn(const QString& path) {
    QString name, voice, out, cache, t1, t2, flags;
    float tempo = 0;
    bool mode2 = false;
    qint32 start = 0;
    QList<qint32> lengs, notes;
    QStringList words, datas;
    const qint32 count = NoteMan::ReadSongScript(path, name, voice, out, cache, t1, t2, flags, tempo, mode2,
                                                 start, lengs, words, notes, datas);
    return {name, count};
}

TEST_F(Form1Test, FirstStartSetsTheStartValuesAndTurnsTheCacheOn) {
    auto form = Load();
    const AppSettings& s = GlobalSettings::App();
    EXPECT_TRUE(s.CacheEnable);
    EXPECT_TRUE(s.CacheDeleteOnUnload);
    EXPECT_EQ(form->Song.TempFolder, WorkFolder());
    EXPECT_TRUE(QFileInfo(WorkFolder()).isDir());
    EXPECT_EQ(form->windowTitle(), U(u"新規プロジェクト - ＶＯＫＯ"));
    EXPECT_EQ(form->txtTempo->text(), "120.00");
    // Blue on light yellow, at most five characters typed; the tempo shown by code is never cut.
    EXPECT_EQ(form->txtTempo->font().pointSizeF(), 9.75);
    EXPECT_TRUE(form->txtTempo->styleSheet().contains("#0000ff"));
    EXPECT_TRUE(form->txtTempo->styleSheet().contains("#ffffc0"));
    QString typed = "123456";
    int at = 0;
    EXPECT_EQ(form->txtTempo->validator()->validate(typed, at), QValidator::Invalid);
    // The keys go to the roll from the start, not to the first box (Ctrl+A, F5).
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->focusWidget(), form->Picture2);
    form->hide();
    EXPECT_EQ(form->Song.Tempo, 120.0f);
    EXPECT_EQ(form->StatusBar1->PanelText(1), "0.500000 sec");
    EXPECT_EQ(form->StatusBar1->PanelText(4), "M");
    EXPECT_EQ(form->Combo1->currentIndex(), 2);
    EXPECT_EQ(form->Song.DefaultLength, 1920);
    EXPECT_EQ(form->cmbQuntize->currentData().toInt(), 240);
    EXPECT_EQ(form->CurrentNote, -1);
    EXPECT_EQ(form->Zoom, 2.0f);
    EXPECT_EQ(form->RowHeight, 210);
    EXPECT_EQ(form->RulerHeight, 375.0f);
    EXPECT_EQ(form->BeatsPerMeasure, 4);
    EXPECT_TRUE(form->mnMeasure4->isChecked());
    EXPECT_EQ(form->VScroll1->Value(), 23);
    EXPECT_EQ(form->Song.NoteCount, 0);
    EXPECT_TRUE(form->Song.Words.isEmpty());
    EXPECT_EQ(form->Song.Notes.size(), 1);
    EXPECT_EQ(form->Song.ProjectName, U(u"新規プロジェクト"));
    EXPECT_TRUE(form->Song.ProjectPath.isEmpty());
    EXPECT_FALSE(form->Song.Modified);
    EXPECT_EQ(form->Song.VoiceDir, QString());
    EXPECT_EQ(form->lblVoice->text(), U(u"原音がありません"));
    EXPECT_EQ(form->Song.Tool1, s.Tool1Path);
    EXPECT_EQ(form->Picture2->BackColor(), s.COLOR_BACK);
    EXPECT_FALSE(form->mnUndo->isEnabled());
    EXPECT_TRUE(form->mnHistory[0]->isVisible()) << "an empty recent-file list shows its placeholder";
    EXPECT_TRUE(form->mnPlugin[0]->isVisible()) << "no plug-ins: the placeholder";
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(Form1Test, SettingsThatLeaveTheCacheOffKeepItOff) {
    Put(program + "/setting.ini", "MultiMove=False\r\nMode2=1\r\nTransformTitle=Uta\r\n");
    auto form = Load();
    EXPECT_FALSE(GlobalSettings::App().CacheEnable);
    EXPECT_FALSE(GlobalSettings::App().CacheDeleteOnUnload);
    EXPECT_EQ(form->StatusBar1->PanelText(4), "");
    EXPECT_TRUE(form->chkAutoPitchMode2->isChecked());
    EXPECT_TRUE(form->cmdRender->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Song.Modified) << "the mode read at start-up is no change";
    EXPECT_FALSE(form->ClickGuard);
    EXPECT_EQ(form->windowTitle(), U(u"新規プロジェクト - Uta"));
}

TEST_F(Form1Test, TheDefaultBankBesideTheProgramIsRegisteredAndBecomesTheVoice) {
    Put(program + "/oto/a.wav", TestFiles::ToneWav(100));
    auto form = Load();
    const QString bank = program + "/oto";
    EXPECT_EQ(GlobalSettings::App().OtoList, QStringList{U(u"デフォルト\t") + bank});
    EXPECT_EQ(form->Song.VoiceDir, bank);
    EXPECT_EQ(form->lblVoice->text(), U(u"デフォルト"));
}

TEST_F(Form1Test, ACommandLineOpensItsProjectUnderItsWholePath) {
    const QString song = dir.filePath("my song.vos");
    WriteSong(song, U(u"歌"));
    // A name relative to the shell's folder opens as the whole path, so the project's cache and
    // saves do not depend on the folder a render later runs in.
    const QString shellFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString here = QDir::currentPath() + '/';
    const struct {
        QString commandLine;
        QString folder;
    } cases[] = {
        {song, dir.path() + '/'},
        {'"' + song + '"', dir.path() + '/'},
        {"my song.vos", here},
        {"\"my song.vos\"", here},
    };
    for (const auto& c : cases) {
        prompts.Clear();
        modFileMap::SetCounterFolderForTests(dir.filePath("counter"));
        auto form = Load(c.commandLine);
        EXPECT_TRUE(prompts.Calls().empty()) << c.commandLine.toStdString();
        EXPECT_EQ(form->Song.ProjectPath, c.folder + "my song.vos");
        EXPECT_EQ(form->Song.NoteCount, 3);
        EXPECT_EQ(form->Song.Words, (QStringList{U(u"あ"), U(u"い"), "R"}));
        EXPECT_EQ(form->Song.Tempo, 140.0f);
        EXPECT_EQ(form->Song.CacheDir, c.folder + "my song.cache");
        EXPECT_EQ(form->Song.OutFile, c.folder + "out.wav") << "relative to the project's folder";
        EXPECT_EQ(form->Song.Tool2, program + "/resampler") << "relative to the program folder";
        EXPECT_EQ(form->windowTitle(), U(u"歌 (my song.vos) - ＶＯＫＯ"));
        EXPECT_EQ(GlobalSettings::App().History, QStringList{QString()}) << "not a recent file";
    }
    QDir::setCurrent(shellFolder);
}

TEST_F(Form1Test, ARecoveryFileIsOfferedAndYesBringsItBackAsAnUnsavedSongWithoutAPath) {
    WriteSong(WorkFolder() + "/temp$$$.vos", U(u"作りかけ"));
    prompts.Answer(MsgBoxAnswer::Yes);
    auto form = Load();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].prompt, kRecoveryQuestion);
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::YesNo | MsgBoxStyle::Information);
    EXPECT_EQ(form->Song.NoteCount, 3);
    EXPECT_EQ(form->Song.ProjectName, U(u"作りかけ"));
    EXPECT_TRUE(form->Song.ProjectPath.isEmpty()) << "the recovery file is not the song's home";
    EXPECT_TRUE(form->Song.CacheDir.isEmpty());
    EXPECT_EQ(form->Song.OutFile, "out.wav") << "not moved into the work folder";
    EXPECT_TRUE(form->Song.Modified);
    EXPECT_EQ(form->windowTitle(), U(u"作りかけ - ＶＯＫＯ (*)"));

    // Closing asks to save; the save asks for a name, and the song lands there before the work
    // folder (and the recovery file in it) is cleaned.
    const QString kept = dir.filePath("kept.vos");
    prompts.Clear();
    prompts.Answer(MsgBoxAnswer::Yes).AnswerFile(kept);
    qint16 cancel = 0;
    form->Form_Unload(cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(prompts.Texts(), (QStringList{kSaveQuestion, U(u"名前を付けて保存")}));
    EXPECT_FALSE(QFile::exists(WorkFolder() + "/temp$$$.vos"));
    EXPECT_EQ(SongIn(kept).second, 3);
}

TEST_F(Form1Test, NoToTheRecoveryQuestionStartsEmptyAndLeavesTheFile) {
    WriteSong(WorkFolder() + "/temp$$$.vos", U(u"作りかけ"));
    prompts.Answer(MsgBoxAnswer::No);
    auto form = Load();
    EXPECT_EQ(prompts.Texts(), QStringList{kRecoveryQuestion});
    EXPECT_EQ(form->Song.NoteCount, 0);
    EXPECT_FALSE(form->Song.Modified);
    EXPECT_TRUE(QFile::exists(WorkFolder() + "/temp$$$.vos"));
}

// A crashed instance left its work folder and recovery file, and the counter is free again: starting
// with a file named still asks, so the crashed song is never lost unasked.
TEST_F(Form1Test, TheRecoveryQuestionComesAlsoWhenAFileIsNamed) {
    const QString named = dir.filePath("named.vos");
    WriteSong(named, U(u"名前付き"));
    for (const int answer : {MsgBoxAnswer::Yes, MsgBoxAnswer::No}) {
        modFileMap::SetCounterFolderForTests(dir.filePath("counter" + QString::number(answer)));
        const QString recovery = WorkFolder() + "/temp$$$.vos";
        WriteSong(recovery, U(u"作りかけ"));
        const QByteArray crashed = TestFiles::Read(recovery);
        prompts.Clear();
        prompts.Answer(answer);
        auto form = Load(named);
        EXPECT_EQ(prompts.Texts(), QStringList{kRecoveryQuestion}) << answer;
        if (answer == MsgBoxAnswer::Yes) {
            EXPECT_EQ(form->Song.ProjectName, U(u"作りかけ"));
            EXPECT_TRUE(form->Song.ProjectPath.isEmpty());
            EXPECT_TRUE(form->Song.Modified);
            continue;
        }
        EXPECT_EQ(form->Song.ProjectPath, named);
        EXPECT_EQ(form->Song.NoteCount, 3);
        EXPECT_EQ(TestFiles::Read(recovery), crashed) << "kept until the user edits";
        QString word = U(u"か");
        form->Song.InsertTonePub(word, 60, 480, false);
        EXPECT_NE(TestFiles::Read(recovery), crashed);
    }
}

TEST_F(Form1Test, AStartUpErrorIsShownOnceTitledWithTheCommandLineAndEndsTheStartUp) {
    const QString missing = dir.filePath("gone.vos");
    auto form = Load(missing);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー") + missing);
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::OkOnly);
    EXPECT_TRUE(prompts.Calls()[0].prompt.contains(missing));
}

// A crash left a recovery file; an icon file that is no picture must not stop the start-up before
// the question and the named file: it keeps the built-in icon without a word.
TEST_F(Form1Test, AFormIconThatIsNoPictureKeepsTheBuiltInIconAndTheStartUpGoesOn) {
    const auto centre = [](const Form1& f) { return f.windowIcon().pixmap(16).toImage().pixelColor(8, 8); };
    const QColor builtIn = centre(Form1());
    Put(program + "/bad.ico", "not a picture");
    Put(program + "/setting.ini", "FormIcon=bad.ico\r\n");
    const QString named = dir.filePath("named.vos");
    WriteSong(named, U(u"名前付き"));
    const QString recovery = WorkFolder() + "/temp$$$.vos";
    WriteSong(recovery, U(u"作りかけ"));
    prompts.Answer(MsgBoxAnswer::No);
    auto form = Load(named);
    EXPECT_EQ(prompts.Texts(), QStringList{kRecoveryQuestion});
    EXPECT_EQ(form->Song.ProjectPath, named);
    EXPECT_EQ(form->Song.NoteCount, 3);
    EXPECT_EQ(centre(*form), builtIn);
    EXPECT_TRUE(QFile::exists(recovery));
}

TEST_F(Form1Test, AFormIconIsFoundAsWrittenOrBesideTheProgram) {
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(program + "/icon.png"));
    const auto centre = [](const Form1& f) { return f.windowIcon().pixmap(16).toImage().pixelColor(8, 8); };
    const QColor builtIn = centre(Form1());
    const struct {
        QString setting;
        QColor expected;
    } cases[] = {
        {"icon.png", Qt::red},
        {program + "/icon.png", Qt::red},
        {"none.png", builtIn},
    };
    for (const auto& c : cases) {
        modFileMap::SetCounterFolderForTests(dir.filePath("c" + c.setting.right(8)));
        Put(program + "/setting.ini", ("FormIcon=" + c.setting + "\r\n").toUtf8());
        auto form = Load();
        EXPECT_EQ(centre(*form), c.expected) << c.setting.toStdString();
        EXPECT_TRUE(prompts.Calls().empty());
    }
}

// Whatever setting.ini holds, the window opens whole on the screen, its title bar and frame included: a
// size not above 320 x 240 (0, negative) is no stored size, as the writer has it; a larger one is cut to
// the screen's free area, and a place off the screen moves onto it.
TEST_F(Form1Test, TheStoredWindowPlaceIsFittedToTheScreen) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // Before the window is shown, the style's title bar and borders stand for the window manager's frame.
    const int border = QApplication::style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize frame(2 * border, title + 2 * border);
    const QRect whole(free.topLeft(), free.size() - frame);
    const QSize designed(Twips::ToPixels(14100), Twips::ToPixels(7725));
    const QRect asDesigned(QPoint(), designed);
    const struct {
        const char* line;
        QRect expected;  // a null position: the designed size where the window system puts it
    } cases[] = {
        {"0,0,0,0", asDesigned},
        {"100,100,-5,-800", asDesigned},
        {"100,100,320,600", asDesigned},
        {"0,0,99999,99999", whole},
        {"-2147483648,-2147483648,2147483647,2147483647", whole},
        {"50000,-40000,400,300", QRect(free.right() + 1 - 400 - frame.width(), free.top(), 400, 300)},
        {"-900,20,400,300", QRect(free.left(), 20, 400, 300)},
        {"20,30,500,300", QRect(20, 30, 500, 300)},
    };
    int run = 0;
    for (const auto& c : cases) {
        modFileMap::SetCounterFolderForTests(dir.filePath("counter" + QString::number(++run)));
        Put(program + "/setting.ini", QByteArray("MainWindow=") + c.line + "\r\n");
        auto form = Load();
        ASSERT_TRUE(GlobalSettings::App().MainWindow) << c.line;
        EXPECT_EQ(form->size(), c.expected.size()) << c.line;
        if (c.expected.topLeft() != QPoint()) {
            EXPECT_EQ(form->pos(), c.expected.topLeft()) << c.line;
        }
        if (c.expected.size() != designed) {
            EXPECT_TRUE(free.contains(QRect(form->pos(), form->size() + frame))) << c.line;
        }
    }
}

TEST_F(Form1Test, TheTitleShowsNamePathProductWordAndModifiedMark) {
    auto form = Load();
    const struct {
        QString transform;
        QString path;
        bool modified;
        QString title;
    } cases[] = {
        {"", "", false, U(u"曲 - ＶＯＫＯ")},
        {"", "", true, U(u"曲 - ＶＯＫＯ (*)")},
        {"", "/home/u/songs/a.vos", false, U(u"曲 (a.vos) - ＶＯＫＯ")},
        {"", "C:\\songs\\b.bat", true, U(u"曲 (b.bat) - ＶＯＫＯ (*)")},
        {"Uta", "", false, U(u"曲 - Uta")},
    };
    for (const auto& c : cases) {
        GlobalSettings::App().TransformTitle = c.transform;
        form->Song.ProjectName = U(u"曲");
        form->Song.ProjectPath = c.path;
        form->Song.Modified = c.modified;
        form->UpdateTitle();
        EXPECT_EQ(form->windowTitle(), c.title);
    }
}

TEST_F(Form1Test, ACleanShutDownEmptiesAndRemovesTheWorkFolderAndWritesTheSettings) {
    auto form = Load();
    const QString t = form->Song.TempFolder;
    const QStringList files = {"temp.bat", "temp_helper.bat",    "regen.bat",         "temp$$$.vos",
                               "temp.wav", "temp.cache/1_a.wav", "temp.cache/2_b.WAV"};
    for (const QString& f : files) Put(t + '/' + f);
    // A first start cleans the project's cache at shut-down; the folder itself stays.
    form->Song.CacheDir = dir.filePath("song.cache");
    Put(form->Song.CacheDir + "/0_a.wav");
    qint16 cancel = 0;
    form->Form_Unload(cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(Form1::UnloadCancelled);
    EXPECT_FALSE(QFileInfo::exists(t));
    EXPECT_TRUE(QDir(form->Song.CacheDir).isEmpty());
    EXPECT_TRUE(QFile::exists(program + "/setting.ini"));
    EXPECT_TRUE(prompts.Calls().empty());
}

// A setting.ini that cannot be written is named in one message saying the settings are lost, and the
// shut-down goes on with its clean-up.
TEST_F(Form1Test, ASettingsFileThatCannotBeWrittenIsNamedAndTheShutDownGoesOn) {
    auto form = Load();
    const QString t = form->Song.TempFolder;
    Fs::SetWriteFaultHook([](Fs::WriteStep step) { return step == Fs::WriteStep::Replace ? EACCES : 0; });
    qint16 cancel = 0;
    form->Form_Unload(cancel);
    Fs::SetWriteFaultHook({});
    EXPECT_EQ(cancel, 0);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::OkOnly);
    EXPECT_EQ(prompts.Calls()[0].prompt,
              U(u"設定ファイル「") + program +
                  U(u"/setting.ini」を保存できませんでした。設定は保存されていません。") +
                  "\n(Path/File access error)");
    EXPECT_FALSE(QFile::exists(program + "/setting.ini"));
    EXPECT_FALSE(QFileInfo::exists(t)) << "the clean-up still runs";
}

// An instance starting between the two would take the same number and lose its folder.
TEST_F(Form1Test, TheWorkFolderIsRemovedBeforeTheCounterIsReleased) {
    auto form = Load();
    const QString t = form->Song.TempFolder;
    ASSERT_TRUE(QFileInfo::exists(t));
    std::optional<bool> folderAtRelease;
    modFileMap::SetReleaseHookForTests([&] { folderAtRelease = QFileInfo::exists(t); });
    qint16 cancel = 0;
    form->Form_Unload(cancel);
    modFileMap::SetReleaseHookForTests({});
    ASSERT_TRUE(folderAtRelease.has_value()) << "the counter was released";
    EXPECT_FALSE(*folderAtRelease);
}

// What a plug-in left goes too: files, folders it closed, links (never followed).
TEST_F(Form1Test, WhatAPluginLeftInTheWorkFolderGoesWithIt) {
    auto form = Load();
    const QString t = form->Song.TempFolder;
    const QString outside = dir.filePath("outside");
    Put(outside + "/keep.txt");
    Put(t + "/plugin123.txt");
    Put(t + "/left/deep/x.txt");
    QFile::link(outside, t + "/left/link");
    QFile::setPermissions(t + "/left/deep", QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(t + "/left", QFileDevice::Permissions());
    qint16 cancel = 0;
    form->Form_Unload(cancel);
    EXPECT_FALSE(QFileInfo::exists(t));
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
}

TEST_F(Form1Test, TheSaveQuestionAtShutDownCancelsOrGoesOn) {
    const struct {
        std::vector<int> answers;
        bool fileDialogCancelled;
        bool cancelled;
    } cases[] = {
        {{MsgBoxAnswer::Cancel}, false, true},
        {{MsgBoxAnswer::Yes}, true, true},  // a save that does not complete
        {{MsgBoxAnswer::No}, false, false},
    };
    int run = 0;
    for (const auto& c : cases) {
        modFileMap::SetCounterFolderForTests(dir.filePath("counter" + QString::number(++run)));
        QFile::remove(program + "/setting.ini");
        auto form = Load();
        const QString t = form->Song.TempFolder;
        Put(t + "/temp.bat");
        Put(t + "/temp$$$.vos");
        form->Song.SetModified(true);
        prompts.Clear();
        for (int a : c.answers) prompts.Answer(a);
        if (c.fileDialogCancelled) prompts.AnswerFile(std::nullopt);
        qint16 cancel = 0;
        form->Form_Unload(cancel);
        EXPECT_EQ(prompts.Calls()[0].prompt, kSaveQuestion);
        EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::YesNoCancel);
        EXPECT_EQ(cancel, c.cancelled ? 1 : 0) << run;
        EXPECT_EQ(Form1::UnloadCancelled, c.cancelled) << run;
        EXPECT_EQ(QFile::exists(t + "/temp.bat"), c.cancelled) << run;
        EXPECT_EQ(QFile::exists(t + "/temp$$$.vos"), c.cancelled) << run;
        EXPECT_EQ(QFile::exists(program + "/setting.ini"), !c.cancelled) << run;
    }
}

// ---- Shut-down when the session ends ----

// Prompts under which the session ends while the first question is on screen; that question, and
// any after it, then gets the answer of a closed box.
class EndingDuringQuestion : public Prompts {
public:
    int MsgBox(const QString& prompt, int style, const QString&) override {
        asked << prompt;
        if (ending) std::exchange(ending, {})();
        return MsgBoxAnswer::OfClosing(style);
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const FileDialogRequest&) override { return {}; }

    std::function<void()> ending;
    QStringList asked;
};

TEST_F(Form1Test, EndingTheSessionKeepsAChangedSongForTheNextStartAndAsksNothing) {
    auto form = Load();
    const QString t = form->Song.TempFolder;
    for (const char* f : {"temp.bat", "temp_helper.bat", "regen.bat", "temp.wav", "temp.cache/1_a.wav"})
        Put(t + '/' + QString::fromLatin1(f));
    QString word = U(u"か");
    form->Song.InsertTonePub(word, 60, 480, false);
    // A change that records no step: the file must still come out as the song is now.
    form->Song.ProjectName = U(u"あとで");
    form->resize(700, 500);
    // What the editor runs (a render, a plug-in) is ended first.
    const qint64 child = Process::Start({"/bin/sh", "-c", "exec sleep 30"}, {.folder = {}, .quiet = true});
    std::optional<bool> folderAtRelease;
    modFileMap::SetReleaseHookForTests([&] { folderAtRelease = QFileInfo::exists(t); });

    EXPECT_TRUE(form->ShutDownWithoutQuestions());
    modFileMap::SetReleaseHookForTests({});
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_EQ(Process::TakeEnding(child).value_or(Process::Ending{}).signal, SIGTERM);
    EXPECT_EQ(SongIn(t + "/temp$$$.vos"), std::make_pair(U(u"あとで"), 1));
    EXPECT_EQ(QDir(t).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"temp$$$.vos"});
    EXPECT_EQ(folderAtRelease, std::optional<bool>(true)) << "the counter is released, the folder kept";
    EXPECT_TRUE(TestFiles::Read(program + "/setting.ini").contains(",700,500\r\n")) << "window placement";
    EXPECT_FALSE(form->ShutDownWithoutQuestions()) << "a second signal does nothing";

    // The next start takes the same work folder and offers the song.
    prompts.Answer(MsgBoxAnswer::Yes);
    auto next = Load();
    EXPECT_EQ(next->Song.TempFolder, t);
    EXPECT_EQ(prompts.Texts(), QStringList{kRecoveryQuestion});
    EXPECT_EQ(next->Song.ProjectName, U(u"あとで"));
    EXPECT_EQ(next->Song.NoteCount, 1);
}

TEST_F(Form1Test, EndingTheSessionWithAnUnchangedSongCleansLikeAClose) {
    auto form = Load();
    const QString t = form->Song.TempFolder;
    Put(t + "/temp.bat");
    Put(t + "/temp$$$.vos");  // from edits since saved
    form->Song.CacheDir = dir.filePath("song.cache");
    Put(form->Song.CacheDir + "/0_a.wav");
    EXPECT_TRUE(form->ShutDownWithoutQuestions());
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_FALSE(QFileInfo::exists(t));
    EXPECT_TRUE(QDir(form->Song.CacheDir).isEmpty()) << "the cache policy of a first start";
    EXPECT_TRUE(QFile::exists(program + "/setting.ini"));
}

// The session ends while a question is on screen: the shut-down runs from inside it, asks nothing more,
// and keeps the song the question was about.
TEST_F(Form1Test, EndingTheSessionDuringAQuestionKeepsWhatTheQuestionWasAbout) {
    EndingDuringQuestion ending;
    const ScopedPrompts during(ending);
    // The start-up's recovery question: the crashed song stays for the next start, unchanged.
    const QString recovery = WorkFolder() + "/temp$$$.vos";
    WriteSong(recovery, U(u"作りかけ"));
    const QByteArray crashed = TestFiles::Read(recovery);
    auto form = std::make_unique<Form1>();
    ending.ending = [&] { EXPECT_TRUE(form->ShutDownWithoutQuestions()); };
    form->Form_Load();
    EXPECT_EQ(ending.asked, QStringList{kRecoveryQuestion});
    EXPECT_EQ(TestFiles::Read(recovery), crashed);
    EXPECT_TRUE(QFile::exists(program + "/setting.ini"));

    // The save question of a close: the changed song is kept although the close asked first.
    ending.asked.clear();
    auto next = Load();
    ASSERT_EQ(next->Song.TempFolder, WorkFolder());
    QString word = U(u"か");
    next->Song.InsertTonePub(word, 60, 480, false);
    next->Song.ProjectName = U(u"保存前");
    ending.ending = [&] { EXPECT_TRUE(next->ShutDownWithoutQuestions()); };
    qint16 cancel = 0;
    next->Form_Unload(cancel);
    EXPECT_EQ(ending.asked, (QStringList{kRecoveryQuestion, kSaveQuestion}));
    EXPECT_EQ(SongIn(recovery), std::make_pair(U(u"保存前"), 1));
}

// Nothing may wait for an answer: a setting.ini that cannot be written is said on stderr, and the
// other steps still run.
TEST_F(Form1Test, AFailureWhileTheSessionEndsGoesToStderrAndTheRestRuns) {
    auto form = Load();
    const QString t = form->Song.TempFolder;
    Put(t + "/temp.bat");
    QDir().mkpath(program + "/setting.ini");
    form->Song.SetModified(true);
    GlobalSettings::App().DebugMode = false;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(form->ShutDownWithoutQuestions());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(prompts.Calls().empty());
    EXPECT_NE(said, "");
    EXPECT_FALSE(QFile::exists(t + "/temp.bat"));
    EXPECT_TRUE(QFile::exists(t + "/temp$$$.vos"));
}

TEST_F(Form1Test, ResizeLaysTheRollOutInTwipsAndSkipsWhatDoesNotFit) {
    auto form = Load();
    form->show();
    QApplication::processEvents();
    const double cw = Twips::ScaleWidth(*form->Client);
    const double ch = Twips::ScaleHeight(*form->Client);
    form->Form_Resize();
    const double pw = cw - 255, ph = ch - 255 - 255 - 780;
    EXPECT_EQ(Twips::Width(*form->Picture2), pw);
    EXPECT_EQ(Twips::Height(*form->Picture2), ph);
    EXPECT_EQ(Twips::Top(*form->HScroll1), 780 + ph);
    EXPECT_EQ(Twips::Top(*form->chkView), 780 + ph);
    EXPECT_EQ(Twips::Top(*form->chkCurve), 780 + ph);
    EXPECT_EQ(Twips::Width(*form->HScroll1), pw - 600);
    EXPECT_EQ(Twips::Left(*form->VScroll1), pw);
    EXPECT_EQ(Twips::Left(*form->cmdHeightLarge), pw);
    EXPECT_EQ(Twips::Top(*form->VScroll1), 780);
    EXPECT_EQ(Twips::Height(*form->VScroll1), ph - 510);
    EXPECT_EQ(Twips::Top(*form->cmdHeightSmall), 780 + ph - 510);
    EXPECT_EQ(Twips::Top(*form->cmdHeightLarge), 780 + ph - 255);
    EXPECT_EQ(Twips::Top(*form->StatusBar1), ch - 255);

    // Too low for the roll: its height cannot be negative and stays; the rest still follows.
    form->resize(form->width() + 30, 80);
    QApplication::processEvents();
    form->Form_Resize();
    EXPECT_EQ(Twips::Height(*form->Picture2), ph);
    EXPECT_EQ(Twips::Width(*form->Picture2), Twips::ScaleWidth(*form->Client) - 255);
}

TEST_F(Form1Test, NoToolbarControlCoversAnother) {
    auto form = Load();
    QList<const QWidget*> bar;
    for (const QWidget* w : form->Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(form.get()) && w->geometry().bottom() < form->Picture2->y()) bar << w;
    }
    for (qsizetype i = 0; i < bar.size(); ++i) {
        for (qsizetype j = i + 1; j < bar.size(); ++j) {
            EXPECT_FALSE(bar[i]->geometry().intersects(bar[j]->geometry()))
                << bar[i]->objectName().toStdString() << " and " << bar[j]->objectName().toStdString();
        }
    }
}

TEST_F(Form1Test, RenderersMarkMissingVoiceFilesInTheNoteRecords) {
    Form1 form;
    form.NoteRect[0].X = 7;
    form.SetVoiceFileFlag(2, -1);
    ASSERT_EQ(form.NoteRect.size(), 3u);
    EXPECT_EQ(form.NoteRect[0].X, 7);
    EXPECT_EQ(form.NoteRect[2].VoiceMissing, -1);
    form.SetVoiceFileFlag(0, 0);
    EXPECT_EQ(form.NoteRect.size(), 3u);
}

TEST_F(Form1Test, TrappedErrorsAreShownInTheWindowsMessageBoxes) {
    Form1 form;
    GlobalSettings::App().DebugMode = false;
    TrapErrors([] { throw RuntimeError(ErrSubscript); });
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].prompt, "Subscript out of range");
    EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::OkOnly);
}

}  // namespace

// The roll's key hook reads the window's own state; a window closed with the roll focused and a key
// held must not reach that state after it is gone.
TEST_F(Form1Test, AWindowDestroyedWithTheRollFocusedEndsCleanly) {
    auto form = Load();
    form->show();
    QApplication::setActiveWindow(form.get());
    form->Picture2->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(form->Picture2->hasFocus());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(form->Picture2, &press);
    form.reset();
    QApplication::processEvents();
}
