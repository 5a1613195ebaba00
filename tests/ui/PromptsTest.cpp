// Prompts: scripted answers for tests, and the real dialogs driven through the modal-dialog hook.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <memory>

#include "../support/EventWait.h"
#include "../support/WidgetApp.h"
#include "ModalDialogs.h"
#include "QtCatalogue.h"
#include "QtPrompts.h"
#include "ScriptedPrompts.h"

namespace {

using Kind = ScriptedPrompts::Kind;

// The script queues three answers and the four questions below use them in the order they are
// asked: Yes, then the file path, then No. The InputBox finds no answer left, so it returns
// nullopt and counts as the one Unscripted call. Unused is 0 because every queued answer was
// taken.
TEST(ScriptedPromptsTest, AnswersEachQuestionByKindInOrderAndRecordsIt) {
    ScriptedPrompts script;
    script.Answer(MsgBoxAnswer::Yes).AnswerFile(QStringLiteral("/a/b.vos")).Answer(MsgBoxAnswer::No);
    // For the life of scope, Prompts::Current() answers from script, so the calls below never open
    // a real dialog.
    ScopedPrompts scope(script);

    FileDialogRequest save;
    save.kind = FileDialogRequest::Kind::Save;
    save.DialogTitle = QString::fromUtf16(u"名前を付けて保存");
    // Flags is only a number passed through here; the check on Calls()[1] shows the recorded
    // request keeps it unchanged.
    save.Flags = 2050;
    EXPECT_EQ(Prompts::Current().MsgBox("q1", MsgBoxStyle::YesNoCancel, {}), MsgBoxAnswer::Yes);
    EXPECT_EQ(Prompts::Current().FileDialog(save), QStringLiteral("/a/b.vos"));
    EXPECT_EQ(Prompts::Current().MsgBox("q2", MsgBoxStyle::YesNo, "T"), MsgBoxAnswer::No);
    EXPECT_EQ(Prompts::Current().InputBox("p", "t", "120"), std::nullopt) << "nothing queued: cancelled";

    ASSERT_EQ(script.Calls().size(), 4u);
    // Texts holds one entry per call in call order: the prompt of a message or input box, and the
    // DialogTitle of a file request.
    EXPECT_EQ(script.Texts(), (QStringList{"q1", save.DialogTitle, "q2", "p"}));
    EXPECT_EQ(script.Calls()[1].file.Flags, 2050);
    EXPECT_EQ(script.Calls()[2].title, "T");
    EXPECT_EQ(script.Calls()[3].defaultText, "120");
    // Unscripted counts calls that found nothing queued, here only the InputBox. Unused counts
    // queued answers that were never asked for.
    EXPECT_EQ(script.Unscripted(), 1);
    EXPECT_EQ(script.Unused(), 0);
}

// With nothing queued, a message box gets the button that closing it would press. That is Ok for
// OkOnly, Cancel wherever a Cancel button exists, and No for YesNo. Icon bits such as Information
// or Question do not change this.
TEST(ScriptedPromptsTest, UnscriptedMessageBoxesGiveTheAnswerOfClosingThem) {
    const struct {
        int style;
        int answer;
    } cases[] = {
        {MsgBoxStyle::OkOnly | MsgBoxStyle::Information, MsgBoxAnswer::Ok},
        {MsgBoxStyle::OkCancel, MsgBoxAnswer::Cancel},
        {MsgBoxStyle::YesNoCancel, MsgBoxAnswer::Cancel},
        {MsgBoxStyle::YesNo | MsgBoxStyle::Question, MsgBoxAnswer::No},
    };
    for (const auto& c : cases) {
        ScriptedPrompts script;
        EXPECT_EQ(script.MsgBox("x", c.style, {}), c.answer) << c.style;
    }
}

// Each test gets a widget application from WidgetApp::Ensure and a fixed application display name,
// so every test starts from the same state.
class QtPromptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WidgetApp::Ensure();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("voko"));
    }
    // The real prompts under test. The modal-dialog hook drives the dialogs they open, so no user
    // is needed.
    QtPrompts real;
};

