// The frequency table editor and the batch generator driven offscreen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "FileNames.h"
#include "FreqGenPlan.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "SampleFiles.h"
#include "ScrollBar.h"
#include "Twips.h"
#include "VoicebankTestKit.h"
#include "frmEditFreqList.h"
#include "frmFreqGen.h"
#include "frmFreqGenProgress.h"

namespace {

// Writes a table with the FREQ0003 header and 256 samples per frame, storing each frequency with
// 500.0 as its frame pair. An ASSERT inside this void helper ends only the helper, so the caller
// carries on after a failed write.
void WriteTable(const QString& sample, const QList<double>& frequencies, double average = 220) {
    FrqHeader header;
    std::memcpy(header.magic, "FREQ0003", 8);
    header.samplesPerFrame = 256;
    header.frameCount = int(frequencies.size());
    header.averageFreq = average;
    QList<double> data;
    for (double f : frequencies) data << f << 500.0;
    ASSERT_TRUE(SampleFiles::WriteFrqTable(header, data, sample));
}

class FreqListTest : public ::testing::Test {
protected:
    void SetUp() override {
        bank.WriteBytes("a.wav", "x");
        // Five frames; the second, 55.0, is the one the editor shows as "----".
        WriteTable(bank.Path("a.wav"), {220, 55.0, 230, 240, 250});
    }
    // Opens the editor on a.wav; body gets the open form.
    bool Edit(const std::function<void(frmEditFreqList&)>& body, const QString& sample = {}) {
        // The hook runs body on the dialog once it opens, and ShowDialog returns the dialog's
        // result.
        ModalDialogs::ScopedHook hook([&](QDialog& d) { body(static_cast<frmEditFreqList&>(d)); });
        return frmEditFreqList::ShowDialog(sample.isEmpty() ? bank.Path("a.wav") : sample, nullptr);
    }
    // Clears the selection and selects the given lines; when focused is given, it moves the
    // current row there without changing the selection.
    static void Select(frmEditFreqList& f, const QList<int>& lines, int focused = -1) {
        f.List1->clearSelection();
        for (int i : lines) f.List1->item(i)->setSelected(true);
        if (focused >= 0) f.List1->setCurrentRow(focused, QItemSelectionModel::NoUpdate);
    }
    static QStringList Lines(const frmEditFreqList& f) {
        QStringList out;
        for (int i = 0; i < f.List1->count(); ++i) out << f.List1->item(i)->text();
        return out;
    }

