// The system's MIDI devices through RtMidi on the ALSA sequencer.
#include "RtMidiBackend.h"

#include <rtmidi/RtMidi.h>

namespace {

// The client name each port object is made with; the sequencer lists the program under it.
const char* const kClientName = "voko";

// A port object that could not be made (no sequencer) counts as zero devices, so listing never
// fails.
int CountOf(RtMidi* port) { return port ? int(port->getPortCount()) : 0; }

}  // namespace

RtMidiBackend::RtMidiBackend() = default;

RtMidiBackend::~RtMidiBackend() = default;

// Made registers this for each port object with the backend as self. Only errors set failed_,
// which Succeeds reads once its body has returned; the text is not used.
void RtMidiBackend::OnError(int type, const std::string&, void* self) {
    // Warnings (a port name that vanished, a callback already cancelled) are not failures.
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    static_cast<RtMidiBackend*>(self)->failed_ = true;
}

template <typename Body>
bool RtMidiBackend::Succeeds(Body&& body) {
    // Cleared first, so an error left over from an earlier call cannot fail this one.
    failed_ = false;
    try {
        body();
    } catch (const RtMidiError&) {
        // A throw and a reported error both give false, so callers see one kind of failure.
        return false;
    }
    return !failed_;
}

template <typename Port>
Port* RtMidiBackend::Made(std::unique_ptr<Port>& port) {
    // Each port object is made once and then reused; a failed construction leaves port empty, so
    // the next call tries again.
    if (port) return port.get();
    try {
        port = std::make_unique<Port>(RtMidi::LINUX_ALSA, kClientName);
    } catch (const RtMidiError&) {
        return nullptr;
    }
    // From now on errors come here instead of being thrown.
    port->setErrorCallback(
        [](RtMidiError::Type type, const std::string& text, void* self) { OnError(type, text, self); }, this);
    return port.get();
}

RtMidiIn* RtMidiBackend::In() {
    // Taken before Made, so the filter below is set only when the object is created.
    const bool made = !in_;
    RtMidiIn* in = Made(in_);
    // System-exclusive data, time code and clock are wanted; active sensing is not.
    if (in && made) in->ignoreTypes(false, false, true);
    return in;
}

RtMidiOut* RtMidiBackend::Out() { return Made(out_); }

std::optional<QString> RtMidiBackend::NameOf(RtMidi* port, int id) {
    if (!port || id < 0) return std::nullopt;
    std::string name;
    // An empty name counts as unreadable, so it also gives nothing.
    if (!Succeeds([&] { name = port->getPortName(unsigned(id)); }) || name.empty()) return std::nullopt;
    return QString::fromStdString(name);
}

int RtMidiBackend::InputCount() { return CountOf(In()); }

std::optional<QString> RtMidiBackend::InputName(int id) { return NameOf(In(), id); }

int RtMidiBackend::OutputCount() { return CountOf(Out()); }

std::optional<QString> RtMidiBackend::OutputName(int id) { return NameOf(Out(), id); }

// The time stamp is not used. self is the backend that StartInput passed to setCallback.
void RtMidiBackend::OnInput(double, std::vector<unsigned char>* message, void* self) {
    // RtMidi's own thread: copy the bytes and hand them over, nothing else.
    static_cast<RtMidiBackend*>(self)->delivery_.Post(
        QByteArray(reinterpret_cast<const char*>(message->data()), qsizetype(message->size())));
}

int RtMidiBackend::OpenInput(int id, Delivery deliver) {
    RtMidiIn* in = In();
    // The index is checked against the current count, so a device that has since gone gives
    // BadDevice.
    if (!in || id < 0 || id >= int(in->getPortCount())) return BadDevice;
    if (in->isPortOpen()) return Allocated;
    // The port's open state is checked as well as the error flag. The receiver is set only after a
    // successful open, so a failed open leaves the earlier receiver in place.
    if (!Succeeds([&] { in->openPort(unsigned(id), "voko input"); }) || !in->isPortOpen()) return Failed;
    delivery_.SetReceiver(std::move(deliver));
    return Ok;
}

int RtMidiBackend::StartInput() {
    if (!in_ || !in_->isPortOpen()) return NotOpen;
    // A second start is Ok without setting the callback again; started_ is set only when
    // setCallback succeeded.
    if (started_) return Ok;
    if (!Succeeds([&] { in_->setCallback(&RtMidiBackend::OnInput, this); })) return Failed;
    started_ = true;
    return Ok;
}

// Raises the delivery's generation, so messages already queued are dropped when they arrive; later
// messages still get through.
void RtMidiBackend::ResetInput() { delivery_.Drop(); }

void RtMidiBackend::StopInput() {
    if (!in_ || !started_) return;
    Succeeds([&] { in_->cancelCallback(); });
    // Cleared even when the cancel reported an error, so the next StartInput sets the callback
    // again.
    started_ = false;
}

void RtMidiBackend::CloseInput() {
    if (in_) Succeeds([&] { in_->closePort(); });
    // Messages still queued then find no receiver and are dropped.
    delivery_.SetReceiver({});
}

int RtMidiBackend::OpenOutput(int id) {
    RtMidiOut* out = Out();
    if (!out || id < 0 || id >= int(out->getPortCount())) return BadDevice;
    if (out->isPortOpen()) return Allocated;
    if (!Succeeds([&] { out->openPort(unsigned(id), "voko output"); }) || !out->isPortOpen()) return Failed;
    return Ok;
}

int RtMidiBackend::Send(const unsigned char* bytes, size_t size) {
    if (!out_ || !out_->isPortOpen()) return NotOpen;
    // Checked after NotOpen. This is what SendShort gives when the status starts no short message:
    // ShortMessageBytes returns nothing for F0, F7 or a data byte.
    if (size == 0) return Failed;
    return Succeeds([&] { out_->sendMessage(bytes, size); }) ? Ok : Failed;
}

int RtMidiBackend::SendShort(quint32 message) {
    // Example: 0x00403C90 has status 0x90, so the length is 3 and the bytes are 90 3C 40.
    const QByteArray bytes = ShortMessageBytes(message);
    return Send(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
}

int RtMidiBackend::SendLong(const QByteArray& bytes) {
    return Send(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
}

void RtMidiBackend::ResetOutput() {
    // All notes off on every channel.
    for (quint32 channel = 0; channel < 16; ++channel) SendShort(0xB0 | channel | (123u << 8));
}

int RtMidiBackend::CloseOutput() {
    if (!out_ || !out_->isPortOpen()) return NotOpen;
    return Succeeds([&] { out_->closePort(); }) ? Ok : Failed;
}
