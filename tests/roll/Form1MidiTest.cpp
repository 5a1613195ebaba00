// The main window's MIDI toggles, note input, follow and preview, over fake devices.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "../support/DialogUser.h"
#include "../support/TestFiles.h"
#include "FakeMidiBackend.h"
#include "Form1.h"
#include "Module1.h"
#include "Process.h"
#include "RollFixture.h"
#include "ScrollBar.h"
#include "frmAutoPitch.h"
#include "frmOptions.h"
#include "modMIDI.h"

namespace {

QString U(const char16_t* text) { return QString::fromUtf16(text); }

// Each value is cut to one byte, giving the raw MIDI message the fake device delivers.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// The exact warning texts, compared in full against what the prompts show.
const QString kInNotSet = U(u"MIDI入力が設定されていません。");
const QString kInFailed = U(u"MIDI入力デバイスのオープンに失敗しました。");
const QString kOutNotSet = U(u"MIDI出力が設定されていません。");
const QString kOutFailed = U(u"MIDI出力デバイスのオープンに失敗しました。");

class Form1MidiTest : public RollFixture {
protected:
    void SetUp() override {
        RollFixture::SetUp();
        // The fake is installed after the base setup and before any toggle is checked, so every
        // device open goes to it.
        modMIDI::SetBackend(&fake);
        fake.inputs = {{"Keys 24:0"}, {"Broken", true, 4}};
        fake.outputs = {{"Synth 128:0"}, {"Busy", true, 4}};
    }
    void TearDown() override {
        // The backend is reset only after the base teardown has run.
        RollFixture::TearDown();
        modMIDI::SetBackend(nullptr);
    }
    AppSettings& S() { return GlobalSettings::App(); }
    // Opens the input named Keys with note input on.
    void OpenKeys(bool noteInput) {
        S().MidiInDevName = "Keys 24:0";
        form->chkMidiCnn->setChecked(true);
        ASSERT_TRUE(fake.InputOpen());
        // Note input is checked only after the input has opened, since the check box is enabled
        // only while an input is open.
        form->chkMidiIn->setChecked(noteInput);
    }
    void Receive(const QByteArray& message) {
        fake.Receive(message);
        // Events are processed so a message delivered through the event queue reaches the form
        // before the checks.
        QCoreApplication::processEvents();
    }

    FakeMidiBackend fake;
};

TEST_F(Form1MidiTest, TogglesWarnAndUncheckWithoutADeviceOrWhenOpeningFails) {
    const struct {
        bool input;
        QString name;
        QString warning;
        QString nameAfter;
    } cases[] = {
        {true, "", kInNotSet, ""},           {true, "Broken", kInFailed, "Broken"},
        {true, "Gone", kInFailed, ""},       {false, "", kOutNotSet, ""},
        {false, "Busy", kOutFailed, "Busy"}, {false, "Gone", kOutFailed, ""},
    };
    // An empty name warns that no device is set. A listed device that fails to open keeps its
    // name. A name not listed at all fails and is cleared.
    for (const auto& c : cases) {
        prompts.Clear();
        QString& name = c.input ? S().MidiInDevName : S().MidiOutDevName;
        name = c.name;
        QCheckBox* box = c.input ? form->chkMidiCnn : form->chkMidiMon;
        box->setChecked(true);
        EXPECT_EQ(prompts.Texts(), QStringList{c.warning}) << c.name.toStdString();
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls()[0].style, MsgBoxStyle::Exclamation);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(name, c.nameAfter);
        EXPECT_FALSE(form->chkMidiIn->isEnabled());
        EXPECT_FALSE(fake.InputOpen());
        EXPECT_FALSE(fake.OutputOpen());
        EXPECT_FALSE(modMIDI::MidiInHooked());
    }
}

