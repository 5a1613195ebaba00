// The voice set manager window driven offscreen: its commands, table runs, playback and the launcher.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTreeWidget>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "../support/EditorSandbox.h"
#include "../support/WidgetApp.h"
#include "Form1.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "OtoSettings.h"
#include "VoicebankTestKit.h"
#include "frmVoicesetManager.h"
#include "modFileMap.h"

namespace {

// The mark the Frq column shows for a row whose table exists.
const QString kMark = QString::fromUtf8("○");

class ManagerTest : public ::testing::Test {
protected:
    // Eight samples are written, among them sub/ka.wav and KA.WAV, but only a.wav has an oto line,
    // so the scan in Form_Load must add the rest.
    void SetUp() override {
        modFileMap::TempFolder() = sandbox.temp;
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav", "sub/ka.wav", "KA.WAV"})
            bank.WriteBytes(name, "x");
        bank.WriteAnsi("oto.ini", {"a.wav=a,10,20,30,40,50"});
        form.Model.BankFolder = bank.Path();
        form.Model.CacheDir = cache.path();
        // The popup hook records the menu's object name in place of showing the menu.
        form.PopupMenu = [this](QMenu& menu, QPoint) { popups << menu.objectName(); };
        form.Form_Load();
    }
    void TearDown() override { modFileMap::TempFolder().clear(); }

    // Find gives -1 for a key with no row, which the deletion test relies on.
    int RowOf(const QString& key) const { return form.Model.List.Find(key); }
    QString Column(const QString& key, int column) const {
        return form.Model.List.Row(RowOf(key)).columns[column];
    }
    void Select(const QString& key) {
        form.SelectRow(RowOf(key));
        // The click after SelectRow loads the row into the text boxes, as a user's click would.
        form.ListView1_Click();
    }
    QPoint PointOf(int row) const {
        // The centre of the row's visual rect, used as the point of a simulated mouse release.
        return form.ListView1->visualItemRect(form.ListView1->topLevelItem(row)).center();
    }

    QTemporaryDir root;
    EditorSandbox sandbox{root.path()};
    TempBank bank;
    QTemporaryDir cache;
    PromptScript prompts;
    frmVoicesetManager form;
    QStringList popups;
};

TEST_F(ManagerTest, SetStoresClampedValuesAndDropsTheSampleCache) {
    // Cache files are matched by the sample's name whatever their leading number or pitch part;
    // the name "ab" is not a match for "a".
    for (const char* file : {"3_a_C4_100.wav", "a_D4_1.wav", "7_ab_C4_1.wav"}) TestFiles::Write(cache.path() + "/" + file, "x");
    Select("a.wav");
    form.txtOffset->setText("-20");
    form.txtFixedLen->setText("15.5");
    form.txtEndBlank->setText("-20");
    form.txtOffset2->setText("");
    form.txtOverlap->setText("");
    // A nonzero streak shows that Set ends it.
    form.Model.RegenAnswerCount = 4;
    form.cmdSet_Click();
    // The box keeps what was typed; only the stored row is clamped.
    EXPECT_EQ(form.txtOffset->text(), "-20");
    // -20 becomes 0 for the offset and an empty overlap becomes 0, while 15.5 and a negative blank
    // are stored as typed.
    EXPECT_EQ(Column("a.wav", OtoListEntry::Offset), "0");
    EXPECT_EQ(Column("a.wav", OtoListEntry::Consonant), "15.5");
    EXPECT_EQ(Column("a.wav", OtoListEntry::Blank), "-20");
    EXPECT_EQ(Column("a.wav", OtoListEntry::Overlap), "0");
    EXPECT_EQ(form.ListView1->topLevelItem(RowOf("a.wav"))->text(OtoListEntry::Offset), "0");
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files), QStringList{"7_ab_C4_1.wav"});
    EXPECT_EQ(form.Model.RegenAnswerCount, 0);
}

