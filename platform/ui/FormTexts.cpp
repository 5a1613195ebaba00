// Sets a window's caption, or a control's caption or tool tip, by the control's object name.
#include "FormTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace FormTexts {

namespace {

// Casts are tried in order and the first match wins; a target of any other type, such as a plain
// QWidget, gets nothing and returns false.
bool SetCaption(QObject* target, const QString& value) {
    if (auto* menu = qobject_cast<QMenu*>(target)) {
        menu->setTitle(value);
    } else if (auto* frame = qobject_cast<QGroupBox*>(target)) {
        frame->setTitle(value);
    } else if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(value);
    } else {
        return false;
    }
    return true;
}

// QAction is tested first because it is not a QWidget; every other widget takes the tool tip
// directly.
bool SetToolTip(QObject* target, const QString& value) {
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(value);
    } else if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool Apply(QObject* form, const QString& control, const QString& property, const QString& value) {
    if (!form) return false;
    // An empty name means the form itself, which only takes "Caption" and only when it is a
    // widget.
    if (control.isEmpty()) {
        auto* window = qobject_cast<QWidget*>(form);
        if (property != "Caption" || !window) return false;
        window->setWindowTitle(value);
        return true;
    }
    // findChild searches all descendants by object name and returns the first match, so names
    // should be unique within the form.
    QObject* target = form->findChild<QObject*>(control);
    if (!target) return false;
    if (property == "Caption") return SetCaption(target, value);
    if (property == "ToolTipText") return SetToolTip(target, value);
    return false;
}

// Each pair sets the object name that Apply later finds the control by.
void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls) {
    for (const auto& [control, name] : controls) control->setObjectName(QLatin1String(name));
}

}  // namespace FormTexts
