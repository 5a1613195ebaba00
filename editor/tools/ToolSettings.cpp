// The settings files of the tool dialogs ("key=value" lines) and their named preset lines.
#include "ToolSettings.h"

#include "AppPaths.h"
#include "Fs.h"
#include "TextFile.h"

namespace ToolSettings {

// The file is found through AppPaths::ReadPath, but WriteIni writes through AppPaths::WritePath,
// so the two paths need not be the same.
std::optional<QList<Line>> ReadIni(const QString& name) {
    const QString path = AppPaths::ReadPath(name);
    if (!Fs::IsFile(path)) return std::nullopt;
    QList<Line> lines;
    for (const QString& text : TextFile::ReadAnsiLines(path)) {
        const QStringList parts = text.split(u'=');
        // A line without "=" becomes a key with an empty value. split always returns at least one
        // part, so parts[0] exists even for an empty line.
        lines.append({parts[0], parts.value(1)});
    }
    return lines;
}

void WriteIni(const QString& name, const QList<Line>& lines) {
    QString text;
    for (const auto& [key, value] : lines) text += key + u'=' + value + QStringLiteral("\r\n");
    TextFile::WriteAnsiText(AppPaths::WritePath(name), text);
}

QString PresetField(const QString& text) {
    QString out = text;
    return out.replace(u',', u' ').replace(u'=', u' ');
}

int PresetList::Save(int index, const QString& comboText, const QStringList& fields) {
    QString name = PresetField(comboText);
    // The leading comma keeps the name as field 0. For example, name "A" with fields {"70","100"}
    // gives "A,70,100", and no fields gives just "A".
    const QString rest = fields.isEmpty() ? QString() : u',' + fields.join(u',');
    if (index >= 0 && index < lines.size()) {
        // An existing line is overwritten even when the name is empty; the "Item" name is only
        // given to new lines.
        lines[index] = name + rest;
        return index;
    }
    // For example, with three lines and an empty name the new line is named "Item3".
    if (name.isEmpty()) name = QStringLiteral("Item") + QString::number(lines.size());
    lines.append(name + rest);
    return int(lines.size()) - 1;
}

std::optional<QStringList> PresetList::Fields(int index, int count) const {
    if (index < 0 || index >= lines.size()) return std::nullopt;
    // Field 0 is the preset's name, so a caller's k-th value is at position k + 1.
    QStringList fields = lines[index].split(u',');
    while (fields.size() < count) fields << QString();
    return fields;
}

bool PresetList::Remove(int index) {
    if (index < 0 || index >= lines.size()) return false;
    lines.removeAt(index);
    return true;
}

QList<Line> PresetList::IniLines() const {
    QList<Line> out;
    // For example, two lines give the keys SaveData0 and SaveData1, so removing a line renumbers
    // every line after it.
    for (int k = 0; k < lines.size(); ++k) out.append({QStringLiteral("SaveData") + QString::number(k), lines[k]});
    return out;
}

}  // namespace ToolSettings
