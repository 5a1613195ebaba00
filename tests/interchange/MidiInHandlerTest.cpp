// MIDI note input, time-code and clock following, pass-through and preview, over recording ports.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "../core/FakeWindowHost.h"
#include "../support/TestFiles.h"
#include "GlobalSettings.h"
#include "MidiInHandler.h"
#include "ModalState.h"
#include "SongModel.h"
#include "modMIDI.h"

namespace {

// Packs a short message into 32 bits: status in the low byte, then data1, then data2; Pack(0x93,
// 0x3C, 0x40) is 0x403C93.
quint32 Pack(int status, int data1 = 0, int data2 = 0) {
    return quint32(status) | (quint32(data1) << 8) | (quint32(data2) << 16);
}

// SetPorts replaces every output of the handler with lambdas that record into the members below;
// outputOpen sets what OutputOpen reports.
class MidiInHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalSettings::ResetToStart();
        midi.SetPorts({
            .InsertNote = [this](qint32 n) { inserted.push_back(n); },
            .OutputOpen = [this] { return outputOpen; },
            .SendShort = [this](quint32 m) { sent.push_back(m); },
            .SendLong = [this](const QByteArray& b) { sentLong.push_back(b); },
            .PlaySound = [this](const QString& f) { played << f; },
            .NoteSelectAndScroll = [this](qint32 i) { selected.push_back(i); },
        });
    }
    // The handler reads global settings, so they are reset before and after each test.
    void TearDown() override { GlobalSettings::ResetToStart(); }

    // Notes of these lengths; datas gives the options field of some.
    void Build(const std::vector<qint32>& lengths, const QStringList& options = {}) {
        // Each note is appended at the current end, with lyric "a" and note 60.
        for (qint32 len : lengths) {
            qint32 at = song.NoteCount;
            song.InsertTone(at, len, QStringLiteral("a"), 60, false);
        }
        // The five tabs put each option after five empty tab-separated fields of that note's data.
        for (int i = 0; i < options.size(); ++i) song.Datas[i] = "\t\t\t\t\t" + options[i];
    }
    void Short(int status, int data1 = 0, int data2 = 0) {
        // Every short message goes in as MM_MIM_DATA, the same path a device uses.
        midi.OnMidiInMessage(MM_MIM_DATA, Pack(status, data1, data2));
    }
    // The eight quarter frames of a time code; rate is the two rate bits.
    void TimeCode(int hours, int minutes, int seconds, int frames, int rate = 3) {
        // Each value is split into its low and high nibble, one per quarter frame; the piece
        // number goes in the data byte's high nibble. The last piece carries the top hour bit with
        // the rate bits shifted up one: 31 hours at rate 3 gives 1 | 6 = 7.
        const int values[8] = {frames & 15,  frames >> 4,  seconds & 15, seconds >> 4,
                               minutes & 15, minutes >> 4, hours & 15,   (hours >> 4) | (rate << 1)};
        for (int piece = 0; piece < 8; ++piece) Short(0xF1, piece << 4 | values[piece]);
    }

    FakeWindowHost host;
    SongModel song{host};
    MidiInHandler midi{song};
    bool outputOpen = false;
    std::vector<qint32> inserted;
    std::vector<quint32> sent;
    std::vector<QByteArray> sentLong;
    QStringList played;
    std::vector<qint32> selected;
};

// 0x3C (60) enters as 36, so the note is reduced by 24 on any channel; 127 gives 103. Velocity 0,
// notes below 24, note-offs and controllers enter nothing.
TEST_F(MidiInHandlerTest, NoteInputEntersNoteOnsOfAnyChannelFromC1) {
    midi.MidiNoteInput = true;
    const struct {
        int status, data1, data2;
        std::optional<qint32> note;
    } cases[] = {
        {0x93, 0x3C, 0x40, 36}, {0x90, 24, 1, 0},           {0x9F, 127, 127, 103},
        {0x93, 0x3C, 0, {}},    {0x93, 23, 0x40, {}},       {0x83, 0x3C, 0x40, {}},
        {0xB0, 0x3C, 0x40, {}},
    };
    for (const auto& c : cases) {
        inserted.clear();
        Short(c.status, c.data1, c.data2);
        EXPECT_EQ(inserted, c.note ? std::vector<qint32>{*c.note} : std::vector<qint32>{})
            << std::hex << c.status << ' ' << c.data1 << ' ' << c.data2;
    }
}