    PromptScript prompts;
    TempBank bank;
};

TEST_F(FreqListTest, UnreadableTablesShowNothing) {
    bank.WriteBytes("empty.wav", "x");
    // An empty table file.
    bank.WriteBytes("empty_wav.frq", {});
    bank.WriteBytes("long.wav", "x");
    // A table with 4096 frames.
    WriteTable(bank.Path("long.wav"), QList<double>(4096, 220));
    bank.WriteBytes("b.aiff", "x");
    // A missing table, an empty one, a 4096-frame one and an .aiff sample each make ShowDialog
    // return false without opening the form.
    for (const char* name : {"missing.wav", "empty.wav", "long.wav", "b.aiff"}) {
        bool shown = false;
        EXPECT_FALSE(Edit([&](frmEditFreqList&) { shown = true; }, bank.Path(name))) << name;
        EXPECT_FALSE(shown) << name;
    }
}

TEST_F(FreqListTest, LoadListsFramesAndTheKey) {
    Edit([&](frmEditFreqList& f) {
        // The title is only the sample's file name.
        EXPECT_EQ(f.windowTitle(), "a.wav");
        EXPECT_EQ(Lines(f),
                  (QStringList{"220.00000000", "----", "230.00000000", "240.00000000", "250.00000000"}));
        EXPECT_EQ(f.txtFreqAvg->text(), "220.00000000");
        EXPECT_FALSE(f.Table.Changed);
        // Five frames fit in the list, so there is nothing to scroll.
        EXPECT_EQ(f.HScroll1->Max(), 0);
    });
}

TEST_F(FreqListTest, EditsThroughTheLabelsAndSetValue) {
    Edit([&](frmEditFreqList& f) {
        Select(f, {1});
        f.lbs2_DblClick();
        EXPECT_EQ(f.List1->item(1)->text(), "27.50000000");
        EXPECT_EQ(f.txtFrequency->text(), "27.50000000");

        // ←セット changes only the focused line, as typed.
        Select(f, {0, 2}, 2);
        f.txtFrequency->setText("55");
        f.cmdSetValue_Click();
        // The line shows the text as typed, "55", without the eight decimals.
        EXPECT_EQ(f.List1->item(2)->text(), "55");
        EXPECT_EQ(f.Table.Frequency(2), 55.0);
        EXPECT_EQ(f.List1->item(0)->text(), "220.00000000");
        // A negative value is refused, and the line keeps 55.
        f.txtFrequency->setText("-3");
        f.cmdSetValue_Click();
        EXPECT_EQ(f.List1->item(2)->text(), "55");

        // avg overwrites every line between the ends, selected or not.
        Select(f, {0, 4});
        f.lbavg_DblClick();
        EXPECT_EQ(Lines(f).mid(1, 3), (QStringList{"227.50000000", "235.00000000", "242.50000000"}));

        // The key mean skips "----" lines; only "----" lines give nothing.
        f.lbc_DblClick();
        Select(f, {0, 1}, 0);
        EXPECT_EQ(f.List1->item(0)->text(), "----");
        // The key before the attempt.
        const double key = f.Table.Key;
        Select(f, {0, 4}, 0);
        // Both selected lines are "----", so the key stays as it was.
        f.lbSetKey_DblClick();
        EXPECT_DOUBLE_EQ(f.Table.Key, key);
        Select(f, {1, 3, 4}, 1);
        f.lbSetKey_DblClick();
        EXPECT_EQ(f.txtFreqAvg->text(), "235.00000000");
    });
}

TEST_F(FreqListTest, KeyBoxFollowsTheRule) {
    Edit([&](frmEditFreqList& f) {
        // Twelve decimals are rounded to eight, both in the box and in Table.Key.
        f.txtFreqAvg->setText("220.123456789");
        EXPECT_EQ(f.txtFreqAvg->text(), "220.12345679");
        EXPECT_DOUBLE_EQ(f.Table.Key, 220.12345679);
        for (const char* bad : {"abc", "-5"}) {
            // Text that is not a number, or is negative, is put back to the last good value.
            f.txtFreqAvg->setText(bad);
            EXPECT_EQ(f.txtFreqAvg->text(), "220.12345679") << bad;
        }
    });
}

TEST_F(FreqListTest, CloseAsksOnlyAfterChanges) {
    Edit([&](frmEditFreqList& f) {
        int closed = 0;
        QObject::connect(&f, &QDialog::rejected, [&] { ++closed; });
        // lbx2 sets Changed even when no line is selected.
        f.lbx2_DblClick();  // nothing selected, yet changed
        // The next prompt is answered Cancel, so the form stays open.
        prompts.Answer(MsgBoxAnswer::Cancel);
        f.CancelButton_Click();
        EXPECT_EQ(
            prompts.Texts(),
            QStringList{QString::fromUtf8("ファイルに書き込んでいません。変更を破棄してよろしいですか？")});
        // The prompt offers OK and Cancel with the question icon.
        EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::OkCancel | MsgBoxStyle::Question);
        EXPECT_EQ(closed, 0);
        // OK throws the changes away and closes the form, so rejected is emitted once.
        prompts.Answer(MsgBoxAnswer::Ok);
        f.CancelButton_Click();
        EXPECT_EQ(closed, 1);
    });
}

