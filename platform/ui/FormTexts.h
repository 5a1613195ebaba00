// Sets a window's caption, or a control's caption or tool tip, by the control's object name.
#pragma once

#include <QObject>
#include <QString>
#include <initializer_list>
#include <utility>

namespace FormTexts {

// property: "Caption" or "ToolTipText"; control: the child's object name, empty for the window itself.
// Returns false, changing nothing, when there is no such control or it has no such property.
bool Apply(QObject* form, const QString& control, const QString& property, const QString& value);

// Gives controls the names a translation file knows them by.
void NameControls(std::initializer_list<std::pair<QObject*, const char*>> controls);

}  // namespace FormTexts