// Each case gives a style and checks what the style turns into. Example: OkCancel | Exclamation |
// DefaultButton2 gives a Warning icon, two buttons and Cancel (the second button) as default.
// Clicking Ok still returns MsgBoxAnswer::Ok. An empty title falls back to the program's fixed
// title.
TEST_F(QtPromptsTest, MessageBoxesShowTheButtonsIconAndTitleAndAnswerTheClickedButton) {
    const struct {
        int style;
        QString title;
        QMessageBox::Icon icon;
        int buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton click;
        int answer;
    } cases[] = {
        {MsgBoxStyle::YesNoCancel, "", QMessageBox::NoIcon, 3, QMessageBox::Yes, QMessageBox::Cancel,
         MsgBoxAnswer::Cancel},
        {MsgBoxStyle::YesNo | MsgBoxStyle::Information, "T", QMessageBox::Information, 2, QMessageBox::Yes,
         QMessageBox::Yes, MsgBoxAnswer::Yes},
        {MsgBoxStyle::OkCancel | MsgBoxStyle::Exclamation | MsgBoxStyle::DefaultButton2, "T",
         QMessageBox::Warning, 2, QMessageBox::Cancel, QMessageBox::Ok, MsgBoxAnswer::Ok},
        {MsgBoxStyle::YesNoCancel | MsgBoxStyle::Critical | MsgBoxStyle::DefaultButton3, "T",
         QMessageBox::Critical, 3, QMessageBox::Cancel, QMessageBox::No, MsgBoxAnswer::No},
    };
    for (const auto& c : cases) {
        // Each iteration installs its own hook, which is removed when the loop body ends. The
        // lambda receives the modal box in place of a user and must close it. Otherwise MsgBox
        // would not return.
        ModalDialogs::ScopedHook hook([&](QDialog& d) {
            auto& box = dynamic_cast<QMessageBox&>(d);
            EXPECT_EQ(box.windowTitle(),
                      c.title.isEmpty() ? QString::fromUtf16(u"VOKO - 歌声合成ツール") : c.title);
            EXPECT_EQ(box.text(), QString::fromUtf16(u"変更を保存しますか？"));
            EXPECT_EQ(box.icon(), c.icon);
            EXPECT_EQ(box.buttons().size(), c.buttons);
            EXPECT_EQ(box.standardButton(box.defaultButton()), c.defaultButton);
            // The returned answer is taken from the button clicked here, not from the default
            // button. Case one defaults to Yes, clicks Cancel and expects Cancel.
            box.button(c.click)->click();
        });
        EXPECT_EQ(real.MsgBox(QString::fromUtf16(u"変更を保存しますか？"), c.style, c.title), c.answer);
    }
}

// Filter holds description|patterns pairs, so three pairs give three name filters. FilterIndex 2
// selects the second pair, the script one, which shows the index counts from 1.
TEST_F(QtPromptsTest, FileDialogsTakeTheRequestAndCancellingGivesNothing) {
    QTemporaryDir dir;
    FileDialogRequest open;
    open.DialogTitle = QString::fromUtf16(u"ファイルを開く");
    open.Filter = QString::fromUtf16(
        u"プロジェクトバッチファイル(*.bat)|*.bat|VOKOスクリプト形式(*.vos)|*.vos|SMF(*.smf,*.mid)|*.smf;*."
        u"mid");
    open.FilterIndex = 2;
    open.Flags = FileDialogFlags::HideReadOnly | FileDialogFlags::PathMustExist;
    open.InitDir = dir.path();
    const QString chosen = dir.filePath(QStringLiteral("song.vos"));
    {
        ModalDialogs::ScopedHook hook([&](QDialog& d) {
            auto& dialog = dynamic_cast<QFileDialog&>(d);
            EXPECT_EQ(dialog.windowTitle(), open.DialogTitle);
            EXPECT_EQ(dialog.nameFilters().size(), 3);
            // The description's own list "(*.smf,*.mid)" is shown with blanks instead of commas,
            // matching the real patterns "*.smf;*.mid".
            EXPECT_EQ(dialog.nameFilters().at(2), QStringLiteral("SMF(*.smf *.mid)"));
            EXPECT_EQ(dialog.selectedNameFilter(), QString::fromUtf16(u"VOKOスクリプト形式(*.vos)"));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
            // The test picks a file before accepting, so FileDialog must return the selected path
            // and not the start folder.
            dialog.selectFile(chosen);
            d.accept();
        });
        EXPECT_EQ(real.FileDialog(open), chosen);
    }
    {
        // Rejecting the dialog is cancelling, which gives nullopt whatever the request holds.
        ModalDialogs::ScopedHook hook([](QDialog& d) { d.reject(); });
        EXPECT_EQ(real.FileDialog(open), std::nullopt);
    }
}

