// The MIDI devices the editor reaches: list input and output names, open by index, send, close.
#include "MidiBackend.h"

int MidiBackend::ShortMessageLength(quint8 status) {
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;  // note off and on, key pressure, controller
    if (status < 0xE0) return 2;  // program change, channel pressure
    if (status < 0xF0) return 3;  // pitch bend
    switch (status) {
        case 0xF1:  // time-code quarter frame
        case 0xF3:  // song select
            return 2;
        case 0xF2:  // song position pointer
            return 3;
        case 0xF0:
        case 0xF7:
            return 0;
        default:  // tune request and the real-time messages; the undefined F4 and F5 stand alone too
            return 1;
    }
}

QByteArray MidiBackend::ShortMessageBytes(quint32 message) {
    const int n = ShortMessageLength(quint8(message & 0xFF));
    QByteArray bytes;
    for (int i = 0; i < n; ++i) bytes.append(char((message >> (8 * i)) & 0xFF));
    return bytes;
}
