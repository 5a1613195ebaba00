// The "running" window shown while a child process runs, reached without widgets.
#include "RunningWindow.h"

namespace {

// Every operation does nothing; Load hands this out when no factory is installed or the factory
// gives back null.
class NoWindow : public RunningWindow {
public:
    void SetCaption(const QString&) override {}
    void SetLabel(const QString&) override {}
    void SetButtonVisible(bool) override {}
    void Show() override {}
    void Refresh() override {}
};

// A function-local static, so the factory exists before any caller's first Load; SetFactory
// replaces it.
RunningWindow::Factory& CurrentFactory() {
    static RunningWindow::Factory factory;
    return factory;
}

}  // namespace

std::unique_ptr<RunningWindow> RunningWindow::Load() {
    if (CurrentFactory()) {
        // A factory that returns null still falls back to the empty window.
        if (auto window = CurrentFactory()()) return window;
    }
    return std::make_unique<NoWindow>();
}

void RunningWindow::SetFactory(Factory factory) { CurrentFactory() = std::move(factory); }