// The save dialog asks before replacing a file when its flags say so, unless the caller asks instead.
TEST_F(QtPromptsTest, TheSaveDialogAsksBeforeReplacingUnlessItsCallerDoes) {
    const struct {
        int flags;
        bool callerAsks;
        bool dialogAsks;
    } cases[] = {
        {FileDialogFlags::OverwritePrompt | FileDialogFlags::PathMustExist, false, true},
        {FileDialogFlags::OverwritePrompt | FileDialogFlags::PathMustExist, true, false},
        {FileDialogFlags::PathMustExist, false, false},
    };
    // The dialog confirms replacing only when OverwritePrompt is set and CallerAsksOverwrite is
    // false. When the caller asks, the dialog gets DontConfirmOverwrite, so only one of them asks.
    for (const auto& c : cases) {
        FileDialogRequest save;
        save.kind = FileDialogRequest::Kind::Save;
        save.Filter = QString::fromUtf16(u"wavファイル|*.wav|すべてのファイル|*.*");
        save.Flags = c.flags;
        save.CallerAsksOverwrite = c.callerAsks;
        // BuildFileDialog returns the configured dialog without the hook being involved, so the
        // test reads its options directly.
        const std::unique_ptr<QFileDialog> dialog = QtPrompts::BuildFileDialog(save);
        EXPECT_EQ(!dialog->testOption(QFileDialog::DontConfirmOverwrite), c.dialogAsks)
            << c.flags << " " << c.callerAsks;
    }
}

TEST_F(QtPromptsTest, FilterPatternsAreShownOnce) {
    const struct {
        const char16_t* filter;
        QStringList shown;
    } cases[] = {
        {u"VOKOスクリプト形式(*.vos)|*.vos", {QString::fromUtf16(u"VOKOスクリプト形式(*.vos)")}},
        {u"すべてのファイル|*.*", {QString::fromUtf16(u"すべてのファイル (*.*)")}},
        // Qt reads the patterns from the shown text, so its separator is a blank.
        {u"SMF形式ファイル(*.smf,*.mid)|*.smf;*.mid|VSQ|*.vsq",
         {QString::fromUtf16(u"SMF形式ファイル(*.smf *.mid)"), QStringLiteral("VSQ (*.vsq)")}},
        // A description naming other patterns keeps them and shows the real ones too.
        {u"歌(*.txt)|*.vos", {QString::fromUtf16(u"歌(*.txt) (*.vos)")}},
    };
    // Worked cases. "all|*.*" has no list in its description, so " (*.*)" is appended.
    // "SMF(*.smf,*.mid)|*.smf;*.mid" already names its patterns, which are reshown with blanks.
    // "歌(*.txt)|*.vos" names other patterns, so the real " (*.vos)" is added after them.
    for (const auto& c : cases) EXPECT_EQ(QtPrompts::NameFilters(QString::fromUtf16(c.filter)), c.shown);
}

// Linux programs carry no extension: the executables pair lists the files with an execute bit and the
// folders to move through; the other pairs list by their patterns.
TEST_F(QtPromptsTest, TheExecutablesPairListsFilesThatMayBeRunAndFolders) {
    QTemporaryDir dir;
    const auto make = [&](const QString& name, QFileDevice::Permissions permissions) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.setPermissions(permissions));
    };
    const QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Four entries: a file with an owner execute bit, two plain files and a folder. old.exe has no
    // execute bit, so its extension alone must not get it listed under the executables pair.
    make(QStringLiteral("resampler"), plain | QFileDevice::ExeOwner);
    make(QStringLiteral("notes.txt"), plain);
    make(QStringLiteral("old.exe"), plain);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tools")));
    FileDialogRequest request;
    request.Filter = QString::fromUtf16(u"実行ファイル|*|全てのファイル(*.*)|*.*");
    // ExecutablesFilter 1 marks the first pair, whose pattern "*" would otherwise list every file.
    request.ExecutablesFilter = 1;
    request.InitDir = dir.path();
    const std::unique_ptr<QFileDialog> dialog = QtPrompts::BuildFileDialog(request);
    // The executables pair still shows its "*" pattern, even though its listing is decided by the
    // execute bit.
    EXPECT_EQ(dialog->nameFilters().first(), QString::fromUtf16(u"実行ファイル (*)"));
    // The listing is read through the dialog's proxy model, because the filtering by execute bit
    // happens there over the underlying QFileSystemModel.
    const QAbstractProxyModel* shown = dialog->proxyModel();
    ASSERT_NE(shown, nullptr);
    const auto* files = qobject_cast<const QFileSystemModel*>(shown->sourceModel());
    ASSERT_NE(files, nullptr);
    const QModelIndex folder = files->index(dir.path());
    // QFileSystemModel fills its rows in the background, so the test waits until all four entries
    // are present before checking what the proxy lets through.
    ASSERT_TRUE(EventWait::Until([&] { return files->rowCount(folder) == 4; }));
    const auto listed = [&] {
        const QModelIndex root = shown->mapFromSource(folder);
        QStringList names;
        // The names are sorted so the check does not depend on the view's order.
        for (int i = 0; i < shown->rowCount(root); ++i) names << shown->index(i, 0, root).data().toString();
        names.sort();
        return names;
    };
    // The user picks a pair as the dialog's list of pairs hands it on; "*.*" lists every file.
    auto* pairs = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(pairs, nullptr);
    const auto choose = [&](int index) {
        // The list filters anew by the new patterns once it sorts again.
        bool sorted = false;
        // Connecting before the change is needed so the layoutChanged signal cannot be missed. The
        // signals are emitted by hand because setCurrentIndex alone does not emit activated, which
        // the dialog listens for.
        const QMetaObject::Connection c =
            QObject::connect(files, &QAbstractItemModel::layoutChanged, [&] { sorted = true; });
        pairs->setCurrentIndex(index);
        emit pairs->activated(index);
        emit pairs->textActivated(pairs->currentText());
        EXPECT_TRUE(EventWait::Until([&] { return sorted; }));
        QObject::disconnect(c);
    };
    // Under the executables pair only the runnable file and the folder are listed.
    EXPECT_EQ(listed(), (QStringList{"resampler", "tools"}));
    choose(1);
    // Under "*.*" every file is listed, including the two without an execute bit.
    EXPECT_EQ(listed(), (QStringList{"notes.txt", "old.exe", "resampler", "tools"}));
    choose(0);
    // Switching back filters again, so the proxy's rule follows the chosen pair and is not fixed
    // when the dialog is built.
    EXPECT_EQ(listed(), (QStringList{"resampler", "tools"}));
}

