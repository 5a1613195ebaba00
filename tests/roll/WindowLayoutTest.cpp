// Every window of the editor as the user opens it, checked for captions cut short or run into their
// fields and controls past their window's edge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <functional>

#include "../support/FormLayout.h"
#include "../support/TestFiles.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "OtoSettings.h"
#include "RollFixture.h"
#include "TextFile.h"
#include "frmAutoCombine.h"
#include "frmPluginExecute.h"
#include "frmSelectTrack.h"
#include "frmShowRunning.h"

namespace {

// Builds the Japanese lyrics, oto entry and track names from UTF-16 literals, so their characters
// do not depend on how the source file is encoded.
QString U(const char16_t* text) { return QString::fromUtf16(text); }

class WindowLayoutTest : public RollFixture {
protected:
    void SetUp() override {
        RollFixture::SetUp();
        // The bank holds one WAV and one oto.ini line naming it, loaded before the notes are
        // built, so windows that look up the lyric's sound can find it.
        const QString bank = dir.filePath("bank");
        QDir().mkpath(bank);
        TestFiles::Write(bank + "/a.wav", TestFiles::ToneWav(22050));
        TextFile::WriteAnsiLines(bank + "/oto.ini", {U(u"a.wav=あ,20,100,-300,30,10")});
        Song().VoiceDir = bank;
        OtoSettings::LoadOtoIni(bank);
        Build({{U(u"あ"), 480}, {U(u"あ"), 960}, {"R", 480}, {U(u"あ"), 480}});
        // Notes 0 to 1 are selected and note 0 is current and target, so commands that act on a
        // selection or a current note have one.
        Select(0, 1);
        form->CurrentNote = 0;
        form->TargetNote = 0;
    }
    // The faults of every dialog the command opens, each shown as the user sees it, then closed.
    QStringList FaultsOfDialogs(const std::function<void()>& command, QStringList& opened) {
        QStringList faults;
        // The hook runs for each modal dialog the command opens, in order; the command returns
        // only after each one is rejected at the end.
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            // A window that opens compact shows the rest at a double click.
            if (auto* combine = qobject_cast<frmAutoCombine*>(&dialog)) combine->Form_DblClick();
            dialog.show();
            QApplication::processEvents();
            // Records each dialog's class name, so the test can tell whether the window it expects
            // was among those opened.
            opened << dialog.metaObject()->className();
            for (const QString& f : FormLayout::Faults(dialog))
                faults << opened.last() + QStringLiteral(": ") + f;
            dialog.reject();
        });
        command();
        return faults;
    }
};

TEST_F(WindowLayoutTest, EveryWindowShowsItsCaptionsWhole) {
    Form1& f = *form;
    const struct {
        const char* window;
        std::function<void()> open;
    } commands[] = {
        {"Form3", [&] { f.mnProjSetting_Click(); }},
        {"frmNoteProperty", [&] { f.mnToneProp_Click(); }},
        {"frmNotePropEx",
         [&] {
             // The envelope editor is opened with an empty selection at note 0, and the fixture's
             // selection of notes 0 to 1 is put back for the commands after it.
             Select(0, 0);
             f.mnEnvEdit_Click();
             Select(0, 1);
         }},
        {"frmNotePropEx", [&] { f.mnNoteDefaultEnv_Click(); }},
        {"frmDefaultProperty", [&] { f.mnNoteDefaultBase_Click(); }},
        {"frmMode2", [&] { f.ShowPitchControl(); }},
        {"Form2", [&] { f.EditNotePitch(); }},
        {"frmOptions", [&] { f.mnOptions_Click(); }},
        {"Dialog", [&] { f.mnVersion_Click(); }},
        {"InputBoxDialog", [&] { f.mnMoveNote_Click(); }},
        {"frmEditBox", [&] { f.Text2_DblClick(); }},
        {"frmAutoPitch", [&] { f.mnAutoPitch_Click(); }},
        {"frmAutoCombine", [&] { f.mnAutoComb_Click(); }},
        {"frmAutoBibrato", [&] { f.mnAutoBibrato_Click(); }},
        {"frmOmakase", [&] { f.mnOmakase_Click(); }},
        {"frmSurffixBroker", [&] { f.mnSurffixBroker_Click(); }},
        {"frmVolumeFunctionizer", [&] { f.mnVolumeFunc_Click(); }},
    };
    for (const auto& c : commands) {
        QStringList opened;
        const QStringList faults = FaultsOfDialogs(c.open, opened);
        // Asks only that the named window be among those opened, since a command may open other
        // dialogs before it.
        EXPECT_TRUE(opened.contains(QString::fromLatin1(c.window)))
            << c.window << " opened " << opened.join(u' ').toStdString();
        EXPECT_EQ(faults, QStringList{}) << c.window;
    }

    // The main window, and the windows that come from a render, an import or a plug-in.
    f.resize(1000, 700);
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(FormLayout::Faults(f), QStringList{});
    // The same layout is checked again with the checkbox turned on.
    f.chkAutoPitchMode2->setChecked(true);
    EXPECT_EQ(FormLayout::Faults(f), QStringList{}) << "Mode2 on";
    f.hide();
    // These windows are built directly, with the main window as parent; the plug-in window needs
    // its Form_Load to fill itself before it is shown.
    frmShowRunning running(&f);
    frmSelectTrack tracks({U(u"Track 1 メロディー"), U(u"Track 2 伴奏")}, &f);
    frmPluginExecute plugin(&f);
    plugin.Form_Load();
    for (QDialog* d : std::initializer_list<QDialog*>{&running, &tracks, &plugin}) {
        d->show();
        QApplication::processEvents();
        EXPECT_EQ(FormLayout::Faults(*d), QStringList{}) << d->metaObject()->className();
        d->hide();
    }

    // The sound list stays open beside the main window.
    f.mnInsertFrom_Click();
    QWidget* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits("frmFromList")) list = w;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(FormLayout::Faults(*list), QStringList{});
    // Closing it keeps the list from staying open after the test.
    list->close();
}

}  // namespace
