// The prefix map editor: reading and writing prefix.map, the selection's common values, the launcher.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "../support/EditorSandbox.h"
#include "../support/FormLayout.h"
#include "../support/WidgetApp.h"
#include "Codepage.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "OtoSettings.h"
#include "VoicebankTestKit.h"
#include "frmPrefixmap.h"

namespace {

// Joins the lines with CRLF after each one and encodes them with Codepage::ToAnsi. These are the
// bytes the editor is expected to write.
QByteArray Crlf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) text += line + "\r\n";
    return Codepage::ToAnsi(text);
}

class PrefixMapTest : public ::testing::Test {
protected:
    // The hook hands the opened dialog to body as an frmPrefixmap. The result is what ShowDialog
    // returns for the bank folder.
    bool Edit(const std::function<void(frmPrefixmap&)>& body) {
        ModalDialogs::ScopedHook hook([&](QDialog& d) { body(static_cast<frmPrefixmap&>(d)); });
        QString folder = bank.Path();
        return frmPrefixmap::ShowDialog(folder, nullptr);
    }
    PromptScript prompts;
    TempBank bank;
};

// With no prefix.map present, the editor lists 61 keys from C6 down to C1 and writes each as the
// key and two tabs, one CRLF per row.
TEST_F(PrefixMapTest, WithoutAFileSixtyOneDefaultRowsAreWritten) {
    QStringList keys;
    EXPECT_TRUE(Edit([&](frmPrefixmap& f) {
        for (int i = 0; i < f.ListView1->topLevelItemCount(); ++i) keys << f.ListView1->topLevelItem(i)->text(0);
        EXPECT_EQ(FormLayout::CoveredLabels(f), QStringList{});
        f.cmdOK_Click();
    }));
    ASSERT_EQ(keys.size(), 61);
    EXPECT_EQ(keys.mid(0, 3), (QStringList{"C6", "B5", "A#5"}));
    EXPECT_EQ(keys.mid(59), (QStringList{"C#1", "C1"}));
    const QByteArray written = bank.ReadBytes("prefix.map");
    EXPECT_TRUE(written.startsWith("C6\t\t\r\nB5\t\t\r\n"));
    EXPECT_EQ(written.count("\r\n"), 61);
}

// Reading rules, case by case. A missing suffix is written as an empty field. Fields after the
// suffix are dropped. Rows without a key and empty lines are skipped, so a file with no keyed row
// is written as no bytes. Rows with the same key are all kept in order. Saving a second time must
// produce the same bytes.
TEST_F(PrefixMapTest, ReadingRulesAndAByteIdenticalRoundTrip) {
    const struct {
        QStringList lines;
        QByteArray written;
    } table[] = {
        {{QString::fromUtf8("G4\t↑")}, Crlf({QString::fromUtf8("G4\t↑\t")})},
        {{"A4\ta\tb\tc"}, Crlf({"A4\ta\tb"})},
        {{"\tx\ty", "B4\t\t"}, Crlf({"B4\t\t"})},
        {{"", "\tno key"}, QByteArray()},
        {{"C4\tp\t", "C4\tq\t", "D4\t\ts"}, Crlf({"C4\tp\t", "C4\tq\t", "D4\t\ts"})},
    };
    for (const auto& c : table) {
        bank.WriteAnsi("prefix.map", c.lines);
        EXPECT_TRUE(Edit([](frmPrefixmap& f) { f.cmdOK_Click(); }));
        EXPECT_EQ(bank.ReadBytes("prefix.map"), c.written) << c.lines.join('|').toStdString();
        // What the editor wrote reads back the same.
        EXPECT_TRUE(Edit([](frmPrefixmap& f) { f.cmdOK_Click(); }));
        EXPECT_EQ(bank.ReadBytes("prefix.map"), c.written);
    }
}

// Rows C4, D4 and E4 share suffix "x" but not prefix, so only the suffix box is filled. cmdSet
// copies both boxes to every selected row, which empties the prefix of rows 0 to 2 and leaves F4's
// "c" alone.
TEST_F(PrefixMapTest, SelectionShowsCommonValuesAndSetClearAffectEverySelectedRow) {
    bank.WriteAnsi("prefix.map", {"C4\ta\tx", "D4\ta\tx", "E4\tb\tx", "F4\tc\ty"});
    EXPECT_FALSE(Edit([](frmPrefixmap& f) {
        for (int i : {0, 1, 2}) f.ListView1->topLevelItem(i)->setSelected(true);
        f.ListView1_ItemClick();
        EXPECT_EQ(f.txtKey->text(), "");
        EXPECT_EQ(f.txtPrefix->text(), "");
        EXPECT_EQ(f.txtSuffix->text(), "x");
        f.cmdSet_Click();
        EXPECT_EQ(f.Map.Rows[0].prefix, "");
        EXPECT_EQ(f.Map.Rows[2].prefix, "");
        EXPECT_EQ(f.Map.Rows[3].prefix, "c");
        f.cmdSelAll_Click();
        f.cmdClear_Click();
        for (const auto& r : f.Map.Rows) EXPECT_TRUE(r.prefix.isEmpty() && r.suffix.isEmpty());
        // Cancel ends the dialog with false, and the file keeps its original bytes.
        f.cmdCancel_Click();
    }));
    EXPECT_EQ(bank.ReadBytes("prefix.map"), Crlf({"C4\ta\tx", "D4\ta\tx", "E4\tb\tx", "F4\tc\ty"}));
    // A dialog the hook leaves open counts as closed by its close box: nothing is written and the
    // result is false.
    EXPECT_FALSE(Edit([](frmPrefixmap&) {}));  // the close box: nothing written, False
}