TEST_F(FreqListTest, WriteKeepsTheOldTableAsBackup) {
    const QByteArray before = bank.ReadBytes("a_wav.frq");
    EXPECT_TRUE(Edit([&](frmEditFreqList& f) {
        Select(f, {0});
        f.lbx2_DblClick();
        f.txtFreqAvg->setText("230");
        // A successful write clears Changed.
        f.OKButton_Click();
        EXPECT_FALSE(f.Table.Changed);
    }));
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("a.wavの周波数表を更新しました。")});
    // The old table is kept byte for byte as a_wav.bak.
    EXPECT_EQ(bank.ReadBytes("a_wav.bak"), before);
    FrqHeader header;
    QList<double> data;
    ASSERT_TRUE(SampleFiles::ReadFrqTable(header, data, bank.Path("a.wav")));
    // The new key and the doubled first frame are read back from the file.
    EXPECT_DOUBLE_EQ(header.averageFreq, 230);
    EXPECT_DOUBLE_EQ(data[0], 440);
}

TEST_F(FreqListTest, FailedWriteLeavesTheTableWholeAndTheWindowOpen) {
    const QByteArray before = bank.ReadBytes("a_wav.frq");
    // The bank folder is unwritable while readOnly lives, so neither the backup nor the new table
    // can be made.
    ReadOnlyFolder readOnly(bank.Path());
    ASSERT_TRUE(readOnly.Works()) << readOnly.Missing();
    bool open = false;
    EXPECT_TRUE(Edit([&](frmEditFreqList& f) {
        Select(f, {0});
        f.lbx2_DblClick();
        f.OKButton_Click();
        // The form counts as open if it is still shown or has no accepted result.
        open = !f.isHidden() || f.result() == 0;
        // A failed write keeps Changed set.
        EXPECT_TRUE(f.Table.Changed);
    }));
    EXPECT_TRUE(open);
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("a.wavの周波数表を更新出来ませんでした。")});
    EXPECT_EQ(bank.ReadBytes("a_wav.frq"), before);
    // No backup or temporary file is left.
    EXPECT_EQ(QDir(bank.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "a_wav.frq"}));
}

