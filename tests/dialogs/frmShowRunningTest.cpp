// The running window and form localisation, reached by the core through the window services.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

#include "../support/WidgetApp.h"
#include "AppPaths.h"
#include "Module1.h"
#include "Process.h"
#include "ProcessHandle.h"
#include "RunningWindow.h"
#include "WindowServices.h"
#include "frmShowRunning.h"
#include "modResource.h"

namespace {

// Each test makes a fresh owner widget the window services' owner, so a running window is found
// among its children. TearDown puts back the running-window factory, the text applier, the program
// folder and the wait-cancel flag, because tests below change each of them.
class WindowServicesTest : public ::testing::Test {
protected:
    // Runs once for the suite, before the fixture is built, so the application object exists
    // before the owner QWidget member is constructed.
    static void SetUpTestSuite() { WidgetApp::Ensure(); }
    void SetUp() override { WindowServices::Install(&owner); }
    void TearDown() override {
        RunningWindow::SetFactory({});
        modResource::SetTextApplier({});
        AppPaths::SetProgramFolderForTests({});
        Module1::ProcessWaitCancel = 0;
    }
    // Finds the running window by searching the owner's children; null means no window exists, as
    // after the handle is destroyed or when no factory is set.
    frmShowRunning* Shown() { return owner.findChild<frmShowRunning*>(); }

    QWidget owner;
};

TEST_F(WindowServicesTest, TheRunningWindowShowsItsTextsAndGoesWithItsHandle) {
    auto running = RunningWindow::Load();
    running->Show();
    frmShowRunning* window = Shown();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf16(u"wavファイルの作成"));
    EXPECT_EQ(window->Label1->text(), QString::fromUtf16(u"外部プロセス実行中です..."));
    EXPECT_EQ(window->OKButton->text(), QString::fromUtf16(u"待機をやめる"));
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    running->SetCaption(QString::fromUtf16(u"クロスフェード最適化"));
    running->SetLabel("(1/3)");
    running->SetButtonVisible(false);
    // The caption, label and button checks below run only after Refresh.
    running->Refresh();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf16(u"クロスフェード最適化"));
    EXPECT_EQ(window->Label1->text(), "(1/3)");
    EXPECT_FALSE(window->OKButton->isVisible());
    // Destroying the handle also removes its window: the owner has no frmShowRunning child left.
    running.reset();
    EXPECT_FALSE(Shown());
}

TEST_F(WindowServicesTest, TheButtonStopsTheWaitButTheCloseBoxDoesNot) {
    auto running = RunningWindow::Load();
    running->Show();
    frmShowRunning* window = Shown();
    ASSERT_TRUE(window);
    // The close box only hides the window; the wait-cancel flag stays at 0.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Module1::ProcessWaitCancel, 0);

    running->Show();
    // The shell replaces itself with sleep, so the pid is the sleeping process. The timer clicks
    // the button 30 ms later, while WaitProcess is waiting; WaitProcess then returns true and sets
    // the flag to 1.
    const qint64 pid = Process::Start({"/bin/sh", "-c", "exec sleep 30"});
    QTimer::singleShot(30, window->OKButton, &QPushButton::click);
    EXPECT_TRUE(Module1::WaitProcess(static_cast<qint32>(pid), 10));
    EXPECT_EQ(Module1::ProcessWaitCancel, 1);
    auto process = ProcessHandle::Open(pid);
    ASSERT_TRUE(process);
    // A timeout on Wait(0) shows that the click ended the wait but not the process, so the test
    // kills the process itself and waits with no limit to reap it.
    EXPECT_EQ(process->Wait(0), ProcessHandle::WaitResult::TimedOut);  // still running
    kill(static_cast<pid_t>(pid), SIGKILL);
    process->Wait(-1);
}

TEST_F(WindowServicesTest, WithoutAWindowLayerTheRunningWindowIsNothing) {
    // With no factory, Load still returns an object, but Show and SetLabel create no window.
    RunningWindow::SetFactory({});
    auto running = RunningWindow::Load();
    running->Show();
    running->SetLabel("x");
    EXPECT_FALSE(Shown());
}

// The fixture translation file is copied into res/ under a temporary program folder. LoadMenuTexts
// matches texts to the form, its widgets, the menu and its action by object name, and also sets
// tooltips; txtTempo gets only a tooltip, so its text stays.
TEST_F(WindowServicesTest, ATranslationFileRecaptionsAFormAndItsToolTips) {
    QTemporaryDir program;
    QDir(program.path()).mkdir("res");
    QFile::copy(VOKO_FIXTURES "/localisation/balflcjzy.menustring.txt",
                program.filePath("res/balflcjzy.menustring.txt"));
    AppPaths::SetProgramFolderForTests(program.path());

    QWidget form;
    form.setObjectName("Form1");
    form.setWindowTitle("UTAU");
    auto* cmdOK = new QPushButton("Cancel", &form);  // owned by the form
    cmdOK->setObjectName("cmdOK");
    auto* label = new QLabel("BPM", &form);
    label->setObjectName("Label1");
    auto* frame = new QGroupBox(&form);
    frame->setObjectName("Frame1");
    auto* txtTempo = new QLineEdit("120.00", &form);
    txtTempo->setObjectName("txtTempo");
    auto* menu = new QMenu(&form);
    menu->setObjectName("mnFile");
    auto* save = new QAction(menu);
    save->setObjectName("mnSave");

    modResource::LoadMenuTexts(&form);
    EXPECT_EQ(form.windowTitle(), "Main");
    EXPECT_EQ(cmdOK->text(), "OK");
    EXPECT_EQ(cmdOK->toolTip(), "Confirm");
    EXPECT_EQ(label->text(), "Tempo");  // the file's last line has no line end and is not applied
    EXPECT_EQ(frame->title(), "Options");
    EXPECT_EQ(menu->title(), "&File");
    EXPECT_EQ(save->text(), "&Save");
    EXPECT_EQ(save->toolTip(), "Save the song");
    EXPECT_EQ(txtTempo->toolTip(), "Beats per minute");
    EXPECT_EQ(txtTempo->text(), "120.00");
}

}  // namespace
