// The prefix map editor's rows without widgets: reading and writing prefix.map, the 61 default rows,
// the common values of a selection, and setting or clearing rows.
#include "PrefixMapModel.h"

#include "Codepage.h"
#include "Fs.h"
#include "NoteConv.h"
#include "TextFile.h"

// Replaces Rows as a whole. Both flags are reset first, so a folder without the file ends with Bom
// and NotCp932 false and the default rows.
void PrefixMapModel::Read(const QString& folder) {
    const QString path = PathOf(folder);
    Bom = NotCp932 = false;
    if (!Fs::Exists(path)) {
        Rows = DefaultRows();
        return;
    }
    QByteArray bytes = Fs::ReadAll(path);
    // The mark is removed before splitting so the first key does not begin with its bytes; Write
    // puts it back while Bom is true.
    Bom = bytes.startsWith(Codepage::kUtf8Bom);
    if (Bom) bytes.remove(0, qstrlen(Codepage::kUtf8Bom));
    QList<Row> rows;
    // Split as bytes: a TAB never occurs inside a CP932 or UTF-8 character.
    for (const QByteArray& line : TextFile::SplitLines(bytes)) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> parts = line.split('\t');
        // A line with no TAB still gives a row: parts.value(1) and parts.value(2) yield empty
        // arrays, so its prefix and suffix are empty. Lines with an empty key are dropped.
        if (parts[0].isEmpty()) continue;
        Row row;
        // kept records each field whose bytes are not CP932 text, so Write can give back those
        // bytes.
        row.key = row.kept.Read(0, parts[0]);
        row.prefix = row.kept.Read(1, parts.value(1));
        row.suffix = row.kept.Read(2, parts.value(2));
        NotCp932 = NotCp932 || row.kept.Any();
        rows.append(row);
    }
    // Rows is assigned only after every line has been parsed.
    Rows = rows;
}

QList<PrefixMapModel::Row> PrefixMapModel::DefaultRows() {
    QList<Row> rows;
    // n runs from 60 down to 0, which gives 61 rows with the highest note first.
    for (int n = 60; n >= 0; --n) rows.append({NoteConv::NoteNumberToName(n), {}, {}});
    return rows;
}

void PrefixMapModel::Write(const QString& folder) const {
    // Each row becomes key TAB prefix TAB suffix CRLF, with every field passed through kept.Write.
    QByteArray bytes = Bom ? QByteArray(Codepage::kUtf8Bom) : QByteArray();
    for (const Row& r : Rows)
        bytes += r.kept.Write(0, r.key) + '\t' + r.kept.Write(1, r.prefix) + '\t' +
                 r.kept.Write(2, r.suffix) + "\r\n";
    Fs::WriteAllAtomic(PathOf(folder), bytes);
}

// Indices outside Rows are skipped. The first valid row fills all three fields, and each later row
// clears a prefix or suffix it differs in. Example: prefixes "a" and "b" give an empty prefix. An
// empty selection shows three empty fields.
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
    // This counts the whole selection, out-of-range indices included.
    if (selected.size() > 1) shown.key.clear();
    return shown;
}

// Indices outside Rows are ignored. The key and kept are left as they are.
void PrefixMapModel::Set(const QList<int>& selected, const QString& prefix, const QString& suffix) {
    for (int i : selected)
        if (i >= 0 && i < Rows.size()) {
            Rows[i].prefix = prefix;
            Rows[i].suffix = suffix;
        }
}

void PrefixMapModel::Clear(const QList<int>& selected) { Set(selected, {}, {}); }
