// Layout checks on a built window: what a user would see cut off or hidden.
#pragma once

#include <QLabel>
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

// The shown labels of a window whose text is cut short by the label itself or runs under another shown
// control beside it (plain frames, which only draw lines and boxes, cover nothing).
inline QStringList CoveredLabels(const QWidget& form) {
    const auto shown = [&](const QWidget* w) { return w->isVisibleTo(&form); };
    const QList<QWidget*> children = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QStringList covered;
    for (const QWidget* w : children) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (!label || !shown(label) || label->text().isEmpty()) continue;
        const QString name = label->objectName().isEmpty() ? label->text() : label->objectName();
        const QRect text(label->pos(), label->sizeHint());
        if (!FitsItsText(*label)) covered << name + QStringLiteral(" cut short");
        for (const QWidget* other : children) {
            if (other == label || !shown(other) || other->metaObject() == &QFrame::staticMetaObject) continue;
            if (text.intersects(other->geometry())) {
                covered << name + QStringLiteral(" under ") + other->objectName();
            }
        }
    }
    return covered;
}

}  // namespace FormLayout