TEST_F(ManagerTest, RightClickedRowIsTheOneCopiedAndSelected) {
    Select("a.wav");
    const int target = RowOf("c.wav");
    // The right click is released over c.wav while a.wav is selected.
    form.ListView1_MouseUp(Qt::RightButton, PointOf(target));
    EXPECT_EQ(popups, QStringList{"mnSettei"});
    EXPECT_EQ(form.SelectedRow(), RowOf("a.wav"));  // a right click leaves the selection
    form.mnDup->trigger();
    // The copy's key is the source key with a number appended, and the source row becomes the
    // selected one.
    EXPECT_GE(RowOf("c.wav0"), 0);
    EXPECT_EQ(form.SelectedRow(), RowOf("c.wav"));
    EXPECT_EQ(form.ListView1->topLevelItemCount(), form.Model.List.Count());

    Select("a.wav");
    form.cmdCopy_Click();
    Select("a.wav");
    form.cmdCopy_Click();
    // Copying the same row twice takes the next free number: a.wav0, then a.wav1.
    EXPECT_GE(RowOf("a.wav0"), 0);
    EXPECT_GE(RowOf("a.wav1"), 0);
}

TEST_F(ManagerTest, MultipleSelectionDeletesExactlyTheSelectedRows) {
    form.SetMultiSelect(true);
    form.ListView1->clearSelection();
    // The keys are read before deleting, because the indexes 2 and 5 shift once rows go.
    const QString second = form.Model.List.Row(2).key, fifth = form.Model.List.Row(5).key;
    const int before = form.Model.List.Count();
    form.ListView1->topLevelItem(2)->setSelected(true);
    form.ListView1->topLevelItem(5)->setSelected(true);
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDel_Click();
    EXPECT_EQ(form.Model.List.Count(), before - 2);
    EXPECT_EQ(RowOf(second), -1);
    EXPECT_EQ(RowOf(fifth), -1);
    // The deletion is confirmed first, with an OK/Cancel information box.
    EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::OkCancel | MsgBoxStyle::Information);
}

TEST_F(ManagerTest, AliasFromFileNamesForEveryRow) {
    prompts.Answer(MsgBoxAnswer::Ok);
    form.txtAlias_DblClick();
    EXPECT_EQ(prompts.Texts().value(0), QString::fromUtf8("全てのエントリのファイル名（.wav抜き）をエイリアスに設定します"));
    // The folder part and the lowercase .wav are dropped from the key; in KA.WAV the uppercase
    // extension stays.
    EXPECT_EQ(Column("sub\\ka.wav", OtoListEntry::Alias), "ka");
    EXPECT_EQ(Column("KA.WAV", OtoListEntry::Alias), "KA.WAV");
    prompts.Answer(MsgBoxAnswer::Ok);
    // After its own confirmation, Label3's double click clears the aliases again.
    form.Label3_DblClick();
    EXPECT_EQ(Column("sub\\ka.wav", OtoListEntry::Alias), "");
}

TEST_F(ManagerTest, CtrlASelectsAllOnlyInMultipleSelection) {
    Select("a.wav");
    // 65 is the key code of A; in single selection Ctrl+A leaves one row selected.
    form.ListView1_KeyDown(65, Qt::ControlModifier);
    EXPECT_EQ(form.SelectedRows().size(), 1);
    EXPECT_FALSE(form.mnSelectAll->isVisible());
    form.mnMultiSelect_Click();
    EXPECT_TRUE(form.mnMultiSelect->isChecked());
    form.ListView1_KeyDown(65, Qt::ControlModifier);
    EXPECT_EQ(form.SelectedRows().size(), form.Model.List.Count());
}

