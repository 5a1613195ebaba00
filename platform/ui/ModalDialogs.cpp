// Every modal dialog runs through here, so tests can drive a dialog instead of a user.
#include "ModalDialogs.h"

#include <QDialog>

namespace ModalDialogs {

namespace {

Hook& Current() {
    static Hook hook;
    return hook;
}

}  // namespace

int Exec(QDialog& dialog) {
    if (!Current()) return dialog.exec();
    // A copy, so a hook that installs another one while it runs stays alive.
    const Hook hook = Current();
    dialog.setResult(QDialog::Rejected);
    hook(dialog);
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
}

void SetHook(Hook hook) { Current() = std::move(hook); }

ScopedHook::ScopedHook(Hook hook) : former_(Current()) { SetHook(std::move(hook)); }

ScopedHook::~ScopedHook() { SetHook(std::move(former_)); }

}  // namespace ModalDialogs
