// MIDI devices: message lengths, delivery onto the window thread, the system's devices.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <rtmidi/RtMidi.h>
#include <thread>
#include <vector>

#include "../support/TestFiles.h"
#include "FakeMidiBackend.h"
#include "RtMidiBackend.h"

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(char(v));
    return out;
}

// The ALSA sequencer's device file decides whether the tests against the system's devices can run.
bool HasSequencer() { return QFileInfo::exists(QStringLiteral("/dev/snd/seq")); }

// Dispatches events until condition holds or ms pass.
bool DispatchUntil(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer clock;
    clock.start();
    // Polls the condition and handles queued events in slices of up to 10 ms between checks.
    // Returns false once ms milliseconds have passed.
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A delivered message together with the thread its handler ran on.
struct Received {
    QByteArray bytes;
    QThread* thread;
};

TEST(MidiBackendTest, ShortMessagesTakeTheLengthTheirStatusAsks) {
    const struct {
        quint32 packed;
        QByteArray bytes;
    } cases[] = {
        {0x403C93, Bytes({0x93, 0x3C, 0x40})},  // note on, channel 4
        {0x00407B, {}},                          // a data byte starts nothing
        {0x7700C5, Bytes({0xC5, 0x00})},         // program change: one data byte
        {0x2000E0, Bytes({0xE0, 0x00, 0x20})},   // pitch bend
        {0x000071F1, Bytes({0xF1, 0x71})},       // time-code quarter frame
        {0x000010F2, Bytes({0xF2, 0x10, 0x00})}, // song position pointer
        {0x4040F8, Bytes({0xF8})},               // clock: whatever follows is not sent
        {0xFC, Bytes({0xFC})},
        {0xF0, {}},  // system exclusive is a long message
        {0xF7, {}},
    };
    for (const auto& c : cases) {
        // The hex output names the packed value of a failing case.
        EXPECT_EQ(MidiBackend::ShortMessageBytes(c.packed), c.bytes) << std::hex << c.packed;
    }
}

TEST(MidiBackendTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheWindowThread) {
    TestFiles::EnsureApplication();
    FakeMidiBackend fake;
    fake.inputs = {{"A"}};
    std::vector<Received> received;
    ASSERT_EQ(fake.OpenInput(0, [&](const QByteArray& m) { received.push_back({m, QThread::currentThread()}); }), 0);
    fake.Receive(Bytes({0x90, 60, 1}));  // before the start: not delivered
    ASSERT_EQ(fake.StartInput(), 0);

    constexpr int kCount = 300;
    // The sender thread stands for the system's input thread. i runs from 0 to 299, so the last
    // message is 0xB0, 2, 43.
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) fake.Receive(Bytes({0xB0, i / 128, i % 128}));
    });
    sender.join();
    // Waits for all 300 on this thread, then handles events once more, so an extra message would
    // show in the exact count below.
    ASSERT_TRUE(DispatchUntil([&] { return received.size() >= size_t(kCount); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(received[size_t(i)].bytes, Bytes({0xB0, i / 128, i % 128}));
        // Every message ran on the application's thread, in the order it was sent.
        EXPECT_EQ(received[size_t(i)].thread, QCoreApplication::instance()->thread());
    }

    // A reset drops what was received and not yet handled; a closed input delivers nothing.
    fake.Receive(Bytes({0xF8}));
    fake.ResetInput();
    fake.StopInput();
    fake.CloseInput();
    fake.Receive(Bytes({0xFA}));
    QCoreApplication::processEvents();
    // Neither the F8 dropped by the reset nor the FA received after the close arrived.
    EXPECT_EQ(received.size(), size_t(kCount));
}

TEST(MidiBackendTest, WithoutASequencerThereAreNoDevicesAndNothingThrows) {
    // With a sequencer present the backend would find real devices, so this test runs only without
    // one.
    if (HasSequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    RtMidiBackend backend;
    EXPECT_EQ(backend.InputCount(), 0);
    EXPECT_EQ(backend.OutputCount(), 0);
    // The name of a missing device is an empty optional.
    EXPECT_FALSE(backend.InputName(0));
    EXPECT_NE(backend.OpenInput(0, [](const QByteArray&) {}), 0);
    EXPECT_NE(backend.StartInput(), 0);
    // These return nothing; the test needs only that they do not throw.
    backend.ResetInput();
    backend.StopInput();
    backend.CloseInput();
    EXPECT_NE(backend.OpenOutput(0), 0);
    EXPECT_NE(backend.SendShort(0x403C90), 0);
    EXPECT_NE(backend.SendLong(Bytes({0xF0, 0x7E, 0xF7})), 0);
    backend.ResetOutput();
    EXPECT_NE(backend.CloseOutput(), 0);
}

// A virtual port of another client stands for a keyboard and a sound module.
int IdOf(const std::function<int()>& count, const std::function<std::optional<QString>(int)>& name,
         const QString& part) {
    // count() is asked again each round. A name with no value counts as empty, so it matches only
    // an empty part.
    for (int id = 0; id < count(); ++id) {
        if (name(id).value_or(QString()).contains(part)) return id;
    }
    return -1;
}

TEST(MidiBackendTest, VirtualPortsOfTheSequencerCarryMessagesBothWays) {
    if (!HasSequencer()) GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq)";
    TestFiles::EnsureApplication();
    RtMidiOut keyboard(RtMidi::LINUX_ALSA, "voko test keyboard");
    keyboard.openVirtualPort("voko-test-keys");
    RtMidiIn module(RtMidi::LINUX_ALSA, "voko test module");
    // RtMidi ignores system exclusive, timing and active sensing by default; this lets the first
    // two through and still ignores active sensing.
    module.ignoreTypes(false, false, true);
    module.openVirtualPort("voko-test-sound");

    RtMidiBackend backend;
    // The keyboard's sending port appears to the backend as an input, found by part of its name.
    const int in = IdOf([&] { return backend.InputCount(); }, [&](int id) { return backend.InputName(id); },
                        "voko-test-keys");
    ASSERT_GE(in, 0);
    std::vector<QByteArray> received;
    ASSERT_EQ(backend.OpenInput(in, [&](const QByteArray& m) { received.push_back(m); }), 0);
    ASSERT_EQ(backend.StartInput(), 0);
    const std::vector<unsigned char> note{0x90, 0x3C, 0x40};
    const std::vector<unsigned char> sysex{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const std::vector<unsigned char> clock{0xF8};
    // Note, system exclusive and clock are sent in this order, and all three must arrive whole and
    // in the same order.
    for (const auto* m : {&note, &sysex, &clock}) keyboard.sendMessage(m);
    ASSERT_TRUE(DispatchUntil([&] { return received.size() >= 3; }));
    EXPECT_EQ(received[0], Bytes({0x90, 0x3C, 0x40}));
    EXPECT_EQ(received[1], Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(received[2], Bytes({0xF8}));
    // The input is shut in the same order modMIDI uses: reset, stop, close.
    backend.ResetInput();
    backend.StopInput();
    backend.CloseInput();

    const int out = IdOf([&] { return backend.OutputCount(); }, [&](int id) { return backend.OutputName(id); },
                         "voko-test-sound");
    ASSERT_GE(out, 0);
    ASSERT_EQ(backend.OpenOutput(out), 0);
    // 0xC0 is a program change, which takes one data byte, so two bytes arrive.
    ASSERT_EQ(backend.SendShort(0x00C0), 0);
    std::vector<unsigned char> got;
    ASSERT_TRUE(DispatchUntil([&] {
        // getMessage leaves got empty while nothing is waiting, so the polling ends at the first
        // message.
        module.getMessage(&got);
        return !got.empty();
    }));
    EXPECT_EQ(got, (std::vector<unsigned char>{0xC0, 0x00}));
    EXPECT_EQ(backend.CloseOutput(), 0);
}

}  // namespace