TEST_F(ManagerTest, OpenAsksOnlyForAnotherFoldersFile) {
    TempBank other;
    other.WriteAnsi("x.ini", {"b.wav=fromOther,1"});
    // A file from another folder brings a second question, after the file dialog; Cancel there
    // leaves the rows as they were.
    prompts.AnswerFile(other.Path("x.ini")).Answer(MsgBoxAnswer::Cancel);
    form.mnOpen_Click();
    EXPECT_EQ(prompts.Calls().size(), 2u);
    EXPECT_EQ(Column("b.wav", OtoListEntry::Alias), "");
    prompts.AnswerFile(other.Path("x.ini")).Answer(MsgBoxAnswer::Ok);
    form.mnOpen_Click();
    EXPECT_EQ(Column("b.wav", OtoListEntry::Alias), "fromOther");

    bank.WriteAnsi("own.ini", {"c.wav=own,1"});
    prompts.Clear();
    // A file in the bank's own folder loads with no question, so the file dialog is the one
    // prompt.
    prompts.AnswerFile(bank.Path("own.ini"));
    form.mnOpen_Click();
    EXPECT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(Column("c.wav", OtoListEntry::Alias), "own");
}

TEST_F(ManagerTest, FailedSaveAsIsReportedAndCancelStaysSilent) {
    // Cancelling the file dialog ends Save As with no further prompt.
    prompts.AnswerFile(std::nullopt);
    form.mnSaveAs_Click();
    EXPECT_EQ(prompts.Calls().size(), 1u);
    prompts.AnswerFile(bank.Path("missing-folder/x.ini"));
    form.mnSaveAs_Click();
    // The second Save As makes the second and third calls, and the failed write is reported in the
    // third.
    ASSERT_EQ(prompts.Calls().size(), 3u);
    EXPECT_EQ(prompts.Calls()[2].title, QString::fromUtf8("予期しないエラー"));
}

// OK writes while the window is open: a failed write names the file and keeps the window and its rows.
TEST_F(ManagerTest, AFailedSaveKeepsTheWindowAndEveryRowAndNamesTheFile) {
    const QByteArray before = bank.ReadBytes("oto.ini");
    const struct {
        const char* what;
        std::function<void()> spoil, mend;
        QString description;
    } cases[] = {
        {"full disk",
         [] {
             // The hook fails only the write step, with ENOSPC, and lets every other step of the
             // save go through.
             Fs::SetWriteFaultHook([](Fs::WriteStep s) { return s == Fs::WriteStep::Write ? ENOSPC : 0; });
         },
         [] { Fs::SetWriteFaultHook({}); }, "Device I/O error"},
        {"read-only file", [this] { QFile::setPermissions(bank.Path("oto.ini"), QFile::ReadOwner); },
         [this] { QFile::setPermissions(bank.Path("oto.ini"), QFile::ReadOwner | QFile::WriteOwner); },
         "Path/File access error"},
    };
    for (const auto& c : cases) {
        bool accepted = false;
        // Connected anew in each case and disconnected at its end, since the lambda holds a
        // reference to this iteration's accepted.
        QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
        Select("b.wav");
        form.txtAlias->setText("edited");
        form.cmdSet_Click();
        const int rows = form.Model.List.Count();
        prompts.Clear();
        c.spoil();
        form.cmdOK_Click();
        // The fault is undone right after OK, so the next case and the final OK start from a
        // working file.
        c.mend();
        EXPECT_FALSE(accepted) << c.what;
        EXPECT_FALSE(form.OkFlag) << c.what;
        ASSERT_EQ(prompts.Calls().size(), 1u) << c.what;
        // The prompt is the error's description, a newline, then the full path of the file that
        // could not be written.
        EXPECT_EQ(prompts.Calls()[0].prompt, c.description + "\n" + bank.Path("oto.ini")) << c.what;
        EXPECT_EQ(prompts.Calls()[0].title, QString::fromUtf8("予期しないエラー"));
        EXPECT_EQ(form.Model.List.Count(), rows) << c.what;
        EXPECT_EQ(Column("b.wav", OtoListEntry::Alias), "edited") << c.what;
        EXPECT_EQ(bank.ReadBytes("oto.ini"), before) << c.what;
        // Filtering on "oto", hidden files included, catches any temporary or backup file left
        // next to oto.ini.
        EXPECT_EQ(QDir(bank.Path()).entryList(QDir::Files | QDir::Hidden).filter("oto"),
                  QStringList{"oto.ini"});
        QObject::disconnect(&form, &QDialog::accepted, nullptr, nullptr);
    }
    // With the hook cleared and the permissions restored, the same form now writes the edited
    // alias.
    form.cmdOK_Click();  // space freed: OK again writes and closes
    EXPECT_TRUE(form.OkFlag);
    EXPECT_TRUE(bank.ReadBytes("oto.ini").contains("b.wav=edited,"));
}

