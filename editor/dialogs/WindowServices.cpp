// Connects the widget-free core to its windows: the running window and form localisation.
#include "WindowServices.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "FormTexts.h"
#include "RunningWindow.h"
#include "frmShowRunning.h"
#include "modResource.h"

namespace WindowServices {

namespace {

// Adapts the core's RunningWindow calls to a frmShowRunning form; each call checks window_ first,
// because the owner window can delete the form, and that nulls the QPointer.
class ShowRunning : public RunningWindow {
public:
    explicit ShowRunning(QWidget* owner) : window_(new frmShowRunning(owner)) {}
    // Deleting through data() does nothing when the owner has already deleted the form.
    ~ShowRunning() override { delete window_.data(); }

    void SetCaption(const QString& caption) override {
        if (window_) window_->setWindowTitle(caption);
    }
    void SetLabel(const QString& text) override {
        if (window_) window_->Label1->setText(text);
    }
    void SetButtonVisible(bool visible) override {
        if (window_) window_->OKButton->setVisible(visible);
    }
    void Show() override {
        if (window_) window_->show();
    }
    void Refresh() override {
        if (window_) window_->repaint();
    }

private:
    QPointer<frmShowRunning> window_;  // the owner may delete it first
};

}  // namespace

void Install(QWidget* mainWindow) {
    QPointer<QWidget> owner(mainWindow);
    // Capturing a QPointer means a running window made after the main window is gone gets a null
    // owner, never a dangling one.
    RunningWindow::SetFactory([owner] { return std::make_unique<ShowRunning>(owner.data()); });
    modResource::SetTextApplier([](QObject* form, const modResource::FormText& text) {
        return FormTexts::Apply(form, text.control, text.property, text.value);
    });
}

}  // namespace WindowServices
