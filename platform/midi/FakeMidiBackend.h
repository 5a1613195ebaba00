// MIDI devices held in memory, for tests: names, open results, a log of the calls, what was sent.
#pragma once

#include <QStringList>
#include <atomic>
#include <vector>

#include "MidiBackend.h"
#include "MidiDelivery.h"

class FakeMidiBackend : public MidiBackend {
public:
    struct Device {
        QString name;
        bool readable = true;  // false: its name cannot be read
        int openResult = Ok;
        int startResult = Ok;  // inputs only
    };

    std::vector<Device> inputs;
    std::vector<Device> outputs;
    // Every call that changes a device, in order: "open in 1", "start in", "reset in", "stop in",
    // "close in", "open out 0", "reset out", "close out".
    QStringList calls;
    // Everything sent on the output, short and long messages alike, as bytes.
    std::vector<QByteArray> sent;
    // A device unplugged while open: sends fail.
    bool sendFails = false;

    bool InputOpen() const { return inputOpen_; }
    bool OutputOpen() const { return outputOpen_; }

    // As if the open input received message; callable from any thread.
    void Receive(const QByteArray& message);

    int InputCount() override { return int(inputs.size()); }
    std::optional<QString> InputName(int id) override { return NameOf(inputs, id); }
    int OutputCount() override { return int(outputs.size()); }
    std::optional<QString> OutputName(int id) override { return NameOf(outputs, id); }

    int OpenInput(int id, Delivery deliver) override;
    int StartInput() override;
    void ResetInput() override;
    void StopInput() override;
    void CloseInput() override;

    int OpenOutput(int id) override;
    int SendShort(quint32 message) override;
    int SendLong(const QByteArray& bytes) override;
    void ResetOutput() override { calls << QStringLiteral("reset out"); }
    int CloseOutput() override;

private:
    static std::optional<QString> NameOf(const std::vector<Device>& devices, int id);
    int Send(const QByteArray& bytes);

    bool inputOpen_ = false;
    int inputId_ = -1;
    bool outputOpen_ = false;
    std::atomic<bool> started_{false};
    MidiDelivery delivery_;
};