TEST_F(MidiInHandlerTest, NoteInputWaitsOutModalWindowsButPassThroughGoesOn) {
    midi.MidiNoteInput = true;
    outputOpen = true;
    {
        // While this scope lives no note is inserted, but the open output still receives the
        // message; after the scope ends, the same message inserts 36.
        const ModalState::Scope dialog;
        Short(0x93, 0x3C, 0x40);
    }
    EXPECT_TRUE(inserted.empty());
    EXPECT_EQ(sent, std::vector<quint32>{Pack(0x93, 0x3C, 0x40)});
    Short(0x93, 0x3C, 0x40);
    EXPECT_EQ(inserted, std::vector<qint32>{36});
}

// With note input on, song position, start, clock and time code change nothing, even though sync
// following is also on.
TEST_F(MidiInHandlerTest, NoteInputLeavesTimeCodeAndClockAlone) {
    Build({1920, 1920});
    midi.MidiNoteInput = true;
    midi.MidiSyncFollow = true;
    Short(0xF2, 16, 0);
    Short(0xFA);
    Short(0xF8);
    TimeCode(0, 0, 0, 15);
    EXPECT_EQ(midi.MidiClockPosition, 0);
    EXPECT_FALSE(midi.MidiClockRunning);
    EXPECT_TRUE(selected.empty());
}

// At tempo 120 a length of 1920 lasts 500 ms. 1:02:03 plus 15 frames at 30 fps is 3,723,500 ms,
// the end of note 0, so note 1 is selected; 12 frames at 24 fps is also 500 ms.
TEST_F(MidiInHandlerTest, TimeCodeFollowsTheTimeItNamesWhenTheLastPieceArrives) {
    // Note 0 lasts exactly 3,723,500 ms at tempo 120, so a millisecond early stays on it.
    const qint32 hourTwoMinutesThreeSeconds = 14298240;
    // 31 hours, the most five bits hold: 111,600,000 ms.
    const qint32 thirtyOneHours = 428544000;
    const struct {
        qint32 first;
        int hours, minutes, seconds, frames, rate;
        qint16 frameRate;
        std::vector<qint32> selected;
    } cases[] = {
        {hourTwoMinutesThreeSeconds, 1, 2, 3, 15, 3, 30, {1}},
        {hourTwoMinutesThreeSeconds, 1, 2, 3, 15, 0, 30, {1}},  // the rate bits do not count
        {hourTwoMinutesThreeSeconds, 1, 2, 3, 14, 3, 30, {}},   // 3,723,467 ms: still note 0
        {hourTwoMinutesThreeSeconds, 1, 2, 3, 12, 3, 24, {1}},
        {thirtyOneHours, 31, 0, 0, 0, 3, 30, {1}},
        {hourTwoMinutesThreeSeconds, 1, 2, 3, 15, 3, 0, {}},  // no frame rate: no time
    };
    midi.MidiSyncFollow = true;
    // Every case rebuilds the song with its own first length and resets the follow index, follow
    // time and frame rate; a note is selected only once all eight pieces have arrived.
    for (const auto& c : cases) {
        song.ClearSong();
        Build({c.first, 1920});
        midi.FollowIndex = 0;
        midi.FollowTimeMs = 0;
        GlobalSettings::App().MTCFrameRate = c.frameRate;
        selected.clear();
        TimeCode(c.hours, c.minutes, c.seconds, c.frames, c.rate);
        EXPECT_EQ(selected, c.selected) << c.hours << ':' << c.minutes << ':' << c.seconds << '.' << c.frames;
    }
}