TEST_F(FreqListTest, AReadOnlyTableIsRefusedAndKept) {
    const QByteArray before = bank.ReadBytes("a_wav.frq");
    // Only the table file is made read-only; the folder stays writable.
    QFile::setPermissions(bank.Path("a_wav.frq"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Edit([&](frmEditFreqList& f) {
        Select(f, {0});
        f.lbx2_DblClick();
        f.OKButton_Click();
    });
    EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8("a.wavの周波数表を更新出来ませんでした。")});
    EXPECT_EQ(bank.ReadBytes("a_wav.frq"), before);
    // The refusal leaves no backup or other file beside the table.
    EXPECT_EQ(QDir(bank.Path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.wav", "a_wav.frq"}));
}

// Samples of a bank unpacked from a Windows archive are named in CP932 bytes on disk; the voice set
// manager hands their paths over as text. The window and its messages name them by that text: タ is
// 83 5E, ソ 83 5C and 表 95 5C, whose 5C byte is no separator.
TEST_F(FreqListTest, SamplesNamedInCp932BytesAreNamedByTheirText) {
    // Raw bytes of the bank folder's path, so samples can be created under CP932 byte names.
    const QByteArray folder = QFile::encodeName(bank.Path()) + "/";
    const std::pair<QByteArray, QString> samples[] = {
        {"\x83\x5e", QString::fromUtf8("タ.wav")},
        {"\x83\x5c", QString::fromUtf8("ソ.wav")},
        {"\x95\x5c", QString::fromUtf8("表.wav")},
    };
    for (const auto& [bytes, name] : samples) {
        // The sample's name is written on disk as raw bytes.
        ASSERT_TRUE(TestFiles::WriteNamedInBytes(folder + bytes + ".wav", "x"));
        // The path as the voice set manager passes it: text, with a backslash before the name.
        const QString sample = bank.Path() + u'\\' + name;
        WriteTable(sample, {220, 230});
        // The table's name on disk as bytes, so chmod can reach it without going through text.
        const QByteArray table = FileNames::Bytes(Fs::Native(SampleFiles::FrqTableName(sample)));
        prompts.Clear();
        Edit(
            [&](frmEditFreqList& f) {
                EXPECT_EQ(f.windowTitle(), name);
                // The first OK writes the table; making the table read-only then makes the second
                // OK fail.
                f.OKButton_Click();
                ASSERT_EQ(::chmod(table.constData(), 0444), 0);
                f.OKButton_Click();
            },
            sample);
        // Both messages name the sample by its text.
        EXPECT_EQ(prompts.Texts(),
                  (QStringList{name + QString::fromUtf8("の周波数表を更新しました。"),
                               name + QString::fromUtf8("の周波数表を更新出来ませんでした。")}));
    }
}

TEST_F(FreqListTest, TheKeyBoxShowsAFiveDigitKeyWhole) {
    Edit([&](frmEditFreqList& f) {
        f.txtFreqAvg->setText("12345.12345678");
        // The room left for text inside the box's frame and margins.
        const QRect inside = f.txtFreqAvg->contentsRect().marginsRemoved(f.txtFreqAvg->textMargins());
        // The key's full width plus four pixels must fit in that room.
        EXPECT_LE(f.txtFreqAvg->fontMetrics().horizontalAdvance(f.txtFreqAvg->text()) + 4, inside.width());
    });
}

TEST_F(FreqListTest, LayoutKeepsItsHeightAndMinimumWidth) {
    // Replaces the table with 400 frames, so the scroll bar has a range.
    WriteTable(bank.Path("a.wav"), QList<double>(400, 220));
    Edit([&](frmEditFreqList& f) {
        // A size below the minimum in both directions.
        f.resize(Twips::ToPixels(3000), Twips::ToPixels(6000));
        f.Form_Resize();
        // Width is held at 4770 twips or more and height at 4695, whatever size is asked for.
        EXPECT_GE(Twips::ScaleWidth(f), 4770);
        EXPECT_EQ(Twips::ScaleHeight(f), 4695);
        f.resize(Twips::ToPixels(7665), Twips::ToPixels(4695));
        f.Form_Resize();
        // With 400 frames the last index is 399, and at this width the maximum is 46 less.
        EXPECT_EQ(f.HScroll1->Max(), 399 - 46);
    });
}

// ---- The batch generator ----

TEST(FreqGenPlanTest, RunsCoverTheBankAndItsDirectSubFolders) {
    TempBank bank;
    // Samples in the bank and in direct sub-folders with extensions in either case, plus a text
    // file and a sample two levels down.
    for (const char* name :
         {"a.wav", "B.WAV", "c.aiff", "note.txt", "sub/d.wav", "sub/deeper/e.wav", "sub2/f.AIFF"})
        bank.WriteBytes(name, "x");
    const auto runs = FreqGenPlan::Runs(bank.Path(), "tool", false);
    QStringList samples;
    for (const QStringList& run : runs) {
        // Position 1 of each run is the sample path, compared here without the bank path.
        samples << run.value(1).mid(bank.Path().size() + 1);
        // Each run is the tool, the sample, then the same five fixed arguments.
        EXPECT_EQ(run.mid(2), (QStringList{"nul", "100", "100", "GN0", "50"}));
        EXPECT_EQ(run.first(), "tool");
    }
    // note.txt and sub/deeper/e.wav are left out, and sub-folder samples are joined with
    // backslashes.
    EXPECT_EQ(samples, (QStringList{"a.wav", "B.WAV", "c.aiff", "sub\\d.wav", "sub2\\f.AIFF"}));
    // With true, the argument at position 5 changes from GN0 to N0.
    EXPECT_EQ(FreqGenPlan::Runs(bank.Path(), "tool", true).first().value(5), "N0");
}

TEST(FreqGenPlanTest, DeleteStepStaysInsideTheBank) {
    TempBank bank, outside;
    // Tables at three depths, one with an upper-case name, plus files that are not tables.
    for (const char* name : {"a_wav.frq", "a.wav", "sub/B_WAV.FRQ", "sub/deep/c_wav.frq", "sub/keep.txt"})
        bank.WriteBytes(name, "x");
    outside.WriteBytes("x_wav.frq", "x");
    // A symbolic link inside the bank that points at another folder holding a table.
    QFile::link(outside.Path(), bank.Path("linked"));
    int count = 0;
    EXPECT_TRUE(FreqGenPlan::DeleteTables(bank.Path(), count));
    // Three tables are removed, the one two levels down too, and count reports how many.
    EXPECT_EQ(count, 3);
    for (const char* gone : {"a_wav.frq", "sub/B_WAV.FRQ", "sub/deep/c_wav.frq"})
        EXPECT_FALSE(QFile::exists(bank.Path(gone)));
    EXPECT_TRUE(QFile::exists(bank.Path("a.wav")));
    EXPECT_TRUE(QFile::exists(bank.Path("sub/keep.txt")));
    // The table reached only through the link is left alone.
    EXPECT_TRUE(QFile::exists(outside.Path("x_wav.frq")));
    // An empty or missing folder returns false.
    EXPECT_FALSE(FreqGenPlan::DeleteTables("", count));
    EXPECT_FALSE(FreqGenPlan::DeleteTables(bank.Path("missing"), count));
}

class FreqGenTest : public ::testing::Test {
protected:
    // Each test here starts with the fake resampler as the tool, and TearDown puts the start
    // settings back.
    void SetUp() override { GlobalSettings::App().Tool2Path = tool; }
    void TearDown() override { GlobalSettings::ResetToStart(); }

    // Runs the dialog with the option and the close box as given; returns the progress window.
    frmFreqGenProgress* Generate(QString folder, QRadioButton* frmFreqGen::*option, bool closeAtEnd = false) {
        // The hook ticks the chosen option when one is given, sets the close box and presses OK.
        ModalDialogs::ScopedHook hook([&](QDialog& d) {
            auto& f = static_cast<frmFreqGen&>(d);
            if (option) (f.*option)->setChecked(true);
            f.chkCloseWindowAtEnd->setChecked(closeAtEnd);
            f.OKButton_Click();
        });
        // ShowDialog returns when the dialog closes, while the runs go on in the progress window.
        frmFreqGen::ShowDialog(folder);
        // Running() is the progress window still at work, or null when none was started.
        return frmFreqGenProgress::Running();
    }
    // Polls for up to 20 seconds and handles events every 5 ms; on timeout it just returns, and
    // the checks after it fail.
    static void WaitFor(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    PromptScript prompts;
    TempBank bank;
    QTemporaryDir tools;
    const QString log = tools.path() + "/log";
    // The fake resampler logs its arguments to log and writes an empty table beside each sample.
    QString tool = FakeResampler(tools.path(), log);
};

TEST_F(FreqGenTest, NoOptionDoesNothing) {
    // With no option ticked, the dialog starts nothing and shows nothing.
    EXPECT_EQ(Generate(bank.Path(), nullptr), nullptr);
    EXPECT_TRUE(prompts.Calls().empty());
}

TEST_F(FreqGenTest, RunsOneAfterAnotherWithProgressAndAnEndMessage) {
    // Quotes, $, ; and backticks in the folder name check that paths reach the tool as plain
    // arguments.
    const QString folder = bank.Path("my \"bank\" $x; `y`");
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        TestFiles::Write((QDir().mkpath(folder), folder + "/" + name), "x");
    frmFreqGenProgress* window = Generate(folder, &frmFreqGen::optUpdateAll);
    ASSERT_NE(window, nullptr);  // the dialog has returned while the runs go on
    QStringList counts;
    QObject::connect(window, &frmFreqGenProgress::Progress, [&](const QString& c) { counts << c; });
    // The first count is already on the label before any signal arrives.
    counts << window->lblCount->text();
    WaitFor([&] { return window->Finished(); });
    EXPECT_EQ(counts, (QStringList{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(window->lblCount->text(), QString::fromUtf8("周波数表の生成が終了しました。"));
    // The tool got the path literally, with a backslash before the name.
    EXPECT_EQ(LogLines(log).value(0), "[" + folder + "\\a.wav][nul][100][100][GN0][50]");
    EXPECT_EQ(LogLines(log).size(), 3);
    // Once the runs finish, no generation is running any more.
    EXPECT_EQ(frmFreqGenProgress::Running(), nullptr);
    window->close();
}

TEST_F(FreqGenTest, CancelStopsAfterTheRunInProgressAndASecondGenerationIsRefused) {
    GlobalSettings::App().Tool2Path =
        TestFiles::Script(tools.path() + "/slow", ("sleep 0.3; echo run >> '" + log + "'").toUtf8());
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) bank.WriteBytes(name, "x");
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optGanerateAsNoFile);
    ASSERT_NE(window, nullptr);
    // A second start returns the window already running and shows a warning whose text begins with
    // 注意：.
    EXPECT_EQ(Generate(bank.Path(), &frmFreqGen::optUpdateAll), window);
    EXPECT_EQ(prompts.Texts().value(0).left(3), QString::fromUtf8("注意："));
    QPointer<frmFreqGenProgress> alive(window);
    window->CancelButton_Click();
    WaitFor([&] { return alive.isNull() || alive->Finished(); });
    // Only the run in progress completes.
    EXPECT_EQ(LogLines(log).size(), 1);
}

TEST_F(FreqGenTest, FailedRunsAreCountedAndNamedAtTheEnd) {
    // a.wav gets its table; b.wav fails; c.wav ends well but writes nothing.
    GlobalSettings::App().Tool2Path = TestFiles::Script(tools.path() + "/picky", R"sh(
case "$1" in
*b.wav) exit 1 ;;
*a.wav) : > "$(printf '%s' "${1%.wav}_wav.frq" | tr '\\' '/')" ;;
esac
exit 0
)sh");
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) bank.WriteBytes(name, "x");
    // The close box is ticked here.
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optUpdateAll, true);
    ASSERT_NE(window, nullptr);
    QPointer<frmFreqGenProgress> alive(window);
    WaitFor([&] { return alive.isNull() || alive->Finished(); });
    ASSERT_FALSE(alive.isNull());  // failures keep it open although it was to close
    // a.wav is the only table made.
    EXPECT_EQ(window->Made(), 1);
    // A run that exits well but makes no table counts as failed, like one with a non-zero exit;
    // failed runs are listed with backslash paths.
    EXPECT_EQ(window->Failed(), (QStringList{bank.Path() + "\\b.wav", bank.Path() + "\\c.wav"}));
    const QString end = prompts.Texts().value(0);
    EXPECT_TRUE(end.startsWith(
        QString::fromUtf8("周波数表の生成が終了しました。\n作成した周波数表: 1\n失敗した実行: 2")))
        << end.toStdString();
    // Shown as every path is shown, with "/" only.
    EXPECT_TRUE(end.contains(bank.Path() + "/b.wav\n" + bank.Path() + "/c.wav")) << end.toStdString();
    window->close();
}

