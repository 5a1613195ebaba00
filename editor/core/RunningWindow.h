// The "running" window shown while a child process runs, reached without widgets.
#pragma once

#include <QString>
#include <functional>
#include <memory>

// The window layer installs a factory for the real window; without one, Load gives a window that
// shows nothing, so widget-free code and tests run the same steps.
class RunningWindow {
public:
    using Factory = std::function<std::unique_ptr<RunningWindow>()>;

    virtual ~RunningWindow() = default;  // unloads the window

    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetLabel(const QString& text) = 0;
    virtual void SetButtonVisible(bool visible) = 0;
    virtual void Show() = 0;     // modeless, owned by the main window
    virtual void Refresh() = 0;  // repaints now, for label changes inside long loops

    static std::unique_ptr<RunningWindow> Load();
    static void SetFactory(Factory factory);
};
