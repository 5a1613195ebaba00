// The MIDI devices the editor reaches: list input and output names, open by index, send, close.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class MidiBackend {
public:
    // Results of the operations, numbered as the system's multimedia errors were.
    enum Result : int {
        Ok = 0,
        Failed = 1,
        BadDevice = 2,
        Allocated = 4,
        NotOpen = 5,
    };

    // Gets one whole input message (a short message, or a system-exclusive one from F0 to F7) on the
    // thread that made the backend, in the order the messages arrived.
    using Delivery = std::function<void(const QByteArray& message)>;

    virtual ~MidiBackend() = default;

    virtual int InputCount() = 0;
    // Nothing when the device's name cannot be read.
    virtual std::optional<QString> InputName(int id) = 0;
    virtual int OutputCount() = 0;
    virtual std::optional<QString> OutputName(int id) = 0;

    // The input is opened, then started; messages reach deliver only once it is started.
    virtual int OpenInput(int id, Delivery deliver) = 0;
    virtual int StartInput() = 0;
    // Drops the messages received but not yet delivered.
    virtual void ResetInput() = 0;
    virtual void StopInput() = 0;
    virtual void CloseInput() = 0;

    virtual int OpenOutput(int id) = 0;
    // message packs a short message: status in bits 0-7, the data bytes in bits 8-15 and 16-23.
    virtual int SendShort(quint32 message) = 0;
    virtual int SendLong(const QByteArray& bytes) = 0;
    // Silences every note still sounding.
    virtual void ResetOutput() = 0;
    virtual int CloseOutput() = 0;

    // The number of bytes of a short message with this status, 0 for a byte that starts none (a data
    // byte, or the system-exclusive F0 and F7).
    static int ShortMessageLength(quint8 status);
    // The bytes of a packed short message; empty when its status starts no short message.
    static QByteArray ShortMessageBytes(quint32 message);
};
