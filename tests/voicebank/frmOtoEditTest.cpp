// The oto entry editor over the voice set manager, and the manager's estimation command, offscreen.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "../support/EditorSandbox.h"
#include "../support/WidgetApp.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "SampleFiles.h"
#include "ScrollBar.h"
#include "Twips.h"
#include "VoicebankTestKit.h"
#include "frmOtoEdit.h"
#include "frmVoicesetManager.h"
#include "modFileMap.h"

namespace {

class OtoEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the module-wide temp folder at the sandbox so the preview's temp.wav is written
        // there; TearDown clears it again so later tests do not inherit a folder that no longer
        // exists.
        modFileMap::TempFolder() = sandbox.temp;
        bank.WriteBytes("a.wav", TestFiles::ToneWav(44100));
        bank.WriteBytes("b.wav", TestFiles::ToneWav(22050));
        // The fields after the alias are offset, consonant, blank, preutterance and overlap, the
        // order in which the column checks below read them back; c.wav gets a line but no sample
        // file.
        bank.WriteAnsi("oto.ini", {"a.wav=a,100,50,200,60,30", "b.wav=b,10,20,30,40,50", "c.wav=c,1,2,3,4,5"});
        owner.Model.BankFolder = bank.Path();
        owner.Model.CacheDir = cache.path();
        // Form_Load comes only after both folders are set, because loading reads the bank's
        // oto.ini and fills ListView1 from BankFolder.
        owner.Form_Load();
    }
    void TearDown() override { modFileMap::TempFolder().clear(); }

    // Runs the editor on the owner's selected row; body gets the open form.
    bool Edit(const std::function<void(frmOtoEdit&)>& body) {
        // The hook runs body on the modal form in place of an event loop; the cast holds only
        // while the editor is the one dialog shown during the call.
        ModalDialogs::ScopedHook hook([&](QDialog& d) { body(static_cast<frmOtoEdit&>(d)); });
        QString folder = owner.Model.BankFolder, cacheDir = owner.Model.CacheDir;
        QTreeWidget* list = owner.ListView1;
        // ShowDialog's result is returned as is; with no selected row it is false and the hook
        // never runs.
        return frmOtoEdit::ShowDialog(folder, cacheDir, owner, list);
    }
    void Select(const QString& key) { owner.SelectRow(owner.Model.List.Find(key)); }
    QString Column(const QString& key, int column) const {
        return owner.Model.List.Row(owner.Model.List.Find(key)).columns[column];
    }
    // Drags a handle so that its centre lies at sample position p.
    static void DragTo(frmOtoEdit& f, int handle, double p, Qt::MouseButton release = Qt::LeftButton) {
        // The press is at x = 60 inside the label. The move is the gap between the wanted left
        // edge (p / Z - S - 60) and the current left, so the point 60 units right of the new left
        // edge falls on p / Z - S, the view position of sample p.
        f.Label1_MouseDown(handle, Qt::LeftButton, 60, 100);
        const double left = Twips::Left(*f.Label1[handle]);
        f.Label1_MouseMove(handle, 60 + (p / f.View.Z - f.View.S - 60) - left, 100);
        (void)release;
        // MouseUp takes no button: any release ends the drag and stores the values.
        f.Label1_MouseUp(handle);
    }

    // Members are built in this order, so root exists before the sandbox is made from it, and
    // owner, declared last, is built after every folder and destroyed before them.
    QTemporaryDir root;
    EditorSandbox sandbox{root.path()};
    TempBank bank;
    QTemporaryDir cache;
    PromptScript prompts;
    frmVoicesetManager owner;
};

TEST_F(OtoEditTest, NoSelectedRowShowsNothing) {
    // Both the selection and the current item are cleared, so neither can name a row for the
    // editor.
    owner.ListView1->clearSelection();
    owner.ListView1->setCurrentItem(nullptr);
    bool shown = false;
    EXPECT_FALSE(Edit([&](frmOtoEdit&) { shown = true; }));
    EXPECT_FALSE(shown);
}

