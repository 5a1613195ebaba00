// Every modal dialog runs through here, so tests can drive a dialog instead of a user.
#include "ModalDialogs.h"

#include <QDialog>

#include "ModalState.h"

namespace ModalDialogs {

int Exec(QDialog& dialog) {
    const ModalState::Scope modal;
    if (!HookSlot<Hook>::Current()) return dialog.exec();
    // A copy, so a hook that installs another one while it runs stays alive.
    const Hook hook = HookSlot<Hook>::Current();
    dialog.setResult(QDialog::Rejected);
    hook(dialog);
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
}

void SetHook(Hook hook) { HookSlot<Hook>::Current() = std::move(hook); }

}  // namespace ModalDialogs
