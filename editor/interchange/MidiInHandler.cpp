// What the editor does with MIDI: note input, following time code and clock, passing messages on,
// and the note preview.
#include "MidiInHandler.h"

#include "Conventions.h"
#include "Fs.h"
#include "GlobalSettings.h"
#include "ModalState.h"
#include "NoteConv.h"
#include "NoteMan.h"
#include "SongModel.h"
#include "modMIDI.h"

namespace {

bool IsNoteOn(int status, int data1, int data2) {
    // A note-on on any channel with a velocity above 0, since velocity 0 is a note-off; notes
    // below 24 are passed over because the song numbers a note as its MIDI number minus 24.
    return status >= 0x90 && status <= 0x9F && data1 >= 24 && data2 > 0;
}

quint32 Pack(int status, int data1, int data2) {
    // Lays the bytes out as ShortMessage unpacks them: the status in the low byte, then the two
    // data bytes.
    return quint32(status) | (quint32(data1) << 8) | (quint32(data2) << 16);
}

}  // namespace

MidiInHandler::MidiInHandler(const SongModel& song, MidiPorts ports) : song_(song), ports_(std::move(ports)) {}

void MidiInHandler::OnMidiInMessage(qint32 message, quint32 param, const QByteArray& data) {
    if (message == MM_MIM_DATA) {
        ShortMessage(param);
    } else if (message == MM_MIM_LONGDATA) {
        // A reset hands back an empty buffer; there is nothing to pass on then.
        if (!data.isEmpty() && OutputOpen() && ports_.SendLong) ports_.SendLong(data);
    }
}

void MidiInHandler::ShortMessage(quint32 message) {
    const int status = int(message & 0xFF);
    const int data1 = int((message >> 8) & 0xFF);
    const int data2 = int((message >> 16) & 0xFF);
    if (MidiNoteInput) {
        // A modal window or a wait that dispatches events may hold note indices (a tool dialog, the
        // plug-in run): a note entered under it would shift them.
        if (IsNoteOn(status, data1, data2) && !ModalState::Active() && ports_.InsertNote) {
            ports_.InsertNote(data1 - 24);
        }
    } else if (MidiSyncFollow) {
        Follow(status, data1, data2);
    }
    if (OutputOpen()) {
        Send(message);
    } else if (status == 0x90 && IsNoteOn(status, data1, data2) && GlobalSettings::App().MidiSendNote) {
        SpeakScale(data1 - 24);
    }
}

void MidiInHandler::Follow(int status, int data1, int data2) {
    switch (status) {
        case 0xF1:
            TimeCodePiece(data1);
            break;
        case 0xF2:
            // Song position counts sixteenths of six clocks each: data1 8 with data2 0 gives
            // 8*96/16 = 48 clocks, two quarter notes.
            MidiClockPosition = (data2 * 128 + data1) * 96 / 16;
            break;
        case 0xF8:
            // Each clock plays at the current position and then steps it, so the first clock after
            // a position message lands on that position.
            if (MidiClockRunning) {
                MidiPlay(MidiClockPosition);
                ++MidiClockPosition;
            }
            break;
        case 0xFA:
        case 0xFB:
            MidiClockRunning = true;
            break;
        case 0xFC:
            MidiClockRunning = false;
            break;
        default:
            break;
    }
}

void MidiInHandler::TimeCodePiece(int data1) {
    const int piece = (data1 >> 4) & 7;  // a data byte holds seven bits
    // Pieces from earlier quarter frames stay until they are overwritten; only piece 7 puts a time
    // together.
    MtcPieces[size_t(piece)] = qint16(data1 & 0x0F);
    if (piece != 7) return;
    const auto& p = MtcPieces;
    const int frames = p[1] * 16 + p[0];
    const int seconds = p[3] * 16 + p[2];
    const int minutes = p[5] * 16 + p[4];
    const int hours = (p[7] * 16 + p[6]) & 31;  // the rest are the rate bits
    const qint16 rate = GlobalSettings::App().MTCFrameRate;
    // A frame rate that is no rate gives no time.
    if (rate <= 0) return;
    // Frames 15 at a rate of 30, 2 seconds and 1 minute give (0.5 + 2 + 60) * 1000 = 62500 ms.
    const double tmc = (double(frames) / rate + seconds + (hours * 60.0 + minutes) * 60.0) * 1000.0;
    qint32 st = 0;
    qint32 en = 0;
    // st and en are needed only by the call; what counts is the follow state it updates.
    GetPlayNotes1(st, en, qint32(Conventions::RoundHalfEven(tmc)));
}

