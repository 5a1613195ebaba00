// The settings files of the tool dialogs ("key=value" lines) and their named preset lines.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace ToolSettings {

using Line = std::pair<QString, QString>;

// The lines of the tool file name (found as AppPaths::ReadPath finds it): the key before the first
// "=", the value up to a second "="; nothing when the file does not exist. CR LF or LF line ends.
std::optional<QList<Line>> ReadIni(const QString& name);
// Writes the lines as "key=value" with CR LF, as a new file renamed over the old one.
void WriteIni(const QString& name, const QList<Line>& lines);

// A value of a preset line: "," and "=" would split the line or cut it on reading, so they become blanks.
QString PresetField(const QString& text);

// The named presets of a dialog, parallel to the items of its combo box.
struct PresetList {
    QStringList lines;

    // The name of each line: its first ","-separated field.
    static QString NameOf(const QString& line) { return line.section(u',', 0, 0); }

    // Saves fields (each value already taken through PresetField) under a new name when no item is
    // selected (index < 0; an empty name gives "Item" and the number of lines), else over line index
    // named comboText. The index of the saved line.
    int Save(int index, const QString& comboText, const QStringList& fields);
    // The fields of line index, padded with empty ones to count; nothing when there is no such line.
    std::optional<QStringList> Fields(int index, int count) const;
    // Removes line index; false when there is none.
    bool Remove(int index);
    // The "SaveData" lines of the file, numbered from 0.
    QList<Line> IniLines() const;
};

}  // namespace ToolSettings
