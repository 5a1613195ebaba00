// Every pop-up menu runs through here, so tests can read its items and pick one instead of a user.
#pragma once

#include <functional>

#include "HookSlot.h"

class QAction;
class QMenu;
class QPoint;

namespace PopupMenus {

// Gets the menu instead of the user and returns the item chosen, or nullptr to dismiss it.
using Hook = std::function<QAction*(QMenu& menu)>;

// Pops the menu up at a screen position and runs the chosen item; returns it (nullptr when none).
QAction* Exec(QMenu& menu, const QPoint& globalPos);

// An empty hook puts the user back.
void SetHook(Hook hook);

// Installs a hook for its lifetime and puts the former one back.
using ScopedHook = HookSlot<Hook>::Scoped;

}  // namespace PopupMenus
