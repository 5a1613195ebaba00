// Render controls for tests: each switch recorded with whether a watched file existed at that moment.
#pragma once

#include <QFileInfo>
#include <QStringList>
#include <functional>

#include "RenderControls.h"

class FakeRenderControls : public RenderControls {
public:
    void SetRenderCommandsEnabled(bool enabled) override { Note(enabled ? "commands on" : "commands off"); }
    void SetWindowEnabled(bool enabled) override { Note(enabled ? "window on" : "window off"); }

    QString watched;
    QStringList steps;
    std::function<void(const QString&)> onStep;  // called after each step is recorded

private:
    void Note(const QString& step) {
        steps << step + (!watched.isEmpty() && QFileInfo::exists(watched) ? " (output there)" : "");
        if (onStep) onStep(step);
    }
};
