// The prefix map editor's rows without widgets: reading and writing prefix.map, the 61 default rows,
// the common values of a selection, and setting or clearing rows.
#include "PrefixMapModel.h"

#include "Codepage.h"
#include "Fs.h"
#include "NoteConv.h"
#include "TextFile.h"

void PrefixMapModel::Read(const QString& folder) {
    const QString path = PathOf(folder);
    if (!Fs::Exists(path)) {
        Rows = DefaultRows();
        return;
    }
    QList<Row> rows;
    for (const QString& line : TextFile::ReadAnsiLines(path)) {
        if (line.isEmpty()) continue;
        const QStringList parts = line.split(u'\t');
        if (parts[0].isEmpty()) continue;
        rows.append({parts[0], parts.value(1), parts.value(2)});
    }
    Rows = rows;
}

QList<PrefixMapModel::Row> PrefixMapModel::DefaultRows() {
    QList<Row> rows;
    for (int n = 60; n >= 0; --n) rows.append({NoteConv::NoteNumberToName(n), {}, {}});
    return rows;
}

QStringList PrefixMapModel::Lines() const {
    QStringList lines;
    for (const Row& r : Rows) lines << r.key + u'\t' + r.prefix + u'\t' + r.suffix;
    return lines;
}

void PrefixMapModel::Write(const QString& folder) const {
    QString text;
    for (const QString& line : Lines()) text += line + QStringLiteral("\r\n");
    Fs::WriteAllAtomic(PathOf(folder), Codepage::ToAnsi(text));
}

PrefixMapModel::Shown PrefixMapModel::ShownFor(const QList<int>& selected) const {
    Shown shown;
    bool first = true;
    for (int i : selected) {
        if (i < 0 || i >= Rows.size()) continue;
        const Row& r = Rows[i];
        if (first) {
            shown = {r.key, r.prefix, r.suffix};
            first = false;
            continue;
        }
        if (r.prefix != shown.prefix) shown.prefix.clear();
        if (r.suffix != shown.suffix) shown.suffix.clear();
    }
    if (selected.size() > 1) shown.key.clear();
    return shown;
}

void PrefixMapModel::Set(const QList<int>& selected, const QString& prefix, const QString& suffix) {
    for (int i : selected)
        if (i >= 0 && i < Rows.size()) {
            Rows[i].prefix = prefix;
            Rows[i].suffix = suffix;
        }
}

void PrefixMapModel::Clear(const QList<int>& selected) { Set(selected, {}, {}); }
