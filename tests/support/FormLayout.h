// Layout checks on a built window: what a user would see cut off or hidden.
#pragma once

#include <QStringList>
#include <QWidget>

namespace FormLayout {

// The shown controls of a window that reach past its lower edge.
inline QStringList CutOffBelow(const QWidget& form) {
    QStringList cut;
    for (const QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(&form) && w->geometry().bottom() >= form.height()) cut << w->objectName();
    }
    return cut;
}

// Whether a control is large enough for the text it shows.
inline bool FitsItsText(const QWidget& control) {
    const QSize need = control.sizeHint();
    return control.width() >= need.width() && control.height() >= need.height();
}

}  // namespace FormLayout