TEST_F(ManagerTest, OpeningABankWithBytesThatAreNotCp932SaysSo) {
    // The UTF-8 bytes of a Japanese character are not valid CP932, so loading must report the
    // file.
    bank.WriteBytes("oto.ini", "a.wav=" + QString::fromUtf8("あ").toUtf8() + ",1,2,3,4,5\r\n");
    prompts.Clear();
    form.Form_Load();
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_TRUE(prompts.Calls()[0].prompt.contains(bank.Path("oto.ini")));
    EXPECT_TRUE(prompts.Calls()[0].prompt.contains("CP932"));
    // WriteAnsi's bytes are valid CP932, and loading them raises no prompt.
    bank.WriteAnsi("oto.ini", {QString::fromUtf8("a.wav=あ,1,2,3,4,5")});
    prompts.Clear();
    form.Form_Load();
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(ManagerTest, EveryColumnHeaderShowsWhole) {
    // Covers each column from Name through Frq.
    for (int c = OtoListEntry::Name; c <= OtoListEntry::Frq; ++c)
        EXPECT_GE(form.ListView1->columnWidth(c), form.ListView1->header()->sectionSizeHint(c))
            << form.ListView1->headerItem()->text(c).toStdString();
}

class RegenTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        // The fake resampler logs each argument list it gets to log.
        GlobalSettings::App().Tool2Path = FakeResampler(tools.path(), log);
    }
    QTemporaryDir tools;
    const QString log = tools.path() + "/log";
};

TEST_F(RegenTest, SingleRowRunGetsTheArgumentListAndMarksOnlyAMadeTable) {
    Select("b.wav");
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    // The output path is nul, so only the table is kept from the run.
    EXPECT_EQ(LogLines(log), QStringList{"[" + bank.Path() + "\\b.wav][nul][100][100][GN][0][100]"});
    EXPECT_EQ(Column("b.wav", OtoListEntry::Frq), kMark);
    EXPECT_TRUE(form.cmdFreqList->isEnabled());
    EXPECT_TRUE(form.cmdDeleteFreqList->isEnabled());
    // A single-row OK answer starts a streak at 1.
    EXPECT_EQ(form.Model.RegenAnswerCount, 1);

    // A run that makes no table, or ends with an error, gets no mark and says so.
    for (const char* script : {"exit 0", "exit 3"}) {
        // Exiting with 0 without writing a table and exiting with 3 must both give no mark and a
        // failure message as the second prompt.
        GlobalSettings::App().Tool2Path = TestFiles::Script(tools.path() + "/silent", script);
        Select("c.wav");
        prompts.Clear();
        prompts.Answer(MsgBoxAnswer::Ok);
        form.cmdDeleteFreqList_Click();
        EXPECT_EQ(Column("c.wav", OtoListEntry::Frq), "");
        EXPECT_FALSE(form.cmdFreqList->isEnabled());
        EXPECT_EQ(prompts.Texts().value(1), QString::fromUtf8("「c.wav」の周波数表を作成できませんでした。"))
            << script;
    }
}

