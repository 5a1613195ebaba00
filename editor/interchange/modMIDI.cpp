// At most one open MIDI input and one open MIDI output, each chosen by its device name.
#include "modMIDI.h"

#include <QRegularExpression>
#include <memory>
#include <optional>
#include <vector>

#include "GlobalSettings.h"
#include "MidiBackend.h"
#include "RtMidiBackend.h"

namespace modMIDI {

namespace {

// One shared instance holds all state: installed takes precedence over system, the open flags tell
// the close functions whether to act, and hooked uses optional so that "unhooked" differs from
// "hooked with an empty function".
struct State {
    std::unique_ptr<MidiBackend> system;
    MidiBackend* installed = nullptr;
    bool inputOpen = false;
    bool outputOpen = false;
    std::optional<InputHandler> hooked;
};

State& S() {
    static State state;
    return state;
}

using NameReader = std::optional<QString> (MidiBackend::*)(int);

struct Listed {
    int id;
    QString name;
};

// The devices whose names can be read, in id order.
std::vector<Listed> Walk(int count, NameReader read) {
    std::vector<Listed> devices;
    for (int id = 0; id < count; ++id) {
        // A device whose name cannot be read is skipped, so positions in the result can differ
        // from device ids: if only ids 0 and 2 are readable, position 1 holds id 2.
        if (const std::optional<QString> name = (Backend().*read)(id)) devices.push_back({id, *name});
    }
    return devices;
}

std::vector<Listed> Inputs() { return Walk(Backend().InputCount(), &MidiBackend::InputName); }
std::vector<Listed> Outputs() { return Walk(Backend().OutputCount(), &MidiBackend::OutputName); }

QString WithoutPortNumbers(const QString& name) {
    // Only a trailing " digits:digits" pair is removed: "Synth 20:0" becomes "Synth", while "Synth
    // 20" is left unchanged.
    static const QRegularExpression numbers(QStringLiteral(" \\d+:\\d+$"));
    return QString(name).remove(numbers);
}

// The position in devices of the one name means; -1 for none.
int Match(const std::vector<Listed>& devices, const QString& name) {
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].name == name) return int(i);
    }
    const QString bare = WithoutPortNumbers(name);
    // A name that is empty, or that is made only of a port pair, would otherwise match any device
    // whose name is also only a port pair.
    if (bare.isEmpty()) return -1;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (WithoutPortNumbers(devices[i].name) == bare) return int(i);
    }
    return -1;
}

QStringList List(const std::vector<Listed>& devices, const QString& name, int& selected) {
    QStringList names;
    for (const Listed& d : devices) names << d.name;
    // selected is a position in the returned list, not a device id; Find turns a position into an
    // id.
    selected = Match(devices, name);
    return names;
}

int Find(const std::vector<Listed>& devices, const QString& name) {
    const int i = Match(devices, name);
    // The match is a position in devices, so it is mapped back to that device's id.
    return i < 0 ? -1 : devices[size_t(i)].id;
}

}  // namespace

MidiBackend& Backend() {
    State& s = S();
    if (s.installed) return *s.installed;
    // The system backend is created on first use and kept even while another one is installed.
    if (!s.system) s.system = std::make_unique<RtMidiBackend>();
    return *s.system;
}

void SetBackend(MidiBackend* backend) {
    // Both are closed through the old backend first, so the open flags never refer to a backend
    // that is no longer in use.
    CloseMidiIn();
    CloseMidiOut();
    S().installed = backend;
}

QStringList ListMidiInDevices(const QString& name, int& selected) { return List(Inputs(), name, selected); }

QStringList ListMidiOutDevices(const QString& name, int& selected) { return List(Outputs(), name, selected); }

int FindMidiInDevice(const QString& name) { return Find(Inputs(), name); }

int FindMidiOutDevice(const QString& name) { return Find(Outputs(), name); }

int OpenMidiIn(QString& name, InputHandler handler) {
    const int id = FindMidiInDevice(name);
    HookMidiInWindow(std::move(handler));
    if (id < 0) {
        name.clear();
        return 1;
    }
    MidiBackend& b = Backend();
    // A failed open leaves inputOpen false, but once the input is open a failing StartInput still
    // leaves inputOpen true, so CloseMidiIn will close it.
    if (const int r = b.OpenInput(id, &MidiInWindowProc)) return r;
    S().inputOpen = true;
    return b.StartInput();
}

void CloseMidiIn() {
    State& s = S();
    if (s.inputOpen) {
        MidiBackend& b = Backend();
        b.ResetInput();
        b.StopInput();
        b.CloseInput();
        s.inputOpen = false;
    }
    // The handler is dropped even when no input was open, which undoes the hook that OpenMidiIn
    // sets before it can fail.
    s.hooked.reset();
}

void HookMidiInWindow(InputHandler handler) { S().hooked = std::move(handler); }

bool MidiInHooked() { return S().hooked.has_value(); }

void MidiInWindowProc(const QByteArray& message) {
    const State& s = S();
    if (!s.hooked || !*s.hooked || message.isEmpty()) return;
    // A copy: the handler may close the input, which unhooks it while it runs.
    const InputHandler handler = *s.hooked;
    const quint8 status = quint8(message[0]);
    if (status == 0xF0) {
        // Only whole system-exclusive messages go on.
        if (message.size() >= 2 && quint8(message.back()) == 0xF7) handler(MM_MIM_LONGDATA, 0, message);
        return;
    }
    const int length = MidiBackend::ShortMessageLength(status);
    // A length of 0 means the status byte is not a known short-message status.
    if (length == 0 || message.size() != length) return;
    for (int i = 1; i < length; ++i) {
        if (quint8(message[i]) >= 0x80) return;  // a data byte never has the top bit
    }
    quint32 packed = 0;
    // The status goes in the low byte: 90 3C 64 packs to 0x00643C90.
    for (int i = 0; i < length; ++i) packed |= quint32(quint8(message[i])) << (8 * i);
    handler(MM_MIM_DATA, packed, {});
}

int OpenMidiOut(QString& name) {
    const int id = FindMidiOutDevice(name);
    if (id < 0) {
        name.clear();
        return 1;
    }
    if (const int r = Backend().OpenOutput(id)) return r;
    S().outputOpen = true;
    const qint16 program = GlobalSettings::App().MidiProgramChange;
    // The setting is 1-based and the status is a channel-1 program change, so setting 1 sends 0xC0
    // and setting 128 sends 0x7FC0.
    if (program >= 1 && program <= 128) SendShortMsg(0xC0u | (quint32(program - 1) << 8));
    return 0;
}

int CloseMidiOut() {
    State& s = S();
    if (!s.outputOpen) return 0;
    MidiBackend& b = Backend();
    b.ResetOutput();
    const int r = b.CloseOutput();
    // The flag is cleared even when closing fails, and the failure code is still returned.
    s.outputOpen = false;
    return r;
}

bool MidiOutOpen() { return S().outputOpen; }

void SendShortMsg(quint32 message) {
    if (S().outputOpen) Backend().SendShort(message);
}

void SendLongMsg(const QByteArray& bytes) {
    if (S().outputOpen && !bytes.isEmpty()) Backend().SendLong(bytes);
}

}  // namespace modMIDI
