// Sets a window's caption, or a control's caption or tool tip, by the control's object name.
#pragma once

#include <QObject>
#include <QString>

namespace FormTexts {

// property: "Caption" or "ToolTipText"; control: the child's object name, empty for the window itself.
// Returns false, changing nothing, when there is no such control or it has no such property.
bool Apply(QObject* form, const QString& control, const QString& property, const QString& value);

}  // namespace FormTexts