// ソ in CP932 is 83 5C: the run is judged and shown by the sample's shown path, where that byte is no "\\".
TEST_F(FreqGenTest, ASampleNamedInCp932BytesHoldingABackslashByteIsMade) {
    GlobalSettings::App().Tool2Path =
        TestFiles::Script(tools.path() + "/maker", R"sh(: > "${1%.wav}_wav.frq")sh");
    const QByteArray folder = QFile::encodeName(bank.Path()) + "/";
    // The sample is created under the raw byte name 83 5C.
    FILE* sample = std::fopen((folder + "\x83\x5c.wav").constData(), "w");
    ASSERT_NE(sample, nullptr);
    std::fclose(sample);
    const QString run = bank.Path() + "\\" + QString::fromUtf8("ソ.wav");
    // The planned run names the sample by its text, in which ソ holds no backslash.
    EXPECT_EQ(FreqGenPlan::Runs(bank.Path(), "tool", false).value(0).value(1), run);
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optUpdateAll);
    ASSERT_NE(window, nullptr);
    // The label shows the path with "/".
    EXPECT_EQ(window->lblSample->text(), bank.Path() + QString::fromUtf8("/ソ.wav"));
    QPointer<frmFreqGenProgress> alive(window);
    WaitFor([&] { return alive.isNull() || alive->Finished(); });
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(window->Made(), 1);
    EXPECT_EQ(window->Failed(), QStringList{});
    struct stat st;
    // The table exists under the raw byte name.
    EXPECT_EQ(::stat((folder + "\x83\x5c_wav.frq").constData(), &st), 0);
    window->close();
}