// Qt's own texts (buttons, labels, the default title) come from its Japanese catalogue.
TEST_F(QtPromptsTest, FileDialogsSpeakJapaneseWithQtsCatalogue) {
    // InstallJapanese returns null when Qt's Japanese catalogue cannot be found. The test is then
    // skipped instead of failing.
    QTranslator* catalogue = QtCatalogue::InstallJapanese(nullptr);
    if (!catalogue) GTEST_SKIP() << "Qt's Japanese catalogue is missing (install qt6-translations-l10n)";
    // owned deletes the translator when the test ends, after the explicit removeTranslator at its
    // end has taken it out of the application.
    const std::unique_ptr<QTranslator> owned(catalogue);
    FileDialogRequest save;
    save.kind = FileDialogRequest::Kind::Save;
    save.Filter = QString::fromUtf16(u"WAVファイル(*.wav)|*.wav");
    const std::unique_ptr<QFileDialog> dialog = QtPrompts::BuildFileDialog(save);
    EXPECT_FALSE(dialog->windowTitle().isEmpty());
    // A non-empty title that differs from Qt's English default shows the default title was
    // translated.
    EXPECT_NE(dialog->windowTitle(), QStringLiteral("Save As"));
    QStringList buttons;
    // Every button in the dialog is collected, so a single untranslated Cancel anywhere in it
    // fails the test.
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains(QString::fromUtf16(u"キャンセル"))) << buttons.join(u',').toStdString();
    EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel")));
    // The catalogue is removed so that later tests see Qt's untranslated texts again.
    QCoreApplication::removeTranslator(catalogue);
}

// With no window active (no window manager, or another program in front) a box still belongs over
// the program's window, not the middle of the screen.
TEST_F(QtPromptsTest, MessageBoxesAreCentredOverTheProgramsWindow) {
    QWidget window;
    window.setGeometry(40, 60, 600, 400);
    window.show();
    // Owner() picks the shown window even when no window is active, which is the case this test
    // covers.
    ASSERT_EQ(QtPrompts::Owner(), &window);
    ModalDialogs::ScopedHook hook([&](QDialog& d) {
        EXPECT_EQ(d.parentWidget(), &window);
        // The box is shown so its frame geometry is real before centres are compared.
        d.show();
        const QPoint off = d.frameGeometry().center() - window.frameGeometry().center();
        // A Manhattan distance of up to 4 pixels between the two centres is tolerated.
        EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
        d.accept();
    });
    // The answer is ignored; all the checks are made inside the hook.
    real.MsgBox(QStringLiteral("x"), MsgBoxStyle::OkOnly, {});
}

TEST_F(QtPromptsTest, InputBoxesGiveTheTypedTextOrNothing) {
    {
        ModalDialogs::ScopedHook hook([](QDialog& d) {
            auto& input = dynamic_cast<QInputDialog&>(d);
            // The default text passed to InputBox is already in the box when the dialog opens.
            EXPECT_EQ(input.textValue(), "120");
            input.setTextValue("98.5");
            input.accept();
        });
        EXPECT_EQ(real.InputBox(QString::fromUtf16(u"テンポ"), {}, "120"), QStringLiteral("98.5"));
    }
    // This hook closes nothing, so the dialog is still open when the hook returns. InputBox then
    // treats it as cancelled and returns nullopt.
    ModalDialogs::ScopedHook leftOpen([](QDialog&) {});
    EXPECT_EQ(real.InputBox("p", "t", "x"), std::nullopt) << "a dialog the hook leaves open is cancelled";
}

}  // namespace
