// Gives one widget's events to a function, for the old toolkit's per-control events (click, key
// press, lost focus) that Qt widgets have no signal for.
#include "EventHook.h"

EventHook::EventHook(QObject& target, Handler handler)
    : QObject(&target), target_(target), handler_(std::move(handler)) {
    target.installEventFilter(this);
}

EventHook* EventHook::Install(QObject& target, Handler handler) {
    return new EventHook(target, std::move(handler));  // owned by target
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &target_ && handler_(*event)) return true;
    return QObject::eventFilter(watched, event);
}