TEST_F(Form1MidiTest, AnOpenInputEnablesNoteInputAndFollowingUntilItCloses) {
    EXPECT_FALSE(form->chkMidiIn->isEnabled());
    EXPECT_FALSE(form->chkSyncScroll->isEnabled());
    // The numbers differ from the listed "Keys 24:0", yet the device opens with no warning.
    S().MidiInDevName = "Keys 30:0";  // plugged in again under other numbers
    form->chkMidiCnn->setChecked(true);
    EXPECT_TRUE(prompts.Texts().isEmpty());
    EXPECT_TRUE(fake.InputOpen());
    EXPECT_TRUE(form->chkMidiIn->isEnabled());
    EXPECT_TRUE(form->chkSyncScroll->isEnabled());
    form->chkMidiIn->setChecked(true);
    form->chkSyncScroll->setChecked(true);
    EXPECT_TRUE(form->Midi.MidiNoteInput);
    EXPECT_TRUE(form->Midi.MidiSyncFollow);

    // Closing the input disables both boxes. Note input stays checked, but following is unchecked
    // and turned off.
    form->chkMidiCnn->setChecked(false);
    EXPECT_FALSE(fake.InputOpen());
    EXPECT_FALSE(form->chkMidiIn->isEnabled());
    EXPECT_TRUE(form->chkMidiIn->isChecked());
    EXPECT_FALSE(form->chkSyncScroll->isEnabled());
    EXPECT_FALSE(form->chkSyncScroll->isChecked());
    EXPECT_FALSE(form->Midi.MidiSyncFollow);
}

TEST_F(Form1MidiTest, KeyboardNotesAreInsertedAtTheCaretAsUndoSteps) {
    Build({{U(u"あ"), 960}});
    form->Text2->setText(U(u"か き"));
    OpenKeys(true);
    // Note-on on channel 4 for key 60 (velocity 64) becomes note 36, so notes sit 24 below the
    // MIDI key.
    Receive(Bytes({0x93, 0x3C, 0x40}));
    // Velocity 0 counts as a note-off and inserts nothing. Key 23 would map below 0, and it adds
    // no note either.
    Receive(Bytes({0x93, 0x3C, 0x00}));
    Receive(Bytes({0x90, 23, 0x40}));
    ASSERT_EQ(Song().NoteCount, 2);
    EXPECT_EQ(Song().Notes[1], 36);
    EXPECT_EQ(Song().Words[1], U(u"か"));
    // The new note takes the first word of the lyric line and 1920 ticks, and the caret moves past
    // it to 2.
    EXPECT_EQ(Song().Lengs[1], 1920);
    EXPECT_EQ(LastLabel(), U(u"挿入"));
    EXPECT_EQ(Song().SelStart, 2);
}

TEST_F(Form1MidiTest, NoteOnsDuringAToolDialogOrAPluginWaitInsertNothing) {
    Build({{U(u"あ"), 960}, {U(u"い"), 960}});
    OpenKeys(true);
    Select(0, 1);
    {
        const DialogUser<frmAutoPitch> user([&](frmAutoPitch& dialog) {
            // A note-on that arrives while the tool dialog is open is dropped.
            Receive(Bytes({0x90, 0x3C, 0x40}));
            dialog.reject();
        });
        form->mnAutoPitch_Click();
    }
    EXPECT_EQ(Song().NoteCount, 2);

    // The waits dispatch events while the program runs; the message arrives then.
    const QString program = TestFiles::Script(dir.filePath("slow"), "sleep 0.3");
    const std::function<void()> waits[] = {
        [&] {
            QString plugin = program;
            Module1::RunOnTempFile(plugin, "x", dir.path());
        },
        [&] {
            const qint64 pid = Process::Start({program});
            Module1::WaitProcess(qint32(pid), 100);
            Process::ReapIfOwnChild(pid);
        },
    };
    for (const auto& wait : waits) {
        // The zero-delay timer fires inside the wait's own event processing, which is when the
        // message arrives.
        QTimer::singleShot(0, [&] { fake.Receive(Bytes({0x90, 0x3C, 0x40})); });
        wait();
        QCoreApplication::processEvents();
        EXPECT_EQ(Song().NoteCount, 2);
    }

    // With no dialog or wait in progress, the same message inserts a note.
    Receive(Bytes({0x90, 0x3C, 0x40}));
    EXPECT_EQ(Song().NoteCount, 3);
}