// Song position 16 sixteenths becomes clock position 96, 6 clocks each. Each clock is 80 ticks
// (1920 / 24), and the note is chosen at the position before the clock moves it: 96 × 80 = 7680
// starts note 4. The clock moves only between start or continue and stop. After 24 more clocks the
// position reaches 120, tick 9600, which starts note 5.
TEST_F(MidiInHandlerTest, ClockFollowsFromTheSongPositionWhileRunning) {
    Build({1920, 1920, 1920, 1920, 1920, 1920});
    midi.MidiSyncFollow = true;
    Short(0xF2, 16, 0);
    EXPECT_EQ(midi.MidiClockPosition, 96);
    Short(0xF8);  // not running yet
    EXPECT_EQ(midi.MidiClockPosition, 96);
    Short(0xFA);
    Short(0xF8);
    EXPECT_EQ(selected, std::vector<qint32>{4});  // tick 7680
    EXPECT_EQ(midi.MidiClockPosition, 97);
    Short(0xFC);
    Short(0xF8);
    EXPECT_EQ(midi.MidiClockPosition, 97);
    Short(0xFB);  // continue runs as start does
    Short(0xF8);
    EXPECT_EQ(midi.MidiClockPosition, 98);
    for (int i = 0; i < 24; ++i) Short(0xF8);
    EXPECT_EQ(selected, (std::vector<qint32>{4, 5}));
}

// Each position is 80 ticks. 96 gives 7680 (note 4); 100 gives 8000, still note 4, so nothing new
// is selected; 24 gives 1920 (note 1). 200 is past the 11,520-tick end, so the index is -1, and it
// stays -1 for 300 and 130; 48 then selects note 2.
TEST_F(MidiInHandlerTest, ClockPositionsBeforeTheNoteStartOverAndPastTheEndSelectNothing) {
    Build({1920, 1920, 1920, 1920, 1920, 1920});
    const struct {
        qint32 spp;
        std::vector<qint32> selected;
        qint32 index;
    } steps[] = {
        {96, {4}, 4}, {100, {}, 4}, {24, {1}, 1},    // moved back: walked again from note 0
        {200, {}, -1}, {300, {}, -1}, {130, {}, -1},  // past the end until the position moves back
        {48, {2}, 2},
    };
    for (const auto& s : steps) {
        selected.clear();
        midi.MidiPlay(s.spp);
        EXPECT_EQ(selected, s.selected) << s.spp;
        EXPECT_EQ(midi.FollowIndex, s.index) << s.spp;
    }
}

// Notes end at 500, 1500 and 2500 ms. 1400 selects note 1 and records its start at 500; 1600
// selects note 2, which starts at 1500. 9000 is past the end: st and en are 0, while the index and
// time stay. 2400 keeps note 2 without selecting it again; 100 goes back to note 0 at 0 ms and
// selects nothing.
TEST_F(MidiInHandlerTest, TimeFollowsEachNotesTempoAndPastTheEndKeepsItsPlace) {
    // 500 ms at 120, then 1000 ms each at 60 from note 1's own tempo.
    Build({1920, 1920, 1920}, {"", "tempo=60"});
    const struct {
        qint32 tmc;
        std::vector<qint32> selected;
        qint32 st, en, index, time;
    } steps[] = {
        {1400, {1}, 1, 1, 1, 500},     {1600, {2}, 2, 2, 2, 1500},
        {9000, {}, 0, 0, 2, 1500},  // past the end: nothing, the place is kept
        {2400, {}, 2, 2, 2, 1500},     {100, {}, 0, 0, 0, 0},
    };
    for (const auto& s : steps) {
        selected.clear();
        qint32 st = 0;
        qint32 en = 0;
        midi.GetPlayNotes1(st, en, s.tmc);
        EXPECT_EQ(selected, s.selected) << s.tmc;
        EXPECT_EQ(st, s.st) << s.tmc;
        EXPECT_EQ(en, s.en) << s.tmc;
        EXPECT_EQ(midi.FollowIndex, s.index) << s.tmc;
        EXPECT_EQ(midi.FollowTimeMs, s.time) << s.tmc;
    }
}

