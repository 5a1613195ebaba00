// The main window's import and old-project paths: the track list opens on the voice, and files that
// bring no song leave the song, its title, tempo and undo as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>

#include "../interchange/SmfTestTools.h"
#include "../support/EditorSandbox.h"
#include "../support/TestFiles.h"
#include "../support/WidgetApp.h"
#include "Form1.h"
#include "ModalDialogs.h"
#include "ScriptedPrompts.h"
#include "SongScript.h"
#include "StatusBar.h"
#include "frmSelectTrack.h"

using SmfTestTools::Hex;

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// A conductor at 90 (666,666 µs a quarter), then a voice of two quarter notes two quarters apart.
QByteArray ConductorAndVoice() {
    return SmfTestTools::SmfFile(
        1, 480,
        {Hex("00 FF 51 03 0A 2C 2A 00 FF 2F 00"),
         Hex("00 90 3C 64 83 60 80 3C 00 83 60 90 3E 64 83 60 80 3E 00 00 FF 2F 00")});
}

class Form1ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sandbox.emplace(dir.path(), true);
    }
    void TearDown() override {
        form.reset();
        sandbox.reset();
    }

    // The window with a song of three notes at 140 opened, and one edit made on it.
    Form1& LoadEdited() {
        form = std::make_unique<Form1>();
        form->Form_Load();
        NoteMan::WriteSongScript(Path("a.vos"), U(u"歌"), {}, "out.wav", "", "", "", "", 140.0f, false,
                                 {480, 960, 480}, {U(u"あ"), U(u"い"), U(u"う")}, {60, 62, 60}, {"", "", ""});
        form->OpenProject(Path("a.vos"));
        form->Song.SelStart = 0;
        form->Song.SelEnd = 2;
        form->Song.TransposeNotes(1, false);
        prompts.Clear();
        return *form;
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Everything a file that brings no song must leave.
    struct Kept {
        SongState song;
        QString title, tempoText, path;
        float tempo;
        int undoSteps;
        bool operator==(const Kept&) const = default;
    };
    Kept Now() const {
        const Form1& f = *form;
        return {f.Song.Snapshot(),  f.windowTitle(), f.txtTempo->text(),
                f.Song.ProjectPath, f.Song.Tempo,    f.Song.History.Count()};
    }

    QTemporaryDir dir;
    std::optional<EditorSandbox> sandbox;
    ScriptedPrompts prompts;
    ScopedPrompts scope{prompts};
    std::unique_ptr<Form1> form;
};

// Return alone in the track list of a file whose first track is its conductor imports the voice.
TEST_F(Form1ImportTest, ReturnInTheTrackListImportsTheVoiceOfAConductorFile) {
    TestFiles::Write(Path("two.mid"), ConductorAndVoice());
    Form1& f = LoadEdited();
    ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
        auto* list = qobject_cast<frmSelectTrack*>(&dialog);
        ASSERT_NE(list, nullptr);
        const QInputDevice keyboard(QStringLiteral("keys"), 1, QInputDevice::DeviceType::Keyboard);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, 0, 0, {}, false, 1, &keyboard);
        QApplication::sendEvent(list->List1, &press);
        EXPECT_FALSE(list->isVisible()) << "Return did not confirm the track";
    });
    prompts.Answer(MsgBoxAnswer::No);
    prompts.AnswerFile(Path("two.mid"));
    f.mnImport_Click();
    EXPECT_EQ(f.Song.Words, (QStringList{U(u"あ"), "R", U(u"あ")}));
    EXPECT_EQ(f.txtTempo->text(), "90.00");
    EXPECT_EQ(f.windowTitle(), U(u"two - ＶＯＫＯ (*)"));
}

