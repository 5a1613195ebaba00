// Layout checks on a built window: what a user would see cut off or hidden.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>
#include <optional>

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
    // A wrapping label breaks its text into lines as wide as it is.
    if (const auto* label = qobject_cast<const QLabel*>(&control); label && label->wordWrap()) {
        return control.height() >= label->heightForWidth(control.width());
    }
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
        const QRect text(label->pos(), label->wordWrap() ? label->size() : label->sizeHint());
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

namespace Detail {

inline QString NameOf(const QWidget& w) {
    if (!w.objectName().isEmpty()) return w.objectName();
    if (const auto* label = qobject_cast<const QLabel*>(&w)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) return button->text();
    return QString::fromLatin1(w.metaObject()->className());
}

// Where a control's caption is drawn, in its parent's coordinates; nothing for controls without one.
inline std::optional<QRect> CaptionRect(const QWidget& w) {
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->text().isEmpty()) return std::nullopt;
        if (label->wordWrap())
            return QRect(label->pos(), QSize(label->width(), label->heightForWidth(label->width())));
        const QSize need = label->sizeHint();
        QRect text(label->pos(), need);
        if (label->alignment() & Qt::AlignRight) text.moveRight(label->geometry().right());
        if (label->alignment() & Qt::AlignHCenter)
            text.moveCenter(QPoint(label->geometry().center().x(), text.center().y()));
        return text;
    }
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w)) {
        const auto& button = static_cast<const QAbstractButton&>(w);
        if (button.text().isEmpty()) return std::nullopt;
        return QRect(button.pos(), QSize(button.sizeHint().width(), button.fontMetrics().height()));
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&w)) {
        if (button->text().isEmpty()) return std::nullopt;
        // A push button centres its caption; its frame takes a few pixels each side.
        const QSize text(button->fontMetrics().horizontalAdvance(button->text()) + 2,
                         button->fontMetrics().height());
        QRect r(QPoint(), text);
        r.moveCenter(button->geometry().center());
        return r;
    }
    return std::nullopt;
}

// Controls that only draw a frame around others, and so cover nothing.
inline bool Encloses(const QWidget& w) {
    return w.metaObject() == &QFrame::staticMetaObject || qobject_cast<const QGroupBox*>(&w) != nullptr;
}

}  // namespace Detail

// What a user sees wrong in a shown window, over every control at every depth: a caption cut short by
// its own control ("モジュレーション" in a label too narrow), a caption running under a control beside it
// ("v2" into its number box), a control reaching past the edge of what holds it.
inline QStringList Faults(const QWidget& window) {
    QStringList faults;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->isWindow()) continue;
        const QWidget* parent = w->parentWidget();
        if (!parent) continue;
        const QString name = Detail::NameOf(*w);
        // Scroll areas and the like show a part of larger content: only the window's own panels count.
        const bool panel =
            parent == &window || parent->parentWidget() == &window || Detail::Encloses(*parent);
        if (panel && !parent->rect().contains(w->geometry())) {
            faults << name + QStringLiteral(" past the edge of ") + Detail::NameOf(*parent);
        }
        const std::optional<QRect> caption = Detail::CaptionRect(*w);
        if (!caption) continue;
        if (caption->width() > w->width() || caption->height() > w->height())
            faults << name + QStringLiteral(" cut short");
        for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A frame or a drawing surface behind the control holds it; it covers nothing.
            if (other == w || !other->isVisibleTo(&window) || other->isWindow() || Detail::Encloses(*other) ||
                other->geometry().contains(w->geometry())) {
                continue;
            }
            // A label covers only where its text is drawn.
            const QRect covered = qobject_cast<const QLabel*>(other)
                                      ? Detail::CaptionRect(*other).value_or(QRect())
                                      : other->geometry();
            if (caption->intersects(covered))
                faults << name + QStringLiteral(" under ") + Detail::NameOf(*other);
        }
    }
    return faults;
}

}  // namespace FormLayout
