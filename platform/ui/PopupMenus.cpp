// Every pop-up menu runs through here, so tests can read its items and pick one instead of a user.
#include "PopupMenus.h"

#include <QAction>
#include <QMenu>

#include "ModalState.h"

namespace PopupMenus {

QAction* Exec(QMenu& menu, const QPoint& globalPos) {
    const ModalState::Scope modal;
    if (!HookSlot<Hook>::Current()) return menu.exec(globalPos);
    const Hook hook = HookSlot<Hook>::Current();
    QAction* chosen = hook(menu);
    // A hidden or disabled item cannot be chosen by a user either.
    if (chosen && chosen->isVisible() && chosen->isEnabled()) {
        chosen->trigger();
        return chosen;
    }
    return nullptr;
}

void SetHook(Hook hook) { HookSlot<Hook>::Current() = std::move(hook); }

}  // namespace PopupMenus