// Regenerating a table marked read-only keeps it and says so, as the editor's own writers refuse it.
TEST_F(RegenTest, ATableMarkedReadOnlyIsKeptAndNamed) {
    // The real resampler runs here, so the refusal to write the read-only table is its own.
    GlobalSettings::App().Tool2Path = QString(VOKO_BIN) + "/resampler";
    bank.WriteBytes("b.wav", TestFiles::ToneWav(8000));
    bank.WriteBytes("b_wav.frq", "kept");
    ASSERT_TRUE(QFile::setPermissions(bank.Path("b_wav.frq"), QFile::ReadOwner | QFile::ReadGroup));
    Select("b.wav");
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    EXPECT_EQ(prompts.Texts().value(1), QString::fromUtf8("「b.wav」の周波数表を作成できませんでした。"));
    EXPECT_EQ(bank.ReadBytes("b_wav.frq"), "kept");
}

TEST_F(RegenTest, StreakOpensTheBatchGeneratorAfterTenEqualAnswers) {
    Select("b.wav");
    // Ok takes the count from 0 to 1 and then to 2; the Cancel sets it back to 0, and the next
    // Cancel starts a new streak at -1.
    for (int a : {MsgBoxAnswer::Ok, MsgBoxAnswer::Ok, MsgBoxAnswer::Cancel}) prompts.Answer(a);
    for (int i = 0; i < 3; ++i) form.cmdDeleteFreqList_Click();
    EXPECT_EQ(form.Model.RegenAnswerCount, 0);
    prompts.Answer(MsgBoxAnswer::Cancel);
    form.cmdDeleteFreqList_Click();
    EXPECT_EQ(form.Model.RegenAnswerCount, -1);
    Select("c.wav");  // selecting keeps the streak
    EXPECT_EQ(form.Model.RegenAnswerCount, -1);
    // Nine more Cancels take the count from -1 to -10.
    for (int i = 0; i < 9; ++i) {
        prompts.Answer(MsgBoxAnswer::Cancel);
        form.cmdDeleteFreqList_Click();
    }
    EXPECT_EQ(form.Model.RegenAnswerCount, -10);
    prompts.Clear();
    QStringList opened;
    {
        ModalDialogs::ScopedHook hook([&](QDialog& d) { opened << d.objectName(); });
        // The eleventh click asks nothing: it opens frmFreqGen and resets the count to 0.
        form.cmdDeleteFreqList_Click();
    }
    EXPECT_EQ(opened, QStringList{"frmFreqGen"});
    EXPECT_EQ(form.Model.RegenAnswerCount, 0);
    EXPECT_TRUE(prompts.Calls().empty());

    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    form.cmdSet_Click();  // another command restarts the streak
    EXPECT_EQ(form.Model.RegenAnswerCount, 0);
}

TEST_F(RegenTest, SelectedRowsRunOneAfterAnotherAndOnlyMadeTablesAreMarked) {
    form.SetMultiSelect(true);
    form.ListView1->clearSelection();
    // d.wav is selected but has no sample, so no run is made for it and it gets no mark.
    QFile::remove(bank.Path("d.wav"));
    for (const char* key : {"b.wav", "c.wav", "d.wav"}) form.ListView1->topLevelItem(RowOf(key))->setSelected(true);
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    const QStringList runs = LogLines(log);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].startsWith("[" + bank.Path() + "\\b.wav]"));
    EXPECT_TRUE(runs[1].startsWith("[" + bank.Path() + "\\c.wav]"));
    EXPECT_EQ(Column("b.wav", OtoListEntry::Frq), kMark);
    EXPECT_EQ(Column("c.wav", OtoListEntry::Frq), kMark);
    EXPECT_EQ(Column("d.wav", OtoListEntry::Frq), "");
    // A run over several rows leaves the streak at 0, where a single-row OK gives 1.
    EXPECT_EQ(form.Model.RegenAnswerCount, 0);
}

