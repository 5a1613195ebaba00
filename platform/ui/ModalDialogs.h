// Every modal dialog runs through here, so tests can drive a dialog instead of a user.
#pragma once

#include <functional>

#include "HookSlot.h"

class QDialog;

namespace ModalDialogs {

// Gets the dialog instead of the user; it ends the dialog by its buttons, accept() or reject().
using Hook = std::function<void(QDialog& dialog)>;

// Runs the dialog modally and returns its result. With a hook the hook runs instead of the event
// loop; a dialog the hook leaves open is rejected.
int Exec(QDialog& dialog);

// An empty hook puts the user back.
void SetHook(Hook hook);

// Installs a hook for its lifetime and puts the former one back.
using ScopedHook = HookSlot<Hook>::Scoped;

}  // namespace ModalDialogs