// Choosing the conductor, or opening an old project that cannot be read, says so and leaves the song.
TEST_F(Form1ImportTest, AFileThatBringsNoSongLeavesTheSong) {
    TestFiles::Write(Path("two.mid"), ConductorAndVoice());
    TestFiles::Write(Path("bad.wsq"), "not a MIDI file");
    // No tempo event in the first track: its note track has no starting tempo.
    TestFiles::Write(
        Path("notempo.wsq"),
        SmfTestTools::SmfFile(1, 480, {Hex("00 FF 2F 00"), Hex("00 90 3C 64 83 60 80 3C 00 00 FF 2F 00")}));
    // A note track whose second delta time holds more than 32 bits.
    TestFiles::Write(Path("far.wsq"),
                     SmfTestTools::SmfFile(1, 480,
                                           {Hex("00 FF 51 03 07 A1 20 00 FF 2F 00"),
                                            Hex("00 90 3C 64 FF FF FF FF 7F 80 3C 00 00 FF 2F 00")}));
    const struct {
        const char* what;
        QString path;
        bool import;
        QString message;
    } cases[] = {
        {"the conductor imported", Path("two.mid"), true, U(u"選択したトラックにはノートがありません。")},
        {"an old project that is no SMF", Path("bad.wsq"), false, U(u"ファイル形式が正しくありません")},
        {"an old project without a tempo", Path("notempo.wsq"), false, U(u"予期せぬエラー")},
        {"an old project whose note track cannot be read to the end", Path("far.wsq"), false,
         U(u"ファイル形式が正しくありません")},
    };
    for (const auto& c : cases) {
        Form1& f = LoadEdited();
        const Kept before = Now();
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            auto* list = qobject_cast<frmSelectTrack*>(&dialog);
            ASSERT_NE(list, nullptr);
            list->List1->setCurrentRow(0);
            list->OKButton->click();
        });
        prompts.Answer(MsgBoxAnswer::No);
        prompts.AnswerFile(c.path);
        c.import ? f.mnImport_Click() : f.mnOpen_Click();
        const auto& calls = prompts.Calls();
        ASSERT_FALSE(calls.empty()) << c.what;
        EXPECT_TRUE(calls.back().prompt == c.message || calls.back().title == c.message) << c.what;
        EXPECT_TRUE(Now() == before) << c.what;
        EXPECT_TRUE(f.Song.Modified) << c.what;
    }
}

// The status bar's first panel shows the length of a beat at the tempo an imported song has; an append
// leaves the song's tempo, and the panel with it.
TEST_F(Form1ImportTest, TheStatusBarShowsTheBeatOfTheImportedSongsTempo) {
    TestFiles::Write(Path("at100.mid"),
                     SmfTestTools::SmfFile(1, 480,
                                           {Hex("00 FF 51 03 09 27 C0 00 FF 2F 00"),
                                            Hex("00 90 3C 64 83 60 80 3C 00 00 FF 2F 00")}));
    TestFiles::Write(Path("at100.vsq"),
                     SmfTestTools::VsqFile({"0 600000"},
                                           "[EventList]\n0=ID#0000\n1920=ID#0001\n2400=EOS\n"
                                           "[ID#0000]\nType=Singer\n"
                                           "[ID#0001]\nType=Anote\nLength=480\nNote#=60\nLyricHandle=h#0001\n"
                                           "[h#0001]\nL0=\"a\",\"a\",0,64,0,0\n"));
    const struct {
        const char* what;
        QString path;
        bool import;
        QString tempo, beat;
    } cases[] = {
        {"an SMF imported", Path("at100.mid"), true, "100.00", "0.600000 sec"},
        {"a VSQ imported", Path("at100.vsq"), true, "100.00", "0.600000 sec"},
        {"an SMF appended", Path("at100.mid"), false, "140.00", "0.428571 sec"},
    };
    for (const auto& c : cases) {
        Form1& f = LoadEdited();
        ASSERT_EQ(f.StatusBar1->PanelText(1), "0.428571 sec") << c.what;
        ModalDialogs::ScopedHook hook([&](QDialog& dialog) {
            auto* list = qobject_cast<frmSelectTrack*>(&dialog);
            ASSERT_NE(list, nullptr);
            list->OKButton->click();
        });
        prompts.Answer(MsgBoxAnswer::No);
        prompts.AnswerFile(c.path);
        c.import ? f.mnImport_Click() : f.mnAppendLoad_Click();
        EXPECT_GT(f.Song.NoteCount, 3 * !c.import) << c.what;
        EXPECT_EQ(f.txtTempo->text(), c.tempo) << c.what;
        EXPECT_EQ(f.StatusBar1->PanelText(1), c.beat) << c.what;
    }
}

}  // namespace