// The same with the resampler itself, for a bank and its sub-folder named in CP932 bytes: 表 (95 5C)
// holding ソ (83 5C).
TEST_F(FreqGenTest, TheResamplerMakesTablesOfSamplesNamedInCp932Bytes) {
    GlobalSettings::App().Tool2Path = QStringLiteral(VOKO_BIN "/resampler");
    const QByteArray folder = QFile::encodeName(bank.Path()) + "/";
    // Everything in the bank is removed at the end.
    const TestFiles::RemovedAtEnd removed(bank.Path());
    // A sub-folder named 95 5C holds a sample named 83 5C, besides the one at the top.
    ASSERT_EQ(::mkdir((folder + "\x95\x5c").constData(), 0755), 0);
    const QByteArray samples[] = {"\x83\x5c", "\x95\x5c/\x83\x5c"};
    for (const QByteArray& name : samples)
        ASSERT_TRUE(TestFiles::WriteNamedInBytes(folder + name + ".wav", TestFiles::ToneWav(4410)));
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optUpdateAfterDelete);
    ASSERT_NE(window, nullptr);
    QPointer<frmFreqGenProgress> alive(window);
    WaitFor([&] { return alive.isNull() || alive->Finished(); });
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(window->Made(), 2);
    EXPECT_EQ(window->Failed(), QStringList{});
    for (const QByteArray& name : samples) {
        struct stat st {};
        EXPECT_EQ(::stat((folder + name + "_wav.frq").constData(), &st), 0) << name.constData();
        // A real table is larger than 40 bytes, so an empty file fails here.
        EXPECT_GT(st.st_size, 40);
    }
    window->close();
}