TEST_F(Form1MidiTest, TheRollFollowsTheClockAndBringsTheNoteIntoView) {
    Build(std::vector<RollNote>(40, RollNote{U(u"あ"), 1920}));
    form->HScroll1->SetValue(0);
    OpenKeys(false);
    form->chkSyncScroll->setChecked(true);
    // 0xF2 is Song Position Pointer, with its LSB 120 and MSB 0. A sixteenth is 480 ticks, so 120
    // sixteenths make 57600 ticks, or 30 notes of 1920.
    Receive(Bytes({0xF2, 120, 0}));  // 120 sixteenths: note 30
    Receive(Bytes({0xFA}));
    // Start (0xFA) followed by one clock (0xF8) moves the caret to note 30 and scrolls it into
    // view.
    Receive(Bytes({0xF8}));
    EXPECT_EQ(std::pair(Song().SelStart, Song().SelEnd), std::pair(30, 30));
    EXPECT_EQ(form->HScroll1->Value(), 30);
}

TEST_F(Form1MidiTest, PreviewSoundsOnTheOutputAndTheTimerEndsItOnce) {
    S().MidiOutDevName = "Synth 128:0";
    form->chkMidiMon->setChecked(true);
    ASSERT_TRUE(fake.OutputOpen());
    EXPECT_TRUE(form->PreviewNoteOn(36));
    // The second preview first ends key 60 with velocity 0, then starts key 62. The timer's first
    // tick ends 62, and its second tick finds nothing left and stops.
    EXPECT_TRUE(form->PreviewNoteOn(38));
    form->tmrMidiNote->start(1000);
    form->tmrMidiNote_Timer();
    form->tmrMidiNote_Timer();
    EXPECT_FALSE(form->tmrMidiNote->isActive());
    EXPECT_EQ(fake.sent, (std::vector<QByteArray>{Bytes({0x90, 60, 100}), Bytes({0x90, 60, 0}),
                                                  Bytes({0x90, 62, 100}), Bytes({0x90, 62, 0})}));

    form->chkMidiMon->setChecked(false);
    EXPECT_FALSE(fake.OutputOpen());
    // With the output closed, the preview fails and sends nothing.
    EXPECT_FALSE(form->PreviewNoteOn(36));
    EXPECT_EQ(fake.sent.size(), 4u);
}

TEST_F(Form1MidiTest, TheOptionsDialogListsTheDevices) {
    fake.inputs = {{"A", false}, {"B"}};
    S().MidiInDevName = "B";
    S().MidiOutDevName = "nothing";
    const DialogUser<frmOptions> user([](frmOptions& options) {
        // Only one of the two inputs is listed. The saved output name matches no device, so no
        // output is selected.
        ASSERT_EQ(options.cboMidiDev->count(), 1);
        EXPECT_EQ(options.cboMidiDev->currentText(), "B");
        EXPECT_EQ(options.cboMidiOutDev->count(), 2);
        EXPECT_EQ(options.cboMidiOutDev->currentIndex(), -1);
    });
    form->mnOptions_Click();
}

class Form1SystemMidiTest : public RollFixture {};

TEST_F(Form1SystemMidiTest, WithoutASequencerTheTogglesWarnAndUnloadClosesQuietly) {
    // The test needs opening to fail, so it is skipped where the ALSA sequencer device exists.
    if (QFileInfo::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has an ALSA sequencer";
    GlobalSettings::App().MidiInDevName = "Keys";
    GlobalSettings::App().MidiOutDevName = "Synth";
    form->chkMidiCnn->setChecked(true);
    form->chkMidiMon->setChecked(true);
    EXPECT_EQ(prompts.Texts(), (QStringList{kInFailed, kOutFailed}));
    EXPECT_FALSE(form->chkMidiCnn->isChecked());
    EXPECT_FALSE(form->chkMidiMon->isChecked());
    prompts.Clear();
    qint16 cancel = 0;
    // Unload closes both failed devices without a prompt and leaves cancel at 0.
    form->Form_Unload(cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_TRUE(prompts.Texts().isEmpty());
}

}  // namespace
