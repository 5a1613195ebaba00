// Gives one widget's events to a function, for the old toolkit's per-control events (click, key
// press, lost focus) that Qt widgets have no signal for.
#pragma once

#include <QObject>
#include <functional>

class QEvent;

class EventHook : public QObject {
    Q_OBJECT

public:
    // handler returns true to swallow the event. The hook belongs to target and ends with it.
    using Handler = std::function<bool(QEvent& event)>;
    static EventHook* Install(QObject& target, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventHook(QObject& target, Handler handler);
    QObject& target_;
    Handler handler_;
};