TEST_F(OtoEditTest, ReleaseStoresAllFiveColumnsAndDropsTheCache) {
    // This cache file for A.WAV is written before that sample exists; it must survive the edit of
    // a.wav, since the two names differ in case.
    TestFiles::Write(cache.path() + "/1_A.WAV_C4_1.wav", "x");
    bank.WriteBytes("A.WAV", TestFiles::ToneWav(44100));
    // Rescanning and refilling gives the new A.WAV its own row next to a.wav.
    owner.Model.ScanVoiceFolder();
    owner.FillList();
    // Of these two files, only the one named after a.wav is expected to be removed by the edit.
    for (const char* file : {"3_a_C4_1.wav", "4_b_C4_1.wav"}) TestFiles::Write(cache.path() + "/" + file, "x");
    Select("a.wav");
    // ShowParams loads the row into the owner's text boxes, which the check on txtOffset2 below
    // reads after the edit.
    owner.ShowParams();
    QString caption;
    Edit([&](frmOtoEdit& f) {
        caption = f.windowTitle();
        EXPECT_EQ(f.HScroll1->Value(), 27);  // round(4410 / 2 / 60 - 10)
        DragTo(f, OtoView::Pre, 4410 + 0.0025 * 44100);  // 2.5 ms after the offset
    });
    EXPECT_EQ(caption, "a.wav");
    EXPECT_EQ(Column("a.wav", OtoListEntry::Offset), "100");
    EXPECT_EQ(Column("a.wav", OtoListEntry::Consonant), "50");
    EXPECT_EQ(Column("a.wav", OtoListEntry::Blank), "200");
    // The preutterance is stored relative to the offset in ms: the drag ends 110.25 samples, 2.5
    // ms at 44100, after it, and the column reads 3.
    EXPECT_EQ(Column("a.wav", OtoListEntry::Pre), "3");
    EXPECT_EQ(Column("a.wav", OtoListEntry::Overlap), "30");
    EXPECT_EQ(owner.txtOffset2->text(), "3");  // the owner's boxes follow
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files), (QStringList{"1_A.WAV_C4_1.wav", "4_b_C4_1.wav"}));

    // Exact case: "A.WAV" keeps its extension in the cache name.
    Select("A.WAV");
    // 0.0006 * 44100 = 26.46 samples, or 0.6 ms, which is stored as 1.
    Edit([&](frmOtoEdit& f) { DragTo(f, OtoView::Offset, 0.0006 * 44100); });
    EXPECT_EQ(Column("A.WAV", OtoListEntry::Offset), "1");
    EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files), QStringList{"4_b_C4_1.wav"});
}

TEST_F(OtoEditTest, OnlyALeftPressStartsADragAndAnyReleaseStores) {
    Select("a.wav");
    Edit([&](frmOtoEdit& f) {
        // A right press must not start a drag, so the release that follows stores nothing and
        // leaves Changed false.
        f.Label1_MouseDown(OtoView::Offset, Qt::RightButton, 60, 10);
        EXPECT_FALSE(f.Dragging);
        f.Label1_MouseUp(OtoView::Offset);
        EXPECT_FALSE(f.Changed);
        f.Label1_MouseDown(OtoView::Blank, Qt::LeftButton, 60, 10);
        EXPECT_TRUE(f.Dragging);
        // While a handle is dragged, Label5 shows that handle's name and is hidden again on
        // release.
        EXPECT_TRUE(f.Label5->isVisibleTo(&f));
        EXPECT_EQ(f.Label5->text(), QString::fromUtf8("右ブランク(End of Data)"));
        f.Label1_MouseUp(OtoView::Blank);  // whatever button was released
        EXPECT_FALSE(f.Dragging);
        EXPECT_TRUE(f.Changed);
        EXPECT_FALSE(f.Label5->isVisibleTo(&f));
    });
}

