// The system's MIDI devices through RtMidi on the ALSA sequencer.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "MidiBackend.h"
#include "MidiDelivery.h"

class RtMidi;
class RtMidiIn;
class RtMidiOut;

// Without a sequencer (no /dev/snd/seq) there are no devices and every open fails; nothing throws.
class RtMidiBackend : public MidiBackend {
public:
    RtMidiBackend();
    ~RtMidiBackend() override;

    int InputCount() override;
    std::optional<QString> InputName(int id) override;
    int OutputCount() override;
    std::optional<QString> OutputName(int id) override;

    int OpenInput(int id, Delivery deliver) override;
    int StartInput() override;
    void ResetInput() override;
    void StopInput() override;
    void CloseInput() override;

    int OpenOutput(int id) override;
    int SendShort(quint32 message) override;
    int SendLong(const QByteArray& bytes) override;
    void ResetOutput() override;
    int CloseOutput() override;

private:
    // Made on first use; nullptr while the sequencer cannot be reached.
    template <typename Port>
    Port* Made(std::unique_ptr<Port>& port);
    RtMidiIn* In();
    RtMidiOut* Out();
    std::optional<QString> NameOf(RtMidi* port, int id);
    // Runs body and reports whether RtMidi raised an error meanwhile.
    template <typename Body>
    bool Succeeds(Body&& body);
    int Send(const unsigned char* bytes, size_t size);

    static void OnInput(double stamp, std::vector<unsigned char>* message, void* self);
    static void OnError(int type, const std::string& text, void* self);

    std::atomic<bool> failed_{false};
    bool started_ = false;
    MidiDelivery delivery_;
    // After the delivery: RtMidi's input thread, which posts to it, ends first.
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
};