void MidiInHandler::Send(quint32 message) {
    if (ports_.SendShort) ports_.SendShort(message);
}

bool MidiInHandler::PreviewNoteOn(qint16 note) {
    if (!OutputOpen()) {
        SpeakScale(note);
        return false;
    }
    // A preview that is still sounding is first sent its note-on with velocity 0, so only one
    // sounds.
    if (PreviewNote > 0) Send(Pack(0x90, PreviewNote, 0));
    PreviewNote = note + 24;
    Send(Pack(0x90, PreviewNote, 100));
    return true;
}

void MidiInHandler::PreviewNoteOff() {
    if (!OutputOpen() || PreviewNote <= 0) return;
    Send(Pack(0x90, PreviewNote, 0));
    PreviewNote = 0;
}

void MidiInHandler::SpeakScale(qint32 note) {
    if (song_.VoiceDir.isEmpty() || !ports_.PlaySound) return;
    const QString file = song_.VoiceDir + QStringLiteral("\\system\\tones\\") + NoteConv::NoteNumberToName(note) +
                         QStringLiteral(".wav");
    if (Fs::IsFile(file)) ports_.PlaySound(file);
}

void MidiInHandler::MidiPlay(qint32 spp) {
    try {
        // A clock counts 80 song ticks, so 24 clocks make 1920: a quarter note, since lengths
        // count 32*tempo per second and a quarter at 120 lasts 0.5 s.
        const float pos = float(spp) * 80;
        // A position before the start of the last followed note rescans from the first note, which
        // also lets FollowIndex -1 follow again.
        if (float(FollowTick) > pos) {
            FollowIndex = 0;
            FollowTick = 0;
        }
        if (FollowIndex == -1) return;
        float start = float(FollowTick);
        float lastLength = 0;
        qint32 found = -1;
        // Lengths lie end to end, so at most one note holds pos; the scan stops at the first note
        // starting after it.
        for (qint32 i = FollowIndex; i < song_.NoteCount; ++i) {
            const float end = start + float(song_.Lengs.at(i));
            if (start <= pos && pos < end) {
                if (found < 0) found = i;
            } else if (start > pos) {
                break;
            }
            start = end;
            lastLength = float(song_.Lengs.at(i));
        }
        if (found >= 0 && found != FollowIndex && ports_.NoteSelectAndScroll) ports_.NoteSelectAndScroll(found);
        // start - lastLength is the start of the last note walked, which is the found note when
        // the scan broke just after it or when it ends the song; a pos past the end leaves
        // FollowIndex at -1.
        FollowTick = Conventions::CLng(start - lastLength);
        FollowIndex = found;
    } catch (...) {
    }
}

void MidiInHandler::GetPlayNotes1(qint32& st, qint32& en, qint32 tmc) {
    try {
        if (FollowTimeMs > tmc) {
            FollowIndex = 0;
            FollowTimeMs = 0;
        }
        // The clock's "past the last note" or a song that lost notes since: start over.
        if (FollowIndex < 0 || FollowIndex >= song_.NoteCount) {
            FollowIndex = 0;
            FollowTimeMs = 0;
        }
        // The tempo in force at the note the scan resumes from; a note's own tempo option changes
        // it from that note on.
        float tempo = song_.GetTempo(FollowIndex);
        float start = float(FollowTimeMs);
        float lastDuration = 0;
        bool sounding = false;
        for (qint32 i = FollowIndex; i < song_.NoteCount; ++i) {
            const QString option = NoteMan::GetNoteOption(song_.Datas.at(i), QStringLiteral("tempo"));
            if (!option.isEmpty()) tempo = float(Conventions::Val(option));
            // A length of 1920 at tempo 120 lasts 1920 * 31.25 / 120 = 500 ms.
            const float duration = float(Conventions::Divide(song_.Lengs.at(i) * 31.25, tempo));
            const float end = start + duration;
            if (start <= float(tmc) && float(tmc) < end) {
                if (st == 0) st = i;
                en = i;
                sounding = true;
            } else if (start > float(tmc)) {
                break;
            }
            start = end;
            lastDuration = duration;
        }
        // Past the last note: nothing to follow until the time code moves back.
        if (!sounding) return;
        if (st != FollowIndex && ports_.NoteSelectAndScroll) ports_.NoteSelectAndScroll(st);
        FollowTimeMs = Conventions::CLng(start - lastDuration);
        FollowIndex = st;
    } catch (...) {
    }
}
