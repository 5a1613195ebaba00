// The voice set manager's entry rows: unique keys, the sort key and the ordinal sort, kept without widgets.
#include "OtoEntryList.h"

#include <algorithm>

#include "Codepage.h"
#include "RuntimeError.h"

QString OtoEntryList::EntrySortKey(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("0000");
    const int first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    const QByteArray bytes = Codepage::ToAnsi(name.left(first));
    quint16 code = bytes.isEmpty() ? 0 : quint8(bytes.at(0));
    if (bytes.size() > 1) code = quint16(code << 8 | quint8(bytes.at(1)));
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper() + name;
}

OtoListEntry& OtoEntryList::Row(int index) {
    if (index < 0 || index >= rows_.size()) throw RuntimeError(ErrSubscript);
    return rows_[index];
}

const OtoListEntry& OtoEntryList::Row(int index) const {
    if (index < 0 || index >= rows_.size()) throw RuntimeError(ErrSubscript);
    return rows_[index];
}

void OtoEntryList::Clear() {
    rows_.clear();
    keys_.clear();
    firstUntried_.clear();
}

QString OtoEntryList::FreeKey(const QString& name, bool bareFirst) {
    if (bareFirst && !keys_.contains(name)) return name;
    // Keys are only added between removals, so every number below the last one given is still taken:
    // a sample with thousands of aliases is keyed without counting up from 0 for each of them.
    qint64& n = firstUntried_[name];
    for (;; ++n) {
        QString key = name + QString::number(n);
        if (!keys_.contains(key)) return key;
    }
}

int OtoEntryList::Add(const std::array<QString, OtoListEntry::ColumnCount>& columns, const KeptBytes& kept) {
    OtoListEntry row;
    row.columns = columns;
    row.kept = kept;
    row.key = FreeKey(columns[OtoListEntry::Name], true);
    keys_.insert(row.key);
    rows_.append(std::move(row));
    return int(rows_.size()) - 1;
}

int OtoEntryList::Copy(int index) {
    OtoListEntry copy = Row(index);
    copy.key = FreeKey(copy.name(), false);
    keys_.insert(copy.key);
    const QString key = copy.key;
    rows_.insert(index, std::move(copy));
    Sort();
    return Find(key);
}

void OtoEntryList::Remove(int index) {
    keys_.remove(Row(index).key);
    rows_.removeAt(index);
    firstUntried_.clear();  // the freed key may be the smallest free number of its name
}

void OtoEntryList::Sort() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const OtoListEntry& a, const OtoListEntry& b) {
        return a.columns[OtoListEntry::SortKey] < b.columns[OtoListEntry::SortKey];
    });
}

int OtoEntryList::Find(const QString& key) const {
    if (!keys_.contains(key)) return -1;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].key == key) return i;
    return -1;
}
