// The MIDI devices by name: listing, finding, opening, closing, hooking the input, the program change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "../support/TestFiles.h"
#include "FakeMidiBackend.h"
#include "GlobalSettings.h"
#include "modMIDI.h"

namespace {

// Builds a byte array from values 0 to 255, one byte each.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// One call of the input handler; the defaulted == lets whole vectors of them be compared at once.
struct Message {
    qint32 kind;
    quint32 param;
    QByteArray data;
    bool operator==(const Message&) const = default;
};

class modMIDITest : public ::testing::Test {
protected:
    void SetUp() override {
        TestFiles::EnsureApplication();
        GlobalSettings::ResetToStart();
        // Every modMIDI call in these tests goes to the fake, whose devices, failures and recorded
        // calls each test sets up.
        modMIDI::SetBackend(&fake);
    }
    void TearDown() override {
        // Detached again and the settings reset, since one test changes the program change
        // setting.
        modMIDI::SetBackend(nullptr);
        GlobalSettings::ResetToStart();
    }
    modMIDI::InputHandler Recorder() {
        // Appends each delivered message to got, in arrival order.
        return [this](qint32 kind, quint32 param, const QByteArray& data) { got.push_back({kind, param, data}); };
    }

    FakeMidiBackend fake;
    std::vector<Message> got;
};

TEST_F(modMIDITest, ListsReadableDevicesAndSelectsTheSettingsName) {
    // A is given false as its second field and is neither listed nor found, so B's place in the
    // list (0) differs from its device id (1).
    fake.inputs = {{"A", false}, {"B"}};
    int selected = -2;
    EXPECT_EQ(modMIDI::ListMidiInDevices("B", selected), QStringList{"B"});
    EXPECT_EQ(selected, 0);
    // A name that no device has leaves selected at -1 and the list unchanged.
    EXPECT_EQ(modMIDI::ListMidiInDevices("C", selected), QStringList{"B"});
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(modMIDI::FindMidiInDevice("B"), 1);  // the device id, not the place in the list
    EXPECT_EQ(modMIDI::FindMidiInDevice("A"), -1);

    fake.outputs = {{"X"}, {"Y"}};
    EXPECT_EQ(modMIDI::ListMidiOutDevices("Y", selected), (QStringList{"X", "Y"}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(modMIDI::FindMidiOutDevice("Y"), 1);
}

TEST_F(modMIDITest, ANameMatchesExactlyFirstThenWithoutItsPortNumbers) {
    fake.inputs = {{"Keys:Keys MIDI 1 24:0"}, {"Keys:Keys MIDI 1 28:0"}, {"Pad:Pad 20:0"}};
    const struct {
        const char* setting;
        int id;
    } cases[] = {
        {"Keys:Keys MIDI 1 28:0", 1},  // exact, though another matches without numbers
        {"Keys:Keys MIDI 1 20:0", 0},  // plugged in again under new numbers
        {"Keys:Keys MIDI 1", 0},
        {"Pad:Pad 20:1", 2},
        {"Pad:Pa 20:0", -1},
        {"", -1},
    };
    // An exact name wins. Otherwise the first device that matches with its trailing numbers
    // dropped is chosen, so "Keys:Keys MIDI 1 20:0" gives 0, while "Pad:Pa 20:0" matches nothing.
    for (const auto& c : cases) EXPECT_EQ(modMIDI::FindMidiInDevice(c.setting), c.id) << c.setting;
    int selected = -2;
    // The list's selection follows the same matching, so "Pad:Pad 21:0" selects the third device.
    modMIDI::ListMidiInDevices("Pad:Pad 21:0", selected);
    EXPECT_EQ(selected, 2);
}

TEST_F(modMIDITest, AnUnknownInputClearsTheNameAndStaysHookedUntilClosed) {
    fake.inputs = {{"A"}};
    QString name = "gone";
    // An unknown name returns 1 and clears the name, yet the handler is hooked without any backend
    // call.
    EXPECT_EQ(modMIDI::OpenMidiIn(name, Recorder()), 1);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(modMIDI::MidiInHooked());
    EXPECT_TRUE(fake.calls.isEmpty());
    modMIDI::CloseMidiIn();
    EXPECT_FALSE(modMIDI::MidiInHooked());
    EXPECT_TRUE(fake.calls.isEmpty());
}

TEST_F(modMIDITest, AFailingStepIsReportedAndWhatOpenedStaysOpenUntilClosed) {
    // Judging by what the opens return, the fake's extra fields give A an open failure of 4 and B
    // a start failure of 7.
    fake.inputs = {{"A", true, 4}, {"B", true, 0, 7}};
    QString a = "A";
    EXPECT_EQ(modMIDI::OpenMidiIn(a, Recorder()), 4);
    EXPECT_EQ(a, "A");
    modMIDI::CloseMidiIn();
    // After the failed open, only the open attempt is recorded, and closing calls nothing on the
    // backend.
    EXPECT_EQ(fake.calls, QStringList{"open in 0"});

    fake.calls.clear();
    QString b = "B";
    EXPECT_EQ(modMIDI::OpenMidiIn(b, Recorder()), 7);
    // A failed start still leaves the input open, so the close has to reset, stop and close it.
    EXPECT_TRUE(fake.InputOpen());
    modMIDI::CloseMidiIn();
    EXPECT_EQ(fake.calls, (QStringList{"open in 1", "start in", "reset in", "stop in", "close in"}));
    EXPECT_FALSE(fake.InputOpen());
}

TEST_F(modMIDITest, ClosingAnOpenInputResetsStopsClosesThenDoesNothing) {
    fake.inputs = {{"A"}, {"B"}};
    QString name = "B";
    ASSERT_EQ(modMIDI::OpenMidiIn(name, Recorder()), 0);
    EXPECT_EQ(fake.calls, (QStringList{"open in 1", "start in"}));
    fake.Receive(Bytes({0x90, 0x3C, 0x40}));
    QCoreApplication::processEvents();
    // The bytes are packed with the first byte lowest: 0x90, 0x3C and 0x40 give 0x403C90.
    EXPECT_EQ(got, (std::vector<Message>{{MM_MIM_DATA, 0x403C90, {}}}));

    fake.calls.clear();
    fake.Receive(Bytes({0xF8}));  // received, not handled yet: the reset drops it
    modMIDI::CloseMidiIn();
    EXPECT_EQ(fake.calls, (QStringList{"reset in", "stop in", "close in"}));
    EXPECT_FALSE(modMIDI::MidiInHooked());
    // A second close finds nothing open and calls nothing.
    modMIDI::CloseMidiIn();
    EXPECT_EQ(fake.calls.size(), 3);
    // Events still queued from before the close deliver nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(modMIDITest, ShortMessagesGoOutPackedSystemExclusiveWholeAndBrokenOnesNot) {
    // Hooking alone, with no device open, is enough for MidiInWindowProc to deliver messages.
    modMIDI::HookMidiInWindow(Recorder());
    const QByteArray sysex = Bytes({0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7});
    for (const QByteArray& m : {Bytes({0x93, 0x3C, 0x40}), Bytes({0xF8}), Bytes({0xF1, 0x71}), sysex,
                                Bytes({0x90, 0x3C}), Bytes({0xF8, 0x00}), Bytes({0x3C, 0x40}), QByteArray(),
                                Bytes({0xF7}), Bytes({0x90, 0x90, 0x40}), Bytes({0xF0, 0x43, 0x10}),
                                Bytes({0xF0})}) {
        modMIDI::MidiInWindowProc(m);
    }
    // Only the first four arrive: the short ones packed as above, and the system exclusive whole
    // with a zero param. The later eight are dropped.
    EXPECT_EQ(got, (std::vector<Message>{{MM_MIM_DATA, 0x403C93, {}},
                                         {MM_MIM_DATA, 0xF8, {}},
                                         {MM_MIM_DATA, 0x71F1, {}},
                                         {MM_MIM_LONGDATA, 0, sysex}}));
    modMIDI::CloseMidiIn();
    // Once closed, the window procedure delivers nothing.
    modMIDI::MidiInWindowProc(Bytes({0xF8}));
    EXPECT_EQ(got.size(), 4u);
}

TEST_F(modMIDITest, TheOutputSendsTheSettingsProgramChangeWhenOpened) {
    fake.outputs = {{"Out"}};
    const struct {
        qint16 program;
        std::vector<QByteArray> sent;
    } cases[] = {
        {1, {Bytes({0xC0, 0x00})}},
        {128, {Bytes({0xC0, 0x7F})}},
        {0, {}},
        {129, {}},
    };
    // Settings 1 to 128 go out as programs 0 to 127, so 128 sends 0x7F, while 0 and 129 send
    // nothing. Closing each round makes the next open send again.
    for (const auto& c : cases) {
        GlobalSettings::App().MidiProgramChange = c.program;
        fake.sent.clear();
        QString name = "Out";
        ASSERT_EQ(modMIDI::OpenMidiOut(name), 0);
        EXPECT_EQ(fake.sent, c.sent) << c.program;
        EXPECT_EQ(modMIDI::CloseMidiOut(), 0);
    }
}

TEST_F(modMIDITest, OutputOpensByNameClosesOnceAndIgnoresFailingSends) {
    fake.outputs = {{"Out", true, 4}, {"Other"}};
    QString busy = "Out";
    EXPECT_EQ(modMIDI::OpenMidiOut(busy), 4);
    // A failed open leaves no output open.
    EXPECT_FALSE(modMIDI::MidiOutOpen());
    QString gone = "Gone";
    EXPECT_EQ(modMIDI::OpenMidiOut(gone), 1);
    // As with inputs, an unknown name returns 1 and is cleared.
    EXPECT_EQ(gone, "");
    modMIDI::SendShortMsg(0x403C90);  // nothing open: nothing sent
    EXPECT_TRUE(fake.sent.empty());

    QString other = "Other";
    ASSERT_EQ(modMIDI::OpenMidiOut(other), 0);
    EXPECT_TRUE(modMIDI::MidiOutOpen());
    fake.sendFails = true;  // unplugged while open
    // Neither send raises, so the close below still runs.
    modMIDI::SendShortMsg(0x403C90);
    modMIDI::SendLongMsg(Bytes({0xF0, 0xF7}));
    fake.calls.clear();
    EXPECT_EQ(modMIDI::CloseMidiOut(), 0);
    EXPECT_EQ(fake.calls, (QStringList{"reset out", "close out"}));
    // A second close returns 0 and makes no backend call.
    EXPECT_EQ(modMIDI::CloseMidiOut(), 0);
    EXPECT_EQ(fake.calls.size(), 2);
}

}  // namespace