TEST_F(RegenTest, ASampleNamedInCp932BytesOnDiskRegenerates) {
    const QByteArray folder = QFile::encodeName(bank.Path()) + "/";
    FILE* sample = std::fopen((folder + "\x82\xa0.wav").constData(), "w");  // あ.wav in CP932
    ASSERT_NE(sample, nullptr);
    std::fclose(sample);
    // The CP932 oto line must match the file whose name is in raw bytes on disk.
    bank.WriteAnsi("oto.ini", {QString::fromUtf8("あ.wav=あ,1,2,3,4,5")});
    form.Model.ScanVoiceFolder();
    form.FillList();
    const QString name = QString::fromUtf8("あ.wav");
    ASSERT_GE(RowOf(name), 0);
    EXPECT_EQ(Column(name, OtoListEntry::Alias), QString::fromUtf8("あ"));
    Select(name);
    prompts.Clear();
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    EXPECT_EQ(Column(name, OtoListEntry::Frq), kMark);
    EXPECT_EQ(prompts.Calls().size(), 1u);  // the question only: no failure
    struct stat st;
    // The table is named from the sample's bytes with _wav.frq added.
    EXPECT_EQ(::stat((folder + "\x82\xa0_wav.frq").constData(), &st), 0);
}

// The resampler itself makes the tables of samples named by their CP932 bytes, one row or many: ソ (83 5C)
// and 表 (95 5C) end in a 0x5C byte that is no separator, あ (82 A0) does not.
TEST_F(ManagerTest, TheResamplerMakesTablesOfSamplesNamedInCp932Bytes) {
    GlobalSettings::App().Tool2Path = QStringLiteral(VOKO_BIN "/resampler");
    const QByteArray folder = QFile::encodeName(bank.Path()) + "/";
    // The bank folder is removed at the end by RemovedAtEnd.
    const TestFiles::RemovedAtEnd removed(bank.Path());
    const QByteArray names[] = {"\x83\x5c", "\x95\x5c", "\x82\xa0"};
    for (const QByteArray& name : names)
        ASSERT_TRUE(TestFiles::WriteNamedInBytes(folder + name + ".wav", TestFiles::ToneWav(4410)));
    // Only the first name has an oto line; the rows for the other two come from the folder scan.
    bank.WriteAnsi("oto.ini", {QString::fromUtf8("ソ.wav=ソ,1,2,3,4,5")});
    form.Model.ScanVoiceFolder();
    form.FillList();
    const auto tableMade = [&](const QByteArray& name) {
        struct stat st;
        return ::stat((folder + name + "_wav.frq").constData(), &st) == 0 && st.st_size > 40;
    };

    const QString so = QString::fromUtf8("ソ.wav");
    Select(so);
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    EXPECT_EQ(prompts.Calls().size(), 1u);  // the question only: no failure
    EXPECT_EQ(Column(so, OtoListEntry::Frq), kMark);
    EXPECT_TRUE(tableMade(names[0]));

    form.SetMultiSelect(true);
    form.ListView1->clearSelection();
    for (const char* key : {"表.wav", "あ.wav"})
        form.ListView1->topLevelItem(RowOf(QString::fromUtf8(key)))->setSelected(true);
    prompts.Clear();
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    EXPECT_EQ(prompts.Calls().size(), 1u);
    for (const char* key : {"表.wav", "あ.wav"})
        EXPECT_EQ(Column(QString::fromUtf8(key), OtoListEntry::Frq), kMark);
    EXPECT_TRUE(tableMade(names[1]));
    EXPECT_TRUE(tableMade(names[2]));
}

TEST_F(RegenTest, ABankPathWithShellCharactersStaysOneArgument) {
    TempBank odd;
    // The folder name holds spaces, quotes, a variable and a command separator.
    const QString folder = odd.Path("my \"bank\" $HOME; touch pwned");
    QDir().mkpath(folder);
    TestFiles::Write(folder + "/a.wav", "x");
    form.Model.BankFolder = folder;
    form.Model.ScanVoiceFolder();
    form.FillList();
    Select("a.wav");
    prompts.Answer(MsgBoxAnswer::Ok);
    form.cmdDeleteFreqList_Click();
    EXPECT_EQ(LogLines(log), QStringList{"[" + folder + "\\a.wav][nul][100][100][GN][0][100]"});
    EXPECT_TRUE(QFile::exists(folder + "/a_wav.frq"));
    // Had the path been split by a shell, the touch would have made this file.
    EXPECT_FALSE(QFile::exists(odd.Path("pwned")));
}

