// Carries input messages from the thread that receives them to the thread that made the delivery.
#pragma once

#include <QByteArray>
#include <QObject>
#include <atomic>

#include "MidiBackend.h"

class MidiDelivery : public QObject {
public:
    // Only from the thread that made the delivery; an empty receiver delivers nothing.
    void SetReceiver(MidiBackend::Delivery receiver);
    // Messages posted before are not delivered.
    void Drop() { ++generation_; }

    // From any thread: only copies the bytes and queues them for the receiver.
    void Post(const QByteArray& message);

private:
    std::atomic<quint64> generation_{0};
    MidiBackend::Delivery receiver_;
};
