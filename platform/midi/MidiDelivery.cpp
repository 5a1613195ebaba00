// Carries input messages from the thread that receives them to the thread that made the delivery.
#include "MidiDelivery.h"

void MidiDelivery::SetReceiver(MidiBackend::Delivery receiver) { receiver_ = std::move(receiver); }

void MidiDelivery::Post(const QByteArray& message) {
    const quint64 generation = generation_.load();
    // Queued calls to one object run in the order they were posted, on the object's thread.
    QMetaObject::invokeMethod(
        this,
        [this, generation, message] {
            if (generation != generation_.load() || !receiver_) return;
            // A copy: the receiver may close the input, which replaces receiver_ while it runs.
            const MidiBackend::Delivery receiver = receiver_;
            receiver(message);
        },
        Qt::QueuedConnection);
}
