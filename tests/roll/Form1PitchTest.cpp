// The main window's pitch editing of the caret note: its undo step, and the notes it refuses to open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "Form1.h"
#include "Form2.h"
#include "GlobalSettings.h"
#include "ModalDialogs.h"
#include "OtoSettings.h"
#include "ScriptedPrompts.h"
#include "TextFile.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Each test gets a temporary voice bank whose oto.ini lists only あ, a window loaded on it, and a
// two-note song of あ and ん at 480 ticks and pitch 60, with the caret on the first note and nothing
// modified.
class Form1PitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path());
        const QString bank = dir.filePath("bank");
        QDir().mkpath(bank);
        TestFiles::Write(bank + "/a.wav", TestFiles::ToneWav(22050));
        // Only あ gets an entry, so the note ん has none, which the lyric test relies on.
        TextFile::WriteAnsiLines(bank + "/oto.ini", {U(u"a.wav=あ,20,100,-300,30,10")});
        form = std::make_unique<Form1>();
        form->Form_Load();
        // Cleared after Form_Load so tests count only the prompts the pitch command raises.
        prompts.Clear();
        SongModel& song = form->Song;
        song.VoiceDir = bank;
        OtoSettings::LoadOtoIni(bank);
        for (const QString& lyric : {U(u"あ"), U(u"ん")}) {
            qint32 at = song.NoteCount;
            song.InsertTone(at, 480, lyric, 60, false);
        }
        // Note 0's record already has the shape the editor writes back, so OK without a change
        // leaves it equal and adds no step.
        song.Datas[0] = "\t\t\t10Q120 20\t\t";
        song.Modified = false;
        song.SelStart = song.SelEnd = 0;
    }
    void TearDown() override {
        // The window goes before the sandbox, the reverse of the order SetUp made them in.
        form.reset();
        sandbox.reset();
    }
    // Runs the command with act in place of the user in the editor; false when no editor opened.
    bool Edit(const std::function<void(Form2&)>& act) {
        bool opened = false;
        // The hook runs act on the opened dialog; the ASSERT inside only leaves the lambda, so a
        // non-Form2 dialog fails the test without setting opened.
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            auto* editor = qobject_cast<Form2*>(&dialog);
            ASSERT_NE(editor, nullptr);
            opened = true;
            act(*editor);
        });
        form->EditNotePitch();
        return opened;
    }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
};

TEST_F(Form1PitchTest, OkWithoutAChangeAddsNoStep) {
    ASSERT_TRUE(Edit([](Form2& editor) { editor.cmdOK->click(); }));
    EXPECT_EQ(form->Song.History.Count(), 0);
    EXPECT_FALSE(form->Song.Modified);
}

TEST_F(Form1PitchTest, AChangeFromRewritingAloneIsAStep) {
    // A record the editor rewrites on OK, so the text differs even though the user changed
    // nothing.
    form->Song.Datas[0] = "\t\t\t10Q100 20 0 0\t\t";
    ASSERT_TRUE(Edit([](Form2& editor) { editor.cmdOK->click(); }));
    EXPECT_EQ(form->Song.Datas[0], "\t\t\t10Q120 20\t\t");
    ASSERT_EQ(form->Song.History.Count(), 1);
    EXPECT_EQ(form->Song.History.Label(0), U(u"ピッチの編集"));
    EXPECT_TRUE(form->Song.Modified);
    form->Song.Undo();
    EXPECT_EQ(form->Song.Datas[0], "\t\t\t10Q100 20 0 0\t\t");
}

TEST_F(Form1PitchTest, TheCloseBoxChangesNothing) {
    ASSERT_TRUE(Edit([](Form2& editor) {
        // Reset is pressed, then the window is closed instead of confirmed, so the reset must not
        // reach the song.
        editor.cmdReset->click();
        editor.close();
    }));
    EXPECT_EQ(form->Song.Datas[0], "\t\t\t10Q120 20\t\t");
    EXPECT_EQ(form->Song.History.Count(), 0);
}

TEST_F(Form1PitchTest, ALyricWithoutAnEntryIsNamedAndOpensNoWindow) {
    // The caret on ん, the lyric without an oto entry.
    form->Song.SelStart = form->Song.SelEnd = 1;
    EXPECT_FALSE(Edit([](Form2&) {}));
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_TRUE(prompts.Calls()[0].prompt.contains(U(u"「ん」")));
    EXPECT_EQ(form->Song.History.Count(), 0);
}

TEST_F(Form1PitchTest, TheCaretAfterTheLastNoteDoesNothing) {
    // With two notes, 2 is the caret position after the last one.
    form->Song.SelStart = form->Song.SelEnd = 2;
    EXPECT_FALSE(Edit([](Form2&) {}));
    EXPECT_TRUE(prompts.Calls().empty());
}

}  // namespace
