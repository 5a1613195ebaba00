// Translation files that replace a window's captions and tool tips, found by the window's name.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace modResource {

// One text of a translation file: control is the decoded control name, empty for the window's own
// caption; property is "Caption" or "ToolTipText".
struct FormText {
    QString control;
    QString property;
    QString value;
    bool operator==(const FormText&) const = default;
};

// The first ten letters of the form's encoded name, ".", kind and "string.txt".
QString FormTextFileName(const QString& formName, const QString& kind);
// The texts of a UTF-16LE translation file, in file order.
QList<FormText> ParseFormTexts(const QByteArray& bytes);
// The texts of the form's file of that kind in the program's "res" folder; none without one.
QList<FormText> ReadFormTexts(const QString& formName, const QString& kind);

// Sets one text on a form (the window layer installs it; core has no widgets). Returns false when
// the form has no such control or property, which is passed over.
using TextApplier = std::function<bool(QObject* form, const FormText& text)>;
void SetTextApplier(TextApplier applier);

// Applies the form's translation file of kind to it, found by the form's object name.
void LoadFormTexts(QObject* form, const QString& kind);
void LoadMenuTexts(QObject* form);
// What every window calls when it loads: its own translation file, of the kind its window takes
// ("labelbutton" for the note property dialog, "menu" for every other window).
void LoadOwnTexts(QObject* form);
void LoadLabelButtonTexts(QObject* form);

}  // namespace modResource
