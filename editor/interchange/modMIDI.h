// At most one open MIDI input and one open MIDI output, each chosen by its device name.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class MidiBackend;

// The kinds of input message the hooked handler gets: a short message packed into param, or a whole
// system-exclusive message in data.
enum MidiInMessageKind : qint32 {
    MM_MIM_DATA = 0x3C3,
    MM_MIM_LONGDATA = 0x3C4,
};

namespace modMIDI {

using InputHandler = std::function<void(qint32 message, quint32 param, const QByteArray& data)>;

// The devices every operation uses: the system's unless a test installed others. Installing closes
// what is open.
MidiBackend& Backend();
void SetBackend(MidiBackend* backend);  // nullptr: the system's devices

// The names of the devices whose names can be read; selected receives the index of the one the
// setting name matches (FindMidiInDevice's rule), -1 for none.
QStringList ListMidiInDevices(const QString& name, int& selected);
QStringList ListMidiOutDevices(const QString& name, int& selected);

// The device id of the name: the first device of exactly that name, else the first whose name equals
// it once a trailing " client:port" number pair is left off both (ALSA renumbers a device plugged in
// again); -1 when none.
int FindMidiInDevice(const QString& name);
int FindMidiOutDevice(const QString& name);

// 0 when the input is open and started. Hooks handler first, so it stays hooked after a failure until
// CloseMidiIn; 1 when no device has the name (which is then cleared), else the failing step's code.
int OpenMidiIn(QString& name, InputHandler handler);
// Resets, stops and closes an open input, then unhooks; nothing more when neither is the case.
void CloseMidiIn();
void HookMidiInWindow(InputHandler handler);
// One message of the input: a short message of the length its status asks goes to the hooked handler
// as MM_MIM_DATA, a whole system-exclusive one (F0 to F7) as MM_MIM_LONGDATA; anything else is
// passed over.
void MidiInWindowProc(const QByteArray& message);
bool MidiInHooked();

// 0 on success; 1 when no device has the name (which is then cleared); else the device's code. Sends
// the program change of the setting MidiProgramChange (1 to 128) once open.
int OpenMidiOut(QString& name);
// The result of closing; 0 when none was open.
int CloseMidiOut();
bool MidiOutOpen();
// Sends on the open output; without one, or when the device fails (unplugged), nothing happens.
void SendShortMsg(quint32 message);
void SendLongMsg(const QByteArray& bytes);

}  // namespace modMIDI
