// The project settings dialog offscreen: what it shows, what OK writes back, the cache and the readme
// profile.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

#include "../support/DialogUser.h"
#include "../support/FormLayout.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "AppPaths.h"
#include "DialogServices.h"
#include "Form3.h"
#include "GlobalSettings.h"
#include "QtPrompts.h"
#include "ReadmeMarker.h"
#include "ScriptedPrompts.h"
#include "VoiceBanks.h"

namespace {

// OK replaces otoName with the name of the chosen voice, so its starting text is never checked.
struct Project {
    QString name = "song";
    QString out = "song.wav";
    QString folder;
    QString otoName = "ignored";
    QString tool1 = "/t/splicer";
    QString tool2 = "/t/resampler";
    QString cache;
    QString flags = "g-5";
};

class Form3Test : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        bankA = dir.filePath("a");
        bankB = dir.filePath("b");
        // Each voice list entry is a name and a folder joined by a tab. The bank folders
        // themselves are created only by the tests that need them.
        VoiceBanks::VoiceList() = {QStringLiteral("歌A\t") + bankA, QStringLiteral("歌B\t") + bankB};
        project.folder = bankA;
        project.cache = dir.filePath("cache");
        QDir().mkpath(project.cache);
        // This file stands for a render in the cache. Whether it survives OK is how the tests tell
        // that the cache was cleared.
        render = project.cache + QStringLiteral("/0_あ_C4_x.wav");
        TestFiles::Write(render, "x");
        // The voice profile hook records each folder it opens for and checks that no buttons are
        // asked for. Marking the readme as shown here means a second OK on the same bank opens
        // nothing.
        DialogServices::SetVoiceProperty([this](QString& folder, QString&, bool buttons, QWidget*) {
            profiles.append(folder);
            EXPECT_FALSE(buttons);
            ReadmeMarker::MarkReadmeShown(folder);
            return false;
        });
    }
    // The hook and the voice list are global, so both are cleared after each test.
    void TearDown() override {
        DialogServices::SetVoiceProperty({});
        VoiceBanks::VoiceList().clear();
    }
    bool Show(const std::function<void(Form3&)>& act) {
        const DialogUser<Form3> user(act);
        // ShowDialog edits the Project fields through references, and only OK writes them back.
        return Form3::ShowDialog(project.name, project.out, project.folder, project.otoName, project.tool1,
                                 project.tool2, project.cache, project.flags, nullptr);
    }

    QTemporaryDir dir;
    QString bankA, bankB, render;
    Project project;
    QStringList profiles;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
};

TEST_F(Form3Test, ShowsTheProjectAndItsBank) {
    Show([&](Form3& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("プロジェクトの設定"));
        EXPECT_EQ(f.txtProjectName->text(), "song");
        EXPECT_EQ(f.cboVoiceName->count(), 2);
        EXPECT_EQ(f.cboVoiceName->currentText(), QStringLiteral("歌A"));
        EXPECT_EQ(f.txtOtoFolder->text(), bankA);
        // The voice menu's check marks follow the combo: choosing the second voice checks its
        // entry and unchecks the first.
        EXPECT_TRUE(f.mnVoice[0]->isChecked());
        // The delete button starts enabled only because SetUp put a render in the cache.
        EXPECT_TRUE(f.cmdDeleteCache->isEnabled());
        EXPECT_EQ(FormLayout::CoveredLabels(f), QStringList{});
        f.cboVoiceName->setCurrentIndex(1);
        EXPECT_EQ(f.txtOtoFolder->text(), bankB);
        EXPECT_TRUE(f.mnVoice[1]->isChecked());
        EXPECT_FALSE(f.mnVoice[0]->isChecked());
    });
}

TEST_F(Form3Test, OkWritesTheEditedValuesBack) {
    EXPECT_TRUE(Show([&](Form3& f) {
        f.txtProjectName->setText("new");
        // An empty output name comes back as ".wav", not as an empty text.
        f.txtOutputWavName->setText("");
        f.cboVoiceName->setCurrentIndex(1);
        f.cmdOK->click();
    }));
    EXPECT_EQ(project.name, "new");
    EXPECT_EQ(project.out, ".wav");
    EXPECT_EQ(project.folder, bankB);
    EXPECT_EQ(project.otoName, QStringLiteral("歌B"));
    EXPECT_FALSE(QFile::exists(render));  // another voice makes the renders stale
    EXPECT_EQ(project.cache, dir.filePath("cache"));
}

