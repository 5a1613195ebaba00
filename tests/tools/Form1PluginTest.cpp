// The plug-in menu and command of the main window, run offscreen with the test plug-in program.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/EventWait.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "Codepage.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "ScriptedPrompts.h"
#include "frmPluginExecute.h"

namespace {

// Converts a UTF-16 literal to a QString for the kana lyrics, captions and prompts.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Lets the running window run as it would for a user: its timer starts the plug-in. One that does not
// finish in time fails the test; the hook's caller then closes it.
void RunUntilFinished(QDialog& dialog) {
    bool finished = false;
    // The connection is tied to scope, so it is broken when the function returns and the lambda
    // can never write to the finished flag after it is gone.
    const QObject scope;
    QObject::connect(&dialog, &QDialog::finished, &scope, [&finished] { finished = true; });
    // Spins the event loop until the dialog emits finished, with 30000 as the limit.
    EXPECT_TRUE(EventWait::Until([&] { return finished; }, 30000)) << "the running window never finished";
}

class Form1PluginTest : public ::testing::Test {
protected:
    // Each test gets its own sandbox and an empty cache folder inside the temporary directory.
    void SetUp() override {
        sandbox.emplace(dir.path());
        cache = dir.filePath("cache");
        QDir().mkpath(cache);
    }
    // The form is destroyed before the sandbox it ran in.
    void TearDown() override {
        form.reset();
        sandbox.reset();
    }
    QString Folder(const QString& name) const { return sandbox->program + "/plugins/" + name; }
    // The test plug-in in its own folder, named by plugin.txt, doing mode.
    void AddPlugin(const QString& folder, const QString& name, const QByteArray& mode,
                   const QString& execute = "voko_test_plugin") {
        // VOKO_TEST_PLUGIN is the test plug-in program copied into each folder; the mode file
        // tells that program what to do with the exchange file.
        QDir().mkpath(Folder(folder));
        QFile::copy(VOKO_TEST_PLUGIN, Folder(folder) + "/voko_test_plugin");
        // Past the file layer, which would take a backslash in the folder name for a separator.
        TestFiles::Write(Folder(folder) + "/plugin.txt",
                         Codepage::ToAnsi("name=" + name + "\r\nexecute=" + execute + "\r\n"));
        TestFiles::Write(Folder(folder) + "/mode", mode);
    }
    // The plug-in list is read when the form loads, so plug-ins added after Load appear only after
    // a reload.
    void Load() {
        form = std::make_unique<Form1>();
        form->Form_Load();
        SongModel& song = form->Song;
        song.CacheDir = cache;
        song.Lengs = {480, 480, 480, 480, 480};
        song.Words = {U(u"あ"), U(u"い"), U(u"う"), U(u"え"), U(u"お")};
        song.Notes = {60, 62, 64, 65, 67};
        song.Datas = QStringList(5, "\t\t\t\t\t");
        song.NoteCount = 5;
        song.SelStart = 1;
        song.SelEnd = 3;
        // Six cache files, indices 0 to 5, one more than the number of notes.
        for (int k = 0; k <= 5; ++k) TestFiles::Write(cache + QString("/%1_a.wav").arg(k), "x");
    }
    // Visible items only, with each separator written as "-".
    QStringList Captions() const {
        QStringList out;
        for (QAction* a : form->mnPluginParent->actions()) {
            if (a->isVisible()) out << (a->isSeparator() ? "-" : a->text());
        }
        return out;
    }
    // What the test plug-in wrote about its run, one item per line: the argument count, then the
    // exchange file's path, then its working folder, then its process id.
    QStringList Seen(const QString& folder) const {
        return QString::fromUtf8(TestFiles::Read(Folder(folder) + "/seen")).split('\n');
    }

