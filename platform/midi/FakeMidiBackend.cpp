// MIDI devices held in memory, for tests: names, open results, a log of the calls, what was sent.
#include "FakeMidiBackend.h"

std::optional<QString> FakeMidiBackend::NameOf(const std::vector<Device>& devices, int id) {
    // An out-of-range id and a device marked unreadable both give no name.
    if (id < 0 || id >= int(devices.size()) || !devices[size_t(id)].readable) return std::nullopt;
    return devices[size_t(id)].name;
}

void FakeMidiBackend::Receive(const QByteArray& message) {
    // Messages that arrive before StartInput, or after StopInput or CloseInput, are dropped rather
    // than kept.
    if (started_) delivery_.Post(message);
}

int FakeMidiBackend::OpenInput(int id, Delivery deliver) {
    // The attempt is logged before any check, so failed opens appear in calls too.
    calls << QStringLiteral("open in %1").arg(id);
    // Checks run in order: bad id, then an input already open, then the device's own openResult.
    if (id < 0 || id >= int(inputs.size())) return BadDevice;
    if (inputOpen_) return Allocated;
    if (const int r = inputs[size_t(id)].openResult) return r;
    inputOpen_ = true;
    inputId_ = id;
    delivery_.SetReceiver(std::move(deliver));
    return Ok;
}

int FakeMidiBackend::StartInput() {
    calls << QStringLiteral("start in");
    if (!inputOpen_) return NotOpen;
    // Uses the id OpenInput kept; a nonzero startResult leaves delivery off.
    if (const int r = inputs[size_t(inputId_)].startResult) return r;
    started_ = true;
    return Ok;
}

void FakeMidiBackend::ResetInput() {
    calls << QStringLiteral("reset in");
    delivery_.Drop();
}

void FakeMidiBackend::StopInput() {
    calls << QStringLiteral("stop in");
    started_ = false;
}

void FakeMidiBackend::CloseInput() {
    calls << QStringLiteral("close in");
    inputOpen_ = false;
    started_ = false;
    // Closing also stops delivery and clears the receiver, so a later Receive reaches nothing.
    delivery_.SetReceiver({});
}

int FakeMidiBackend::OpenOutput(int id) {
    calls << QStringLiteral("open out %1").arg(id);
    if (id < 0 || id >= int(outputs.size())) return BadDevice;
    if (outputOpen_) return Allocated;
    if (const int r = outputs[size_t(id)].openResult) return r;
    outputOpen_ = true;
    return Ok;
}

// Sends are not logged in calls; only successful ones reach sent, and NotOpen wins over sendFails
// and empty input.
int FakeMidiBackend::Send(const QByteArray& bytes) {
    if (!outputOpen_) return NotOpen;
    if (sendFails || bytes.isEmpty()) return Failed;
    sent.push_back(bytes);
    return Ok;
}

int FakeMidiBackend::SendShort(quint32 message) { return Send(ShortMessageBytes(message)); }

int FakeMidiBackend::SendLong(const QByteArray& bytes) { return Send(bytes); }

int FakeMidiBackend::CloseOutput() {
    calls << QStringLiteral("close out");
    // A second close is still logged and returns NotOpen.
    if (!outputOpen_) return NotOpen;
    outputOpen_ = false;
    return Ok;
}