TEST_F(FreqGenTest, MakingOnlyMissingTablesCountsNeitherTheSkippedAsMadeNorAsFailed) {
    // a.wav and c.wav have tables and are skipped; b.wav gets its table; d.wav fails.
    GlobalSettings::App().Tool2Path = TestFiles::Script(tools.path() + "/missing", R"sh(
case "$1" in
*d.wav) exit 1 ;;
*b.wav) : > "$(printf '%s' "${1%.wav}_wav.frq" | tr '\\' '/')" ;;
esac
exit 0
)sh");
    // a.wav and c.wav already have tables.
    for (const char* name : {"a.wav", "a_wav.frq", "b.wav", "c.wav", "c_wav.frq", "d.wav"})
        bank.WriteBytes(name, "x");
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optGanerateAsNoFile);
    ASSERT_NE(window, nullptr);
    QPointer<frmFreqGenProgress> alive(window);
    WaitFor([&] { return alive.isNull() || alive->Finished(); });
    ASSERT_FALSE(alive.isNull());
    // The two skipped samples count neither as made nor as failed.
    EXPECT_EQ(window->Made(), 1);
    EXPECT_EQ(window->Failed(), QStringList{bank.Path() + "\\d.wav"});
    window->close();
}

TEST_F(FreqGenTest, StartedOverAModalWindowItRidesOnItUntilThatCloses) {
    // Each run sleeps 0.2 s.
    GlobalSettings::App().Tool2Path = TestFiles::Script(tools.path() + "/slow", "sleep 0.2");
    bank.WriteBytes("a.wav", "x");
    QDialog manager;
    manager.setModal(true);
    manager.show();
    // manager is the active modal window when the generation starts.
    ASSERT_EQ(QApplication::activeModalWidget(), &manager);
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optUpdateAll);
    ASSERT_NE(window, nullptr);
    QPointer<frmFreqGenProgress> alive(window);
    EXPECT_EQ(window->parentWidget(), &manager);  // not blocked by the modal window, shown over it
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // Hiding the modal window detaches the progress window, which stays visible on its own.
    manager.hide();
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->isVisible());
    // Cancel ends with a prompt that begins with the cancel message.
    window->CancelButton_Click();
    WaitFor([&] { return alive.isNull() || alive->Finished(); });
    EXPECT_TRUE(prompts.Texts().value(0).startsWith(QString::fromUtf8("周波数表の生成を中止しました。")));
    // The window may already be gone.
    if (alive) alive->close();
}

