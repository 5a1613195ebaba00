// The options dialog offscreen: its pages, the cache validation and policy, voice root, registrations, MIDI program.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "../support/DialogUser.h"
#include "../support/EditorSandbox.h"
#include "../support/WidgetApp.h"
#include "Dialog.h"
#include "GlobalSettings.h"
#include "OptionsRules.h"
#include "ProgramVersion.h"
#include "ScriptedPrompts.h"
#include "TextFile.h"
#include "frmOptions.h"

namespace {

// Each test gets a sandbox in a temporary folder, which also provides the program folder, and
// scripted prompts. The prompts record the messages shown and answer file requests. The sandbox is
// emplaced only after the folder is known to be valid.
class frmOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path());
    }
    // tab counts from 1: tab 2 opens the second page, and tab 4 opens the paths page.
    bool Show(const std::function<void(frmOptions&)>& act, qint16 tab = 0) {
        const DialogUser<frmOptions> user(act);
        return frmOptions::ShowDialog(tab, nullptr);
    }
    AppSettings& S() { return GlobalSettings::App(); }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
};

TEST_F(frmOptionsTest, ShowsFivePagesAndOpensOnTheAskedOne) {
    Show([](frmOptions& f) {
        ASSERT_EQ(f.tbsOptions->count(), 5);
        const QStringList captions{QStringLiteral("全般"), QStringLiteral("原音の登録"), QStringLiteral("キャッシュ"),
                                   QStringLiteral("パス"), "MIDI"};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(f.tbsOptions->tabText(i), captions[i]);
        EXPECT_EQ(f.tbsOptions->currentIndex(), 0);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("ｵﾌﾟｼｮﾝ"));
    });
    Show([](frmOptions& f) { EXPECT_EQ(f.tbsOptions->tabText(f.tbsOptions->currentIndex()), QStringLiteral("原音の登録")); },
         2);
}