TEST_F(Form3Test, AnUnknownFolderShowsByItsPathAndNamesTheVoiceByItsLastPart) {
    project.folder = dir.filePath("elsewhere/uta");
    EXPECT_TRUE(Show([&](Form3& f) {
        // A folder that is not in the voice list becomes a third entry, shown by its full path. OK
        // then names the voice by the folder's last part.
        EXPECT_EQ(f.cboVoiceName->count(), 3);
        EXPECT_EQ(f.cboVoiceName->currentText(), project.folder);
        f.cmdOK->click();
    }));
    EXPECT_EQ(project.otoName, "uta");
    // The folder did not change, so the render is kept.
    EXPECT_TRUE(QFile::exists(render));
}

TEST_F(Form3Test, TheCacheGoesWithFlagsAndResamplerButNotTheJoiningTool) {
    const struct {
        const char* name;
        std::function<void(Form3&)> edit;
        QString flags;
        bool kept;
    } cases[] = {
        {"joining tool", [](Form3& f) { f.txtTool1Path->setText("/x/splicer"); }, "g-5", true},
        {"resampler", [](Form3& f) { f.txtTool2Path->setText("/x/resampler"); }, "g-5", false},
        {"flags with a blank", [](Form3& f) { f.txtFlags->setText("B 50"); }, "B50", false},
        {"same flags", [](Form3& f) { f.txtFlags->setText("g-5 "); }, "g-5", true},
    };
    for (const auto& c : cases) {
        // A case before this one may have deleted the render or changed the fields, so each round
        // writes the render again and starts from a fresh Project.
        TestFiles::Write(render, "x");
        project = Project{};
        project.folder = bankA;
        project.cache = dir.filePath("cache");
        EXPECT_TRUE(Show([&](Form3& f) {
            c.edit(f);
            f.cmdOK->click();
        }));
        EXPECT_EQ(project.flags, c.flags) << c.name;
        EXPECT_EQ(QFile::exists(render), c.kept) << c.name;
    }
}

TEST_F(Form3Test, CancelWritesNothing) {
    const Project before = project;
    EXPECT_FALSE(Show([&](Form3& f) {
        f.txtProjectName->setText("changed");
        f.txtTool2Path->setText("/x/resampler");
        f.cmdCancel->click();
    }));
    EXPECT_EQ(project.name, before.name);
    EXPECT_EQ(project.tool2, before.tool2);
    EXPECT_TRUE(QFile::exists(render));
}

TEST_F(Form3Test, DeleteCacheButtonDeletesRendersOnly) {
    // notes.txt does not match the render name pattern, so it must survive the delete. That shows
    // only renders are removed.
    TestFiles::Write(project.cache + "/notes.txt", "keep");
    Show([&](Form3& f) {
        f.cmdDeleteCache->click();
        EXPECT_FALSE(f.cmdDeleteCache->isEnabled());
        f.cmdCancel->click();
    });
    EXPECT_FALSE(QFile::exists(render));
    EXPECT_TRUE(QFile::exists(project.cache + "/notes.txt"));
    EXPECT_EQ(prompts.Texts(), QStringList{QStringLiteral("WAV作成時の中間ファイルを全て削除しました。")});
    prompts.Clear();
    Show([&](Form3& f) {
        // The button's state is worked out on opening from renders alone, so a cache holding only
        // notes.txt leaves it disabled.
        EXPECT_FALSE(f.cmdDeleteCache->isEnabled());  // no render left, although a file is
        f.cmdCancel->click();
    });
}

TEST_F(Form3Test, AnUnreadReadmeOpensTheProfileOnceAfterOk) {
    QDir().mkpath(bankB);
    TestFiles::Write(bankB + "/readme.txt", "hello");
    // Both rounds choose bank B and press OK. The first opens the profile and marks the readme as
    // shown, so the second opens nothing.
    for (int round = 0; round < 2; ++round) {
        project.folder = bankA;
        Show([&](Form3& f) {
            f.cboVoiceName->setCurrentIndex(1);
            f.cmdOK->click();
        });
    }
    EXPECT_EQ(profiles, QStringList{bankB});
}