TEST(FreqGenLayout, TheNotesShowWholeAndUncovered) {
    frmFreqGen form;
    // Faults and CutOffBelow report layout problems by name, and both lists must be empty.
    EXPECT_EQ(FormLayout::Faults(form), QStringList{});
    EXPECT_EQ(FormLayout::CutOffBelow(form), QStringList{});
}

TEST_F(FreqGenTest, RealResamplerMakesTheTables) {
    GlobalSettings::App().Tool2Path = QString(VOKO_BIN) + "/resampler";
    bank.WriteBytes("a.wav", TestFiles::ToneWav(8000));
    bank.WriteBytes("sub/b.wav", TestFiles::ToneWav(8000));
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optUpdateAfterDelete, true);
    ASSERT_NE(window, nullptr);
    QPointer<frmFreqGenProgress> alive(window);
    WaitFor([&] { return alive.isNull(); });  // ticked: it closes itself
    for (const char* sample : {"a.wav", "sub/b.wav"}) {
        FrqHeader header;
        QList<double> data;
        // Each table, in the bank and in the sub-folder, reads back.
        EXPECT_TRUE(SampleFiles::ReadFrqTable(header, data, bank.Path(sample))) << sample;
    }
}

// A table marked read-only is kept, as every writer of the editor keeps it: the run that was to make it
// anew counts as failed and is named, also for root.
TEST_F(FreqGenTest, ATableMarkedReadOnlyIsKeptAndNamed) {
    GlobalSettings::App().Tool2Path = QString(VOKO_BIN) + "/resampler";
    bank.WriteBytes("a.wav", TestFiles::ToneWav(8000));
    // An existing table with the content "kept", made read-only.
    bank.WriteBytes("a_wav.frq", "kept");
    ASSERT_TRUE(QFile::setPermissions(bank.Path("a_wav.frq"), QFile::ReadOwner | QFile::ReadGroup));
    bank.WriteBytes("b.wav", TestFiles::ToneWav(8000));
    frmFreqGenProgress* window = Generate(bank.Path(), &frmFreqGen::optUpdateAll);
    ASSERT_NE(window, nullptr);
    QPointer<frmFreqGenProgress> alive(window);
    WaitFor([&] { return alive.isNull() || alive->Finished(); });
    ASSERT_FALSE(alive.isNull());
    // b.wav is still made; only a.wav fails.
    EXPECT_EQ(window->Made(), 1);
    EXPECT_EQ(window->Failed(), QStringList{bank.Path() + "\\a.wav"});
    // The end message names the failed sample with "/".
    EXPECT_TRUE(prompts.Texts().value(0).contains(bank.Path() + "/a.wav"))
        << prompts.Texts().value(0).toStdString();
    EXPECT_EQ(bank.ReadBytes("a_wav.frq"), "kept");
    window->close();
}

}  // namespace
