// Every pop-up menu runs through here, so tests can read its items and pick one instead of a user.
#include "PopupMenus.h"

#include <QAction>
#include <QMenu>

namespace PopupMenus {

namespace {

Hook& Current() {
    static Hook hook;
    return hook;
}

}  // namespace

QAction* Exec(QMenu& menu, const QPoint& globalPos) {
    if (!Current()) return menu.exec(globalPos);
    const Hook hook = Current();
    QAction* chosen = hook(menu);
    // A hidden or disabled item cannot be chosen by a user either.
    if (chosen && chosen->isVisible() && chosen->isEnabled()) {
        chosen->trigger();
        return chosen;
    }
    return nullptr;
}

void SetHook(Hook hook) { Current() = std::move(hook); }

ScopedHook::ScopedHook(Hook hook) : former_(Current()) { SetHook(std::move(hook)); }

ScopedHook::~ScopedHook() { SetHook(std::move(former_)); }

}  // namespace PopupMenus