// With the output open, every short message is forwarded unchanged and in order, and the tone file
// is not played even though C4.wav exists. Among long messages only the non-empty sysex is
// forwarded; an empty one and a message of another kind send nothing.
TEST_F(MidiInHandlerTest, AnOpenOutputGetsEveryMessageUnchangedAndNoToneSounds) {
    QTemporaryDir voice;
    song.VoiceDir = voice.path();
    QDir().mkpath(voice.path() + "/system/tones");
    TestFiles::Write(voice.path() + "/system/tones/C4.wav", "RIFF");
    GlobalSettings::App().MidiSendNote = true;
    midi.MidiSyncFollow = true;
    outputOpen = true;
    const std::vector<quint32> messages{Pack(0x90, 0x3C, 0x40), Pack(0xF8), Pack(0xFA), Pack(0xF1, 0x71),
                                        Pack(0xF2, 16, 0),      Pack(0xB3, 7, 100)};
    for (quint32 m : messages) midi.OnMidiInMessage(MM_MIM_DATA, m);
    EXPECT_EQ(sent, messages);
    EXPECT_TRUE(played.isEmpty());

    const QByteArray sysex("\xF0\x43\x10\x4C\x00\xF7", 6);
    midi.OnMidiInMessage(MM_MIM_LONGDATA, 0, sysex);
    midi.OnMidiInMessage(MM_MIM_LONGDATA, 0, {});
    midi.OnMidiInMessage(0x3C6, 0, sysex);  // any other kind of message
    EXPECT_EQ(sentLong, std::vector<QByteArray>{sysex});
}

// With the output closed, a channel-1 note-on with velocity plays the wav named for its note,
// under the voice folder, with backslashes. Channel 2, a note with no file, velocity 0, or
// MidiSendNote off plays nothing, and nothing is sent.
TEST_F(MidiInHandlerTest, WithoutOutputChannelOneNotesPlayTheToneSample) {
    QTemporaryDir voice;
    song.VoiceDir = voice.path();
    QDir().mkpath(voice.path() + "/system/tones");
    TestFiles::Write(voice.path() + "/system/tones/C4.wav", "RIFF");
    const QString c4 = voice.path() + "\\system\\tones\\C4.wav";
    const struct {
        bool sendNote;
        int status, data1, data2;
        QStringList played;
    } cases[] = {
        {true, 0x90, 0x3C, 0x40, {c4}}, {true, 0x91, 0x3C, 0x40, {}}, {true, 0x90, 0x3D, 0x40, {}},  // no C#4 file
        {true, 0x90, 0x3C, 0, {}},      {false, 0x90, 0x3C, 0x40, {}},
    };
    for (const auto& c : cases) {
        GlobalSettings::App().MidiSendNote = c.sendNote;
        played.clear();
        Short(c.status, c.data1, c.data2);
        EXPECT_EQ(played, c.played) << std::hex << c.status << ' ' << c.data1;
    }
    EXPECT_TRUE(sent.empty());
}

// Note 36 sounds as 60 at velocity 100. A second PreviewNoteOn first ends the sounding note with
// velocity 0, and of two PreviewNoteOff calls only the first sends anything.
TEST_F(MidiInHandlerTest, PreviewEndsTheNoteSoundingBeforeTheNextAndOnce) {
    outputOpen = true;
    EXPECT_TRUE(midi.PreviewNoteOn(36));
    EXPECT_TRUE(midi.PreviewNoteOn(38));
    midi.PreviewNoteOff();
    midi.PreviewNoteOff();
    EXPECT_EQ(sent, (std::vector<quint32>{Pack(0x90, 60, 100), Pack(0x90, 60, 0), Pack(0x90, 62, 100),
                                          Pack(0x90, 62, 0)}));
    EXPECT_EQ(midi.PreviewNote, 0);

    // With the output closed, PreviewNoteOn returns false and plays the file for 38 + 24 = 62, D4.
    outputOpen = false;
    QTemporaryDir voice;
    song.VoiceDir = voice.path();
    QDir().mkpath(voice.path() + "/system/tones");
    TestFiles::Write(voice.path() + "/system/tones/D4.wav", "RIFF");
    EXPECT_FALSE(midi.PreviewNoteOn(38));
    EXPECT_EQ(played, QStringList{voice.path() + "\\system\\tones\\D4.wav"});
}

}  // namespace