    QTemporaryDir dir;
    QString cache;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    // Each modal dialog the form opens runs until it finishes, unless a test installs its own
    // hook.
    ModalDialogs::ScopedHook hook{RunUntilFinished};
    std::unique_ptr<Form1> form;
};

TEST_F(Form1PluginTest, TheMenuListsThePluginsAndFollowsAReload) {
    Load();
    // With no plug-ins the menu holds a placeholder item, which is disabled, a separator and the
    // reload item.
    EXPECT_EQ(Captions(), QStringList({"(なし)", "-", U(u"リロード(&R)")}));
    EXPECT_FALSE(form->mnPlugin[0]->isEnabled());
    AddPlugin("a", "A&B", "lyric x");
    AddPlugin("b", "Same", "lyric y");
    AddPlugin("c", "Same", "lyric z");
    form->mnPluginReload->trigger();
    // The "&" is doubled so the caption shows it as text, and both plug-ins named "Same" are
    // listed.
    EXPECT_EQ(Captions(), QStringList({"A&&B", "Same", "Same", "-", U(u"リロード(&R)")}));
    // Both items of one name run the first plug-in of that name.
    form->mnPlugin[3]->trigger();
    EXPECT_EQ(form->Song.Words[1], "y");
    EXPECT_FALSE(QFile::exists(Folder("c") + "/runs"));
    form->mnPlugin[1]->trigger();
    EXPECT_EQ(form->Song.Words[1], "x");
    QDir(Folder("b")).removeRecursively();
    form->mnPluginReload->trigger();
    // After folder b is removed and the menu reloaded, one "Same" item is left.
    EXPECT_EQ(Captions(), QStringList({"A&&B", "Same", "-", U(u"リロード(&R)")}));
    EXPECT_EQ(prompts.Calls().size(), 0u);
}

TEST_F(Form1PluginTest, APluginRunIsOneUndoStepOverTheSelection) {
    AddPlugin("p", "P", "lyric la");
    Load();
    const QStringList words = form->Song.Words;
    const QStringList datas = form->Song.Datas;
    // Item 1 runs over the selection 1 to 3 set in Load.
    form->mnPlugin_Click(1);
    SongModel& song = form->Song;
    EXPECT_EQ(song.Words, QStringList({U(u"あ"), "la", "la", "la", U(u"お")}));
    EXPECT_EQ(form->mnUndo->text(), U(u"プラグインの実行を元に戻す(&U)"));
    EXPECT_EQ(std::pair(song.SelStart, song.SelEnd), std::pair(1, 3));
    // Every note's cache is deleted, even those of notes 0 and 4 outside the selection; only
    // 5_a.wav, which has no note, remains.
    EXPECT_EQ(QDir(cache).entryList(QDir::Files), QStringList{"5_a.wav"});
    // The plug-in got one argument, the exchange file in the work folder, in its own folder.
    const QStringList seen = Seen("p");
    EXPECT_EQ(seen.value(0), "1");
    EXPECT_TRUE(seen.value(1).startsWith(song.TempFolder + "/tmp")) << seen.value(1).toStdString();
    // The exchange file in the work folder is removed after the run.
    EXPECT_FALSE(QFile::exists(seen.value(1)));
    EXPECT_EQ(seen.value(2), QDir(Folder("p")).canonicalPath());
    const QByteArray exchange = TestFiles::Read(Folder("p") + "/exchange.txt");
    // The copy the plug-in saved holds the previous-note section, the next-note section and a
    // numbered note section.
    EXPECT_TRUE(exchange.contains("[#PREV]") && exchange.contains("[#NEXT]") && exchange.contains("[#0001]"));
    song.Undo();
    EXPECT_EQ(song.Words, words);
    EXPECT_EQ(song.Datas, datas);
    song.Redo();
    EXPECT_EQ(song.Words[2], "la");
}

TEST_F(Form1PluginTest, DeletingAndInsertingSelectTheAnswer) {
    AddPlugin("d", "D", "delete");
    AddPlugin("i", "I", "insert 2");
    Load();
    SongModel& song = form->Song;
    // Deleting the selected notes 1 to 3 leaves two notes and sets the selection to 2..2.
    form->mnPlugin_Click(1);
    EXPECT_EQ(song.Words, QStringList({U(u"あ"), U(u"お")}));
    EXPECT_TRUE(song.History.UndoText(0).startsWith("DEL\t1\t0"));
    EXPECT_EQ(std::pair(song.SelStart, song.SelEnd), std::pair(2, 2));
    song.SelStart = song.SelEnd = 1;
    // From the caret at 1, the two inserted notes appear after "お" and the selection spans 1 to 3.
    form->mnPlugin_Click(2);
    EXPECT_EQ(song.Words, QStringList({U(u"あ"), U(u"お"), "new", "new"}));
    EXPECT_EQ(std::pair(song.SelStart, song.SelEnd), std::pair(1, 3));
}

TEST_F(Form1PluginTest, ClosingTheRunningWindowAsksAndNoStopsOnlyTheWait) {
    AddPlugin("s", "S", "sleep 4000");
    Load();
    // The first close is answered Yes and the second No.
    prompts.Answer(MsgBoxAnswer::Yes).Answer(MsgBoxAnswer::No);
    // Closes the running window twice. The second close can only ask again because the first Yes
    // kept the window open; No then ends the wait while the plug-in keeps sleeping.
    ModalDialogs::ScopedHook closing([](QDialog& dialog) {
        QTimer::singleShot(300, &dialog, [&dialog] { dialog.close(); });
        QTimer::singleShot(600, &dialog, [&dialog] { dialog.close(); });
        RunUntilFinished(dialog);
    });
    form->mnPlugin_Click(1);
    const QString done = Folder("s") + "/done";
    // The plug-in has not finished yet, and the song has no history step.
    EXPECT_FALSE(QFile::exists(done));
    ASSERT_EQ(prompts.Calls().size(), 2u);
    EXPECT_EQ(prompts.Calls()[0].prompt, U(u"作業を再開するには実行中のプラグインを終了してください。\n"
                                           u"「いいえ」をクリックするとプラグインを無視して再開します。"));
    EXPECT_EQ(prompts.Calls()[0].style & MsgBoxStyle::ButtonMask, MsgBoxStyle::YesNoCancel);
    EXPECT_EQ(form->Song.History.Count(), 0);
    // The fourth line of seen is the plug-in's process id, checked under /proc.
    const QString pid = Seen("s").value(3);
    ASSERT_FALSE(pid.isEmpty());
    EXPECT_TRUE(QFile::exists("/proc/" + pid));
    // Once it ends it is collected: no zombie stays behind.
    EXPECT_TRUE(EventWait::Until([&] { return QFile::exists(done); }));
    // The /proc entry vanishes only once the ended process has been collected.
    EXPECT_TRUE(EventWait::Until([&] { return !QFile::exists("/proc/" + pid); }));
    EXPECT_EQ(TestFiles::Read(Folder("s") + "/runs"), "run\n");
}

TEST_F(Form1PluginTest, FailuresAndOddFolderNamesLeaveTheSongAlone) {
    AddPlugin("m", "Missing", "lyric x", "missing.exe");
    AddPlugin("u", "Unchanged", "args");
    // The folder name holds quotes, a $( ) and a semicolon, which must reach the plug-in as plain
    // characters.
    AddPlugin(R"(a "b" $(x);c)", "Odd", "args");
    Load();
    const SongState start = form->Song.Snapshot();
    for (int item = 1; item <= 3; ++item) {
        prompts.Clear();
        form->mnPlugin_Click(item);
        EXPECT_EQ(form->Song.Snapshot(), start);
        EXPECT_EQ(form->Song.History.Count(), 0);
        // None of the six caches was deleted.
        EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 6);
        // The item's data names its plug-in, so the check does not depend on the order of the
        // menu.
        if (form->mnPlugin[size_t(item)]->data().toString() == "Missing") {
            ASSERT_EQ(prompts.Calls().size(), 1u);
            EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
        } else {
            EXPECT_EQ(prompts.Calls().size(), 0u);
        }
    }
    const QStringList seen = Seen(R"(a "b" $(x);c)");
    EXPECT_EQ(seen.value(0), "1");
    EXPECT_EQ(seen.value(2), QDir(Folder(R"(a "b" $(x);c)")).canonicalPath());
    // Running the oddly named plug-in created no folder beside the three that were added.
    EXPECT_EQ(QDir(sandbox->program + "/plugins").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

// A TAB in plugin.txt or in a folder name runs nothing but the program its plugin.txt names, and a
// lyric that a shell would expand stays text.
TEST_F(Form1PluginTest, TabsInPluginTxtAndFolderNamesRunOnlyTheNamedProgram) {
    // The TAB in the name is shown as a space.
    AddPlugin("t", "x\tsh", "lyric ok");
    AddPlugin("tab\tsh", "InTab", "lyric bad");
    // The folders whose names hold a TAB or a backslash are not listed; the captions show one
    // plug-in.
    AddPlugin("back\\slash", "InBackslash", "lyric bad");
    Load();
    const QString marker = dir.filePath("expanded");
    // If a shell ran this lyric it would create the marker file.
    form->Song.Words[1] = "$(touch " + marker + ")";
    EXPECT_EQ(Captions(), QStringList({"x sh", "-", U(u"リロード(&R)")}));
    form->mnPlugin_Click(1);
    EXPECT_EQ(form->Song.Words.mid(1, 3), QStringList({"ok", "ok", "ok"}));
    EXPECT_EQ(TestFiles::Read(Folder("t") + "/runs"), "run\n");
    EXPECT_FALSE(QFile::exists(marker));
    // Neither unlisted folder's program ran.
    EXPECT_FALSE(QFile::exists(Folder("tab\tsh") + "/runs"));
    EXPECT_FALSE(QFile::exists(Folder("back\\slash") + "/runs"));
    EXPECT_EQ(prompts.Calls().size(), 0u);
}

// A crash, a FIFO or a link in the answer's place: the user is told which plug-in failed, at once,
// and the song is as it was.
TEST_F(Form1PluginTest, AHostileOrCrashedPluginsAnswerIsNotApplied) {
    AddPlugin("c", "Crash", "crash x");
    AddPlugin("f", "Fifo", "fifo");
    AddPlugin("z", "Zero", "zero");
    Load();
    const SongState start = form->Song.Snapshot();
    // The second and third messages go on past these texts, so only their starts are compared.
    const QString told[] = {U(u"プラグイン「Crash」: シグナル 9 で異常終了しました。結果は反映しません。"),
                            U(u"プラグイン「Fifo」: 通常のファイルではありません: "),
                            U(u"プラグイン「Zero」: リンクは読みません: ")};
    for (int item = 1; item <= 3; ++item) {
        SCOPED_TRACE(item);
        prompts.Clear();
        form->mnPlugin_Click(item);
        EXPECT_EQ(form->Song.Snapshot(), start);
        EXPECT_EQ(form->Song.History.Count(), 0);
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls()[0].title, U(u"予期せぬエラー"));
        EXPECT_TRUE(prompts.Calls()[0].prompt.startsWith(told[item - 1]))
            << prompts.Calls()[0].prompt.toStdString();
    }
}

}  // namespace
