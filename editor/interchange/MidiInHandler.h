// What the editor does with MIDI: note input, following time code and clock, passing messages on,
// and the note preview.
#pragma once

#include <QByteArray>
#include <array>

#include "MidiPorts.h"

class SongModel;

class MidiInHandler {
public:
    explicit MidiInHandler(const SongModel& song, MidiPorts ports = {});
    void SetPorts(MidiPorts ports) { ports_ = std::move(ports); }

    bool MidiNoteInput = false;
    bool MidiSyncFollow = false;
    qint32 MidiClockPosition = 0;  // MIDI clocks (24 per quarter note) since the song start
    bool MidiClockRunning = false;
    std::array<qint16, 8> MtcPieces{};
    qint32 PreviewNote = 0;  // sounding on the output; 0 for none
    // The note followed last (-1: the clock lies past the last note) and its start tick or time in ms.
    qint32 FollowIndex = 0;
    qint32 FollowTick = 0;
    qint32 FollowTimeMs = 0;

    // message: MM_MIM_DATA with the packed short message in param, or MM_MIM_LONGDATA with a whole
    // system-exclusive message in data; other kinds are passed over.
    void OnMidiInMessage(qint32 message, quint32 param, const QByteArray& data = {});

    // Sounds note (+24 on the output, ending the preview sounding) and returns true; without an output
    // plays the tone sample instead and returns false.
    bool PreviewNoteOn(qint16 note);
    void PreviewNoteOff();
    // Plays the voice folder's "system\tones\<NoteName>.wav" when it exists.
    void SpeakScale(qint32 note);

    // Follows the clock position spp; ends silently on an error.
    void MidiPlay(qint32 spp);
    // st and en receive the first and last note sounding at tmc ms (st stays 0 when the first is note
    // 0); a time past the last note selects nothing and keeps the follow state. Ends silently on an
    // error.
    void GetPlayNotes1(qint32& st, qint32& en, qint32 tmc);

private:
    void ShortMessage(quint32 message);
    void Follow(int status, int data1, int data2);
    void TimeCodePiece(int data1);
    bool OutputOpen() const { return ports_.OutputOpen && ports_.OutputOpen(); }
    void Send(quint32 message);

    const SongModel& song_;
    MidiPorts ports_;
};