TEST_F(ManagerTest, PlaybackAndFolderViewGoThroughTheDesktop) {
    RecordingPlayer player;
    RecordingBrowser browser;
    Select("a.wav");
    // A plain name is played straight from the bank.
    form.ListView1_DblClick();
    EXPECT_EQ(player.calls, QStringList{"play " + bank.Path() + "\\a.wav"});

    bank.WriteBytes("x!y.wav", "RIFFdata");
    form.Model.ScanVoiceFolder();
    form.FillList();
    player.calls.clear();
    Select("x!y.wav");
    form.ListView1_DblClick();
    const QString temp = sandbox.temp + "\\temp.wav";
    // A name with "!" is played through a copy: any earlier temp.wav is closed, the sample is
    // copied there and then played.
    EXPECT_EQ(player.calls, (QStringList{"close " + temp, "open+play " + temp}));
    EXPECT_EQ(TestFiles::Read(sandbox.temp + "/temp.wav"), "RIFFdata");

    form.mnOpenFolder_Click();
    form.SetMultiSelect(true);
    // In single selection the selected file is shown in its folder; in multiple selection the bank
    // folder is opened.
    form.mnOpenFolder_Click();
    EXPECT_EQ(browser.calls, (QStringList{"show " + bank.Path() + "\\x!y.wav", "open " + bank.Path()}));
}

// ShowDialog through the modal hook: OK writes, Cancel does not, a failed write keeps it from closing.
TEST(ManagerShowDialog, OkWritesCancelDoesNotAndFailuresReachTheCaller) {
    PromptScript prompts;
    TempBank bank;
    bank.WriteBytes("a.wav", "x");
    bank.WriteBytes("sub/b.wav", "x");
    const auto press = [](bool ok) {
        return ModalDialogs::ScopedHook([ok](QDialog& d) {
            auto& form = static_cast<frmVoicesetManager&>(d);
            ok ? form.cmdOK_Click() : form.cmdClose_Click();
        });
    };
    {
        auto hook = press(false);
        // Close returns false and writes no oto.ini.
        EXPECT_FALSE(frmVoicesetManager::ShowDialog(bank.Path(), "", "", "", "", false));
        EXPECT_FALSE(QFile::exists(bank.Path("oto.ini")));
    }
    {
        auto hook = press(true);
        EXPECT_TRUE(frmVoicesetManager::ShowDialog(bank.Path(), "", "", "", "", false));
        // OK writes one oto.ini per folder with a row for each sample found, with empty fields and
        // CRLF line ends.
        EXPECT_EQ(bank.ReadBytes("oto.ini"), "a.wav=,,,,,\r\n");
        EXPECT_EQ(bank.ReadBytes("sub/oto.ini"), "b.wav=,,,,,\r\n");
    }
    bank.WriteAnsi("sub/oto.ini", {"b.wav=kept,1,2,3,4,5"});
    const QByteArray before = bank.ReadBytes("sub/oto.ini");
    ReadOnlyFolder readOnly(bank.Path("sub"));
    // Works() can report false where folder permissions are not enforced, and Missing() says why.
    ASSERT_TRUE(readOnly.Works()) << readOnly.Missing();
    auto hook = press(true);
    prompts.Clear();
    // A write that fails in a read-only subfolder keeps the dialog from closing with success,
    // names the file, and leaves no stray file beside it.
    EXPECT_FALSE(frmVoicesetManager::ShowDialog(bank.Path(), "", "", "", "", false));
    EXPECT_TRUE(prompts.Texts().value(0).endsWith(bank.Path("sub/oto.ini")));
    EXPECT_EQ(bank.ReadBytes("sub/oto.ini"), before);
    EXPECT_EQ(QDir(bank.Path("sub")).entryList(QDir::Files | QDir::Hidden), (QStringList{"b.wav", "oto.ini"}));
}