TEST_F(Form3Test, TheVoiceRootOpensOnlyWhenItIsAFolder) {
    QStringList opened;
    DialogServices::SetOpenFolder([&](const QString& folder) { opened.append(folder); });
    ASSERT_FALSE(QFileInfo::exists(AppPaths::ProgramFolder() + "/voice"));
    Show([&](Form3& f) {
        // With VoiceRoot empty, the menu item looks in the program folder's voice folder. That
        // folder is missing here, which gives the first of the two prompts.
        f.mnVOpen->trigger();  // the program folder's own voice folder, missing
        GlobalSettings::App().VoiceRoot = dir.filePath("missing");
        f.mnVOpen->trigger();
        GlobalSettings::App().VoiceRoot = bankA;
        QDir().mkpath(bankA);
        f.mnVOpen->trigger();
        f.cmdCancel->click();
    });
    // VoiceRoot and the open-folder hook are global, so both are restored before the checks run.
    GlobalSettings::App().VoiceRoot.clear();
    DialogServices::SetOpenFolder({});
    EXPECT_EQ(opened, QStringList{bankA});
    ASSERT_EQ(prompts.Calls().size(), 2u);
    // The missing folder is named as the user's file manager shows it.
    EXPECT_TRUE(prompts.Calls()[0].prompt.endsWith(AppPaths::ProgramFolder() + "/voice"))
        << prompts.Calls()[0].prompt.toStdString();
}

// The "..." of the voice folder opens the file dialog inside that folder, whatever separators the folder
// was written with, and the sample chosen there makes its folder the voice folder.
TEST_F(Form3Test, TheVoiceFolderButtonOpensInTheVoiceFolder) {
    QDir().mkpath(bankA);
    QDir().mkpath(bankB);
    // The same folder written plainly, with a trailing slash, and with backslashes must all open
    // the file dialog in bankA.
    const QString written[] = {bankA, bankA + "/", QString(bankA).replace(u'/', u'\\')};
    for (const QString& folder : written) {
        project.folder = folder;
        prompts.Clear();
        prompts.AnswerFile(bankB + QStringLiteral("/い.wav"));
        Show([&](Form3& f) {
            f.cmdBrowsOtoDir->click();
            EXPECT_EQ(f.txtOtoFolder->text(), bankB);
            f.cmdCancel->click();
        });
        ASSERT_EQ(prompts.Calls().size(), 1u) << folder.toStdString();
        const FileDialogRequest request = prompts.Calls()[0].file;
        // The request names an "あ.wav" inside the voice folder as its starting file. The answer
        // "い.wav" in bankB moves the voice folder box to bankB.
        EXPECT_EQ(request.FileName, bankA + QStringLiteral("/あ.wav")) << folder.toStdString();
        const auto dialog = QtPrompts::BuildFileDialog(request);
        // Building the real dialog from the request checks that the folder in FileName becomes the
        // dialog's directory.
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(bankA).absolutePath()) << folder.toStdString();
    }
}

// Linux tools have no ".exe": both tool buttons ask for the files that may be run, and the chosen
// path goes into the box.
TEST_F(Form3Test, TheToolButtonsAskForExecutables) {
    // Pointers to members pair each button with its box, so one loop checks both tool buttons.
    const struct {
        QPushButton* Form3::*button;
        QLineEdit* Form3::*box;
    } buttons[] = {{&Form3::cmdBrowsTool1, &Form3::txtTool1Path},
                   {&Form3::cmdBrowsTool2, &Form3::txtTool2Path}};
    for (const auto& b : buttons) {
        prompts.Clear();
        prompts.AnswerFile(QStringLiteral("/opt/tools/resampler"));
        Show([&](Form3& f) {
            (f.*b.button)->click();
            EXPECT_EQ((f.*b.box)->text(), QStringLiteral("/opt/tools/resampler"));
            f.cmdCancel->click();
        });
        ASSERT_EQ(prompts.Calls().size(), 1u);
        const FileDialogRequest& request = prompts.Calls()[0].file;
        EXPECT_EQ(request.ExecutablesFilter, 1);
        // The filter text holds label and pattern pairs separated by "|". The first pair matches
        // any file name, since the tools have no extension.
        EXPECT_EQ(request.Filter, QStringLiteral("実行ファイル|*|全てのファイル(*.*)|*.*"));
        EXPECT_TRUE(request.Flags & FileDialogFlags::FileMustExist);
    }
}

}  // namespace
