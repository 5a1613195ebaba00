// What the MIDI input handler reaches outside itself: the song's note entry, the MIDI output, the
// tone player and the roll's follow view.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

struct MidiPorts {
    // Enters one note of this NoteNumber at the caret as an undo step.
    std::function<void(qint32 noteNumber)> InsertNote;
    std::function<bool()> OutputOpen;
    std::function<void(quint32 message)> SendShort;
    std::function<void(const QByteArray& bytes)> SendLong;
    // Plays a WAV file in the background.
    std::function<void(const QString& file)> PlaySound;
    // Selects the one note and brings it into view.
    std::function<void(qint32 index)> NoteSelectAndScroll;
};