TEST(ManagerShowDialog, LoadSelectsTheLyricBeforeItsMappedAlias) {
    PromptScript prompts;
    TempBank bank;
    for (const char* name : {"a.wav", "b.wav"}) bank.WriteBytes(name, "x");
    bank.WriteAnsi("oto.ini", {QString::fromUtf8("a.wav=あ↑,1"), QString::fromUtf8("b.wav=あ,2")});
    QString shown;
    ModalDialogs::ScopedHook hook([&](QDialog& d) { shown = static_cast<frmVoicesetManager&>(d).txtName->text(); });
    // Both names arrive padded with spaces; the row shown is b.wav, that of the mapped alias, not
    // a.wav, that of the lyric.
    frmVoicesetManager::ShowDialog(bank.Path(), QString::fromUtf8(" あ↑ "), QString::fromUtf8(" あ"), "", "", false);
    EXPECT_EQ(shown, "b.wav");
}

// The main window's launcher.
class EditAliasTest : public ::testing::Test {
protected:
    // The Ctrl state is read through the hook, so the test sets it with ctrl; TearDown puts back a
    // hook that reports it released.
    void SetUp() override {
        form.Form_Load();
        Form1::CtrlKeyDown = [this] { return ctrl; };
    }
    void TearDown() override { Form1::CtrlKeyDown = [] { return false; }; }
    QTemporaryDir root;
    EditorSandbox sandbox{root.path()};
    PromptScript prompts;
    Form1 form;
    bool ctrl = false;
};

TEST_F(EditAliasTest, WithoutAVoiceFolderNothingOpens) {
    // With no voice folder, the launcher shows a message in place of the dialog.
    form.Song.VoiceDir.clear();
    bool opened = false;
    ModalDialogs::ScopedHook hook([&](QDialog&) { opened = true; });
    form.mnEditAlias->trigger();
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompts.Texts().value(0),
              QString::fromUtf8("音声フォルダが設定されていません。プロジェクトの設定で音声ファイルの場所を設定してください。"));
}

TEST_F(EditAliasTest, CtrlListsLinesOnlyAndOkReloadsTheIndex) {
    TempBank bank;
    bank.WriteBytes("a.wav", "x");
    bank.WriteBytes("b.wav", "x");
    bank.WriteAnsi("oto.ini", {"a.wav=a,1"});
    form.Song.VoiceDir = bank.Path();
    // The index is loaded first, so the reload after OK is what makes the new alias findable.
    OtoSettings::LoadOtoIni(bank.Path());
    // With Ctrl held, only the samples that have a line in oto.ini are listed, so b.wav is left
    // out.
    ctrl = true;
    QStringList listed;
    QString cacheDir;
    ModalDialogs::ScopedHook hook([&](QDialog& d) {
        auto& m = static_cast<frmVoicesetManager&>(d);
        for (const OtoListEntry& row : m.Model.List.Rows()) listed << row.key;
        cacheDir = m.Model.CacheDir;
        // Text typed before any row is selected is overwritten when the click loads row 0, so it
        // is typed again after.
        m.txtAlias->setText("renamed");
        m.SelectRow(0);
        m.ListView1_Click();
        m.txtAlias->setText("renamed");
        m.cmdSet_Click();
        m.cmdOK_Click();
    });
    form.mnEditAlias_Click();
    EXPECT_EQ(listed, QStringList{"a.wav"});
    // The cache is the song's temp folder with temp.cache appended, joined with a backslash.
    EXPECT_EQ(cacheDir, form.Song.TempFolder + "\\temp.cache");
    QString key = "renamed";
    EXPECT_EQ(OtoSettings::FindOtoEntry(key).value(0), "a.wav");
}

}  // namespace