TEST_F(frmOptionsTest, AChosenLimitThatReadsAsZeroKeepsTheDialogOpen) {
    const struct {
        bool byDate;
        const char* text;
        const char* message;
    } cases[] = {{true, "0", "期限の設定が不正"}, {true, "", "期限の設定が不正"}, {true, "abc", "期限の設定が不正"},
                 {false, "0", "上限の設定が不正"}, {false, "x", "上限の設定が不正"}};
    // A limit that reads as zero, is empty or is not a number in the chosen option shows exactly
    // one message. Confirmed stays false and the dialog remains open.
    for (const auto& c : cases) {
        prompts.Clear();
        EXPECT_FALSE(Show([&](frmOptions& f) {
            f.show();
            // Checked also while caching is off; the box then cannot take the focus.
            f.chkCacheTemp->setChecked(c.byDate);
            (c.byDate ? f.optCacheDeleteByDate : f.optCacheDeleteBySize)->setChecked(true);
            QLineEdit* box = c.byDate ? f.txtCacheDeleteDays : f.txtCacheLimitSize;
            box->setText(c.text);
            f.cmdOK->click();
            EXPECT_TRUE(f.isVisible() || !f.Confirmed);
            EXPECT_FALSE(f.Confirmed);
            if (c.byDate) {
                EXPECT_EQ(f.focusWidget(), box);
            }
        })) << c.text;
        EXPECT_EQ(prompts.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.text;
    }
}

TEST_F(frmOptionsTest, TheCachePolicyIsStoredByTheFirstChosenOption) {
    // A negative day count is accepted; only a value reading as zero is refused.
    S().CacheDeleteSize = 700;
    EXPECT_TRUE(Show([](frmOptions& f) {
        f.chkCacheTemp->setChecked(true);
        f.optCacheDeleteByDate->setChecked(true);
        f.txtCacheDeleteDays->setText("-5");
        f.cmdOK->click();
    }));
    EXPECT_TRUE(S().CacheEnable);
    EXPECT_TRUE(S().CacheDeleteByDate);
    EXPECT_FALSE(S().CacheDeleteBySize || S().CacheDeleteOnUnload);
    EXPECT_EQ(S().CacheDeleteInterval, -5);
    // The size limit is not the chosen option, so its stored 700 is left alone.
    EXPECT_EQ(S().CacheDeleteSize, 700);
    EXPECT_TRUE(Show([](frmOptions& f) {
        EXPECT_TRUE(f.optCacheDeleteByDate->isChecked());
        EXPECT_EQ(f.txtCacheDeleteDays->text(), "-5");
        // Turning caching off greys the options. OK then clears every cache flag but keeps the
        // stored interval.
        f.chkCacheTemp->setChecked(false);
        EXPECT_FALSE(f.optCacheDeleteByDate->isEnabled());
        f.cmdOK->click();
    }));
    EXPECT_FALSE(S().CacheEnable || S().CacheDeleteByDate || S().CacheDeleteBySize || S().CacheDeleteOnUnload);
    EXPECT_EQ(S().CacheDeleteInterval, -5);
}

TEST_F(frmOptionsTest, GeneralSwitchesAndTheVoiceRoot) {
    // A true EncPitchDatas opens with the box unchecked, and checking the box stores false.
    S().EncPitchDatas = true;
    S().VoiceRoot = "/v";
    EXPECT_TRUE(Show([](frmOptions& f) {
        EXPECT_FALSE(f.chkEncPitchDatas->isChecked());
        EXPECT_TRUE(f.chkVoiceRoot->isChecked());
        EXPECT_EQ(f.txtVoiceParent->text(), "/v");
        f.chkEncPitchDatas->setChecked(true);
        f.chkNoCopyVoiceParam->setChecked(true);
        // Checking NoCopyVoiceParam disables the exclude-vowel box.
        EXPECT_FALSE(f.chkExcludeVowelOnSetParam->isEnabled());
        // Unchecking the voice root shows "voice" in the box and stores an empty VoiceRoot.
        f.chkVoiceRoot->click();
        EXPECT_EQ(f.txtVoiceParent->text(), "voice");
        f.cmdOK->click();
    }));
    EXPECT_FALSE(S().EncPitchDatas);
    EXPECT_TRUE(S().NoCopyVoiceParam);
    EXPECT_EQ(S().VoiceRoot, "");
}

TEST_F(frmOptionsTest, EveryCheckBoxShowsItsWholeCaptionAndTogglesFromIt) {
    EXPECT_FALSE(Show([](frmOptions& f) {
        // On every page, each check box must be at least as wide as its size hint and tall enough
        // for its wrapped caption, and must end inside the page.
        for (int page = 0; page < f.tbsOptions->count(); ++page) {
            f.tbsOptions->setCurrentIndex(page);
            QWidget* shown = f.tbsOptions->currentWidget();
            for (QCheckBox* box : shown->findChildren<QCheckBox*>()) {
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
                if (box->hasHeightForWidth()) {
                    EXPECT_GE(box->height(), box->heightForWidth(box->width())) << box->objectName().toStdString();
                }
                EXPECT_LE(box->geometry().bottom(), shown->height()) << box->objectName().toStdString();
            }
        }
        // A click on the caption's second line toggles the box like a click on the box.
        QCheckBox* wrapped = f.chkCheckVoiceFile;
        const bool before = wrapped->isChecked();
        // Three pixels above the bottom edge lands on the second line of the wrapped caption.
        const QPointF at(wrapped->width() / 2, wrapped->height() - 3);
        QMouseEvent press(QEvent::MouseButtonPress, at, wrapped->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(wrapped, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, wrapped->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(wrapped, &release);
        EXPECT_NE(wrapped->isChecked(), before);
        // Show returns false because the dialog is cancelled.
        f.cmdCancel->click();
    }));
}

TEST_F(frmOptionsTest, RegistrationsRefuseACommaInTheNameOnly) {
    // The empty entry is not listed, so the list starts with one registration.
    S().OtoList = {"a\t/x", ""};
    EXPECT_TRUE(Show([](frmOptions& f) {
        ASSERT_EQ(f.lstOtoList->count(), 1);
        f.txtOtoName->setFocus();
        // Keys are sent as key events so the name box's comma filter runs. The path box, set
        // directly, keeps its comma.
        for (const QString key : {"b", ",", "c"}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
            QApplication::sendEvent(f.txtOtoName, &press);
        }
        EXPECT_EQ(f.txtOtoName->text(), "bc");
        f.txtOtoPath->setText("/y,z");
        ASSERT_TRUE(f.cmdOtoAdd->isEnabled());
        f.cmdOtoAdd->click();
        f.lstOtoList->setCurrentRow(0);
        f.lstOtoList_Click();
        EXPECT_EQ(f.txtOtoName->text(), "a");
        // The existing entry is selected and deleted, so only the new name-tab-path entry is
        // stored.
        f.cmdOtoDelete->click();
        f.cmdOK->click();
    }));
    EXPECT_EQ(S().OtoList, QStringList{"bc\t/y,z"});
}

TEST_F(frmOptionsTest, AProgramListWithoutNumbersStoresNoProgramChange) {
    // Comment and blank lines are skipped, leaving two entries. Without numbers the combo stays
    // disabled even when sending is checked, and 0 is stored.
    TextFile::WriteAnsiLines(sandbox->program + "/program.txt", {"# programs", "", "Piano", "Organ"});
    EXPECT_TRUE(Show([](frmOptions& f) {
        ASSERT_EQ(f.cboMidiProgram->count(), 2);
        EXPECT_FALSE(f.cboMidiProgram->isEnabled());
        f.chkMidiSendPC->setChecked(true);
        f.cboMidiProgram->setCurrentIndex(1);
        f.cmdOK->click();
    }));
    EXPECT_EQ(S().MidiProgramChange, 0);
    TextFile::WriteAnsiLines(sandbox->program + "/program.txt", {"1 Piano", "2 Organ"});
    // With numbered lines, a stored 2 selects "2 Organ", and OK keeps it.
    S().MidiProgramChange = 2;
    EXPECT_TRUE(Show([](frmOptions& f) {
        EXPECT_EQ(f.cboMidiProgram->currentText(), "2 Organ");
        f.cmdOK->click();
    }));
    EXPECT_EQ(S().MidiProgramChange, 2);
}

TEST_F(frmOptionsTest, NoDevicesLeaveTheNamedOneUnselectedAndEmpty) {
    // No input devices are present, so the named one is not selected, and OK stores an empty name.
    S().MidiInDevName = "Keys";
    EXPECT_TRUE(Show([](frmOptions& f) {
        EXPECT_EQ(f.cboMidiDev->currentIndex(), -1);
        f.cmdOK->click();
    }));
    EXPECT_EQ(S().MidiInDevName, "");
}

TEST_F(frmOptionsTest, TheCloseBoxAfterAnEarlierOkReturnsFalse) {
    EXPECT_TRUE(Show([](frmOptions& f) { f.cmdOK->click(); }));
    // Closing through the close box returns false, whatever an earlier opening returned.
    EXPECT_FALSE(Show([](frmOptions& f) { f.close(); }));
}

// The paths page's tool buttons ask for the files that may be run, as the project settings do.
TEST_F(frmOptionsTest, TheToolButtonsAskForExecutables) {
    // Two file answers are queued in the order the buttons ask. Each request must use the
    // executables filter, and its filter must begin with that description.
    prompts.AnswerFile(QStringLiteral("/opt/tools/splicer")).AnswerFile(QStringLiteral("/opt/tools/warbler"));
    Show(
        [](frmOptions& f) {
            f.cmdBrowsTool1->click();
            f.cmdBrowsTool2->click();
            EXPECT_EQ(f.txtTool1Path->text(), QStringLiteral("/opt/tools/splicer"));
            EXPECT_EQ(f.txtTool2Path->text(), QStringLiteral("/opt/tools/warbler"));
        },
        4);
    ASSERT_EQ(prompts.Calls().size(), 2u);
    for (const auto& call : prompts.Calls()) {
        EXPECT_EQ(call.file.ExecutablesFilter, 1);
        EXPECT_TRUE(call.file.Filter.startsWith(QStringLiteral("実行ファイル|*|")));
    }
}

TEST_F(frmOptionsTest, AboutBoxShowsVersionTitleAndKeepsItsPictureForABadIcon) {
    // The last number is padded to two digits: 7 becomes "07", while 12 stays "12".
    EXPECT_EQ(ProgramVersion::VersionText(1, 3, 7), "Ver 1.3.07");
    EXPECT_EQ(ProgramVersion::VersionText(2, 0, 12), "Ver 2.0.12");
    QPixmap own(16, 16);
    own.fill(Qt::red);
    const QIcon icon(own);
    S().TransformTitle = QStringLiteral("私の歌");
    for (const QString& formIcon : {QStringLiteral("missing.png"), QStringLiteral("bad.png")}) {
        // The file exists but holds text, so it cannot be read as a picture.
        TextFile::WriteAnsiLines(sandbox->program + "/bad.png", {"not a picture"});
        S().FormIcon = formIcon;
        Dialog box(icon);
        EXPECT_EQ(box.Label1->text(), QStringLiteral("私の歌"));
        EXPECT_EQ(box.Label2->text(), ProgramVersion::VersionText());
        // Whether the icon file is missing or unreadable, the picture keeps the red icon passed to
        // the dialog.
        EXPECT_EQ(box.Picture1->pixmap().toImage().pixelColor(2, 2), QColor(Qt::red)) << formIcon.toStdString();
    }
    S().FormIcon = "good.png";
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    // A readable icon file in the program folder replaces the passed icon in the picture.
    blue.save(sandbox->program + "/good.png");
    Dialog box(icon);
    EXPECT_EQ(box.Picture1->pixmap().toImage().pixelColor(2, 2), QColor(Qt::blue));
}

}  // namespace