TEST_F(OtoEditTest, StepsThroughRowsKeepingAMissingSamplesPredecessor) {
    Select("a.wav");
    QStringList captions;
    QList<double> offsets;
    Edit([&](frmOtoEdit& f) {
        f.cmdUp_Click();  // the first row only reloads
        captions << f.windowTitle();
        f.cmdDn_Click();
        captions << f.windowTitle();
        // The second offset recorded equals the first, because c.wav's missing sample leaves
        // b.wav's values in the view.
        offsets << f.View.Values[OtoView::Offset];
        f.cmdDn_Click();  // c.wav has no sample: b.wav stays shown
        captions << f.windowTitle();
        offsets << f.View.Values[OtoView::Offset];
        f.cmdDn_Click();  // the last row only reloads
        f.cmdZoomIn_Click();
        EXPECT_EQ(f.View.Z, 1);
    });
    EXPECT_EQ(captions, (QStringList{"a.wav", "b.wav", "b.wav"}));
    EXPECT_EQ(offsets, (QList<double>{441, 441}));
    // The owner's selection still moves on to c.wav, even though the editor keeps showing b.wav.
    EXPECT_EQ(owner.txtName->text(), "c.wav");
}

TEST_F(OtoEditTest, MissingSampleAtTheFirstOpeningShowsEmptyCaptionAndZeros) {
    Select("c.wav");
    Edit([&](frmOtoEdit& f) {
        EXPECT_EQ(f.windowTitle(), "");
        for (double v : f.View.Values) EXPECT_EQ(v, 0);
    });
}

// The fake resampler logs each argument list it gets, and RecordingPlayer records the play and
// close requests in place of real playback.
TEST_F(OtoEditTest, PreviewRendersFromTheOffsetToTheBlank) {
    QTemporaryDir tools;
    const QString log = tools.path() + "/log";
    GlobalSettings::App().Tool2Path = FakeResampler(tools.path(), log);
    RecordingPlayer player;
    Select("a.wav");
    // The expected render target is joined with a backslash, the way the editor builds the paths
    // it passes on, so the log and player lines must match it exactly.
    const QString temp = sandbox.temp + "\\temp.wav";
    Edit([&](frmOtoEdit& f) { f.Label2_DblClick(); });
    EXPECT_EQ(LogLines(log), QStringList{"[" + bank.Path() + "\\a.wav][" + temp + "][100][100][N][100][700]"});
    EXPECT_EQ(player.calls, QStringList{"play " + temp});

    // Nothing left to render: no run, but the alias holding temp.wav is still closed.
    QFile::remove(log);
    player.calls.clear();
    Edit([&](frmOtoEdit& f) {
        // Setting the blank to L leaves an empty span between offset and blank, so no render may
        // run.
        f.View.Values[OtoView::Blank] = f.View.L;
        f.Label2_DblClick();
    });
    EXPECT_TRUE(LogLines(log).isEmpty());
    EXPECT_EQ(player.calls, QStringList{"close " + temp});

    // No output: nothing played, nothing said.
    GlobalSettings::App().Tool2Path = TestFiles::Script(tools.path() + "/silent", "exit 0");
    player.calls.clear();
    Edit([&](frmOtoEdit& f) { f.Label2_DblClick(); });
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_TRUE(prompts.Calls().empty());
}

// ---- The estimation command of the manager ----

void WriteTable(const QString& sample, int frames) {
    FrqHeader header;
    header.frameCount = frames;
    header.averageFreq = 200;
    QList<double> data;
    for (int k = 0; k < frames; ++k) data << (k >= 5 ? 200.0 : 55.0) << (k >= 5 && k < 10 ? 1000.0 : 1.0);
    SampleFiles::WriteFrqTable(header, data, sample);
}