// The file starts with byte-order-mark bytes, and C4 holds bytes that are not CP932. Opening it
// shows one prompt naming the file. Only the edited row D4 is re-encoded; the leading bytes and C4
// are written back byte for byte.
TEST_F(PrefixMapTest, UntouchedRowsKeepBytesThatAreNotCp932AndTheEditorSaysSo) {
    const QByteArray c4 = "C4\t" + QString::fromUtf8("↑").toUtf8() + "\t\xFF\r\n";
    const QByteArray d4 = "D4\ta\tb\r\n";
    bank.WriteBytes("prefix.map", QByteArray("\xEF\xBB\xBF") + c4 + d4);
    EXPECT_TRUE(Edit([&](frmPrefixmap& f) {
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_TRUE(prompts.Calls()[0].prompt.contains(bank.Path("prefix.map")));
        f.ListView1->topLevelItem(1)->setSelected(true);
        f.txtPrefix->setText(QString::fromUtf8("↓"));
        f.txtSuffix->setText("b");
        f.cmdSet_Click();
        f.cmdOK_Click();
    }));
    EXPECT_EQ(bank.ReadBytes("prefix.map"),
              QByteArray("\xEF\xBB\xBF") + c4 + Crlf({QString::fromUtf8("D4\t↓\tb")}));
}

// With the folder read-only, OK fails. One prompt titled as an unexpected error names the file,
// the dialog is never accepted, Result stays false and the file is unchanged.
TEST_F(PrefixMapTest, AFileThatCannotBeWrittenOrReadIsReported) {
    bank.WriteAnsi("prefix.map", {"C4\ta\t"});
    const QByteArray before = bank.ReadBytes("prefix.map");
    {
        ReadOnlyFolder readOnly(bank.Path());
        ASSERT_TRUE(readOnly.Works()) << readOnly.Missing();
        bool open = true;
        EXPECT_FALSE(Edit([&](frmPrefixmap& f) {
            QObject::connect(&f, &QDialog::accepted, [&] { open = false; });
            f.cmdOK_Click();
            EXPECT_FALSE(f.Result);
        }));
        EXPECT_TRUE(open);
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls()[0].title, QString::fromUtf8("予期せぬエラー"));
        EXPECT_TRUE(prompts.Calls()[0].prompt.contains("prefix.map"));
        EXPECT_EQ(bank.ReadBytes("prefix.map"), before);
    }
    // A map that cannot be read opens nothing.
    QFile::remove(bank.Path("prefix.map"));
    // A folder named prefix.map cannot be read as a file, so ShowDialog returns false without
    // opening the dialog.
    QDir().mkpath(bank.Path("prefix.map"));
    bool opened = false;
    EXPECT_FALSE(Edit([&](frmPrefixmap&) { opened = true; }));
    EXPECT_FALSE(opened);
}

class PrefixLauncherTest : public ::testing::Test {
protected:
    // Form_Load runs before each test, inside a sandbox under a temporary root, with prompts
    // answered by the script.
    void SetUp() override { form.Form_Load(); }
    QTemporaryDir root;
    EditorSandbox sandbox{root.path()};
    PromptScript prompts;
    Form1 form;
};

TEST_F(PrefixLauncherTest, NoVoiceFolderOpensNothingAndOkReloadsTheMap) {
    // With no voice folder set, the menu item opens no dialog and only shows the message checked
    // below.
    form.Song.VoiceDir.clear();
    bool opened = false;
    {
        ModalDialogs::ScopedHook hook([&](QDialog&) { opened = true; });
        form.mnEditPrefixmap->trigger();
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(prompts.Texts().value(0),
              QString::fromUtf8("音声フォルダが設定されていません。プロジェクトの設定で音声ファイルの場所を設定してください。"));

    TempBank bank;
    bank.WriteAnsi("prefix.map", {"C4\tpre\t"});
    form.Song.VoiceDir = bank.Path();
    // The old map is loaded first, so the final check can only pass if OK in the editor reloaded
    // the edited map.
    OtoSettings::LoadPrefixMap(bank.Path());
    ModalDialogs::ScopedHook hook([&](QDialog& d) {
        auto& f = static_cast<frmPrefixmap&>(d);
        f.ListView1->topLevelItem(0)->setSelected(true);
        f.txtPrefix->setText("new");
        f.cmdSet_Click();
        f.cmdOK_Click();
    });
    form.mnEditPrefixmap_Click();
    EXPECT_EQ(OtoSettings::ApplyPrefixMap(36, "a"), "newa");
}

}  // namespace