class EstimateTest : public OtoEditTest {
protected:
    void SetUp() override {
        OtoEditTest::SetUp();
        // c.wav now has a sample, so all three rows can be estimated; of the three, only a.wav has
        // a table.
        bank.WriteBytes("c.wav", TestFiles::ToneWav(100));
        // Empty parameter fields give the estimation blank columns to fill.
        bank.WriteAnsi("oto.ini", {"a.wav=a,,,,,", "b.wav=b,,,,,", "c.wav=c,,,,,"});
        WriteTable(bank.Path("a.wav"), 40);
        owner.Model.ScanVoiceFolder();
        owner.FillList();
        // The fake resampler is handed the path of prepared_wav.frq, which the next call fills by
        // writing a table for prepared.wav.
        GlobalSettings::App().Tool2Path = FakeResampler(tools.path(), log, prepared);
        WriteTable(tools.path() + "/prepared.wav", 40);
    }
    QTemporaryDir tools;
    const QString log = tools.path() + "/log";
    const QString prepared = tools.path() + "/prepared_wav.frq";
    // Each table question is the sample's file name followed by this text, asking whether to make
    // the table, with No skipping the row and Cancel ending the run.
    const QString question = QString::fromUtf8("の周波数表を作成しますか？\n「いいえ」：スキップ\n「キャンセル」：処理を中断");
};

TEST_F(EstimateTest, CancelFirstChangesNothing) {
    prompts.Answer(MsgBoxAnswer::Cancel);
    // The first prompt is the start confirmation; Cancel there must leave every row untouched.
    owner.Form_DblClick();
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("パラメータの推定を行います")});
    EXPECT_EQ(Column("a.wav", OtoListEntry::Offset), "");
}

TEST_F(EstimateTest, MissingTablesAreMadeSkippedOrStopTheRun) {
    // b: Yes makes its table with the list and it is read again; c: No skips it.
    prompts.Answer(MsgBoxAnswer::Ok).Answer(MsgBoxAnswer::Yes).Answer(MsgBoxAnswer::No);
    owner.Form_DblClick();
    EXPECT_EQ(prompts.Texts(), (QStringList{QString::fromUtf8("パラメータの推定を行います"), "b.wav" + question,
                                            "c.wav" + question}));
    EXPECT_EQ(LogLines(log), QStringList{"[" + bank.Path() + "\\b.wav][" + sandbox.temp +
                                         "\\temp.wav][100][100][GN][0][100]"});
    EXPECT_EQ(Column("a.wav", OtoListEntry::Offset), "29");
    EXPECT_EQ(Column("b.wav", OtoListEntry::Offset), "29");
    EXPECT_EQ(Column("c.wav", OtoListEntry::Offset), "");
    EXPECT_EQ(owner.SelectedRow(), 2);  // every visited row was selected in turn

    // Cancel at a table question stops there; rows before keep their values.
    for (const char* key : {"a.wav", "b.wav"})
        owner.Model.ClearValues(owner.Model.List.Find(key));
    // Removing the table made by the first run makes the second run ask about b.wav again.
    QFile::remove(bank.Path("b_wav.frq"));
    prompts.Clear();
    prompts.Answer(MsgBoxAnswer::Ok).Answer(MsgBoxAnswer::Cancel);
    owner.Form_DblClick();
    EXPECT_EQ(Column("a.wav", OtoListEntry::Offset), "29");
    EXPECT_EQ(Column("b.wav", OtoListEntry::Offset), "");
}

TEST_F(EstimateTest, ATableTooLongIsAskedForAndStillSkipped) {
    WriteTable(bank.Path("a.wav"), 4096);
    // chopped(8) cuts "_wav.frq", so this rewrites the prepared table at 4096 frames as well, and
    // the table remade on Yes is just as long.
    WriteTable(prepared.chopped(8) + ".wav", 4096);
    owner.SetMultiSelect(true);
    owner.ListView1->clearSelection();
    owner.ListView1->topLevelItem(0)->setSelected(true);
    prompts.Answer(MsgBoxAnswer::Ok).Answer(MsgBoxAnswer::Yes);
    owner.Form_DblClick();
    // With only row 0 selected in multiple selection, the confirmation names the selected range,
    // and a.wav is asked about even though it already has a table.
    EXPECT_EQ(prompts.Texts(), (QStringList{QString::fromUtf8("選択範囲のパラメータを推定します"), "a.wav" + question}));
    EXPECT_EQ(Column("a.wav", OtoListEntry::Offset), "");
    EXPECT_EQ(Column("b.wav", OtoListEntry::Offset), "");
}

}  // namespace
