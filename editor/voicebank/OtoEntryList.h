// The voice set manager's entry rows: unique keys, the sort key and the ordinal sort, kept without widgets.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <array>

#include "KeptBytes.h"

// One row: column 0 the sample name relative to the bank, 1..6 alias, offset, consonant, blank,
// pre-utterance, overlap (texts as read or typed), 7 the frq mark, 8 the sort key.
struct OtoListEntry {
    enum Column { Name, Alias, Offset, Consonant, Blank, Pre, Overlap, Frq, SortKey, ColumnCount };
    QString key;
    std::array<QString, ColumnCount> columns;
    KeptBytes kept;  // fields read as bytes that are not CP932 text

    const QString& name() const { return columns[Name]; }
};

class OtoEntryList {
public:
    // The code of the first character in the ANSI code page as four upper-case hex digits, then the
    // whole name; "0000" for an empty name.
    static QString EntrySortKey(const QString& name);

    const QList<OtoListEntry>& Rows() const { return rows_; }
    int Count() const { return int(rows_.size()); }
    OtoListEntry& Row(int index);
    const OtoListEntry& Row(int index) const;

    void Clear();
    // Appends a row keyed by its name, or by the name and the smallest free number; returns its index.
    int Add(const std::array<QString, OtoListEntry::ColumnCount>& columns, const KeptBytes& kept = {});
    // A copy of the row inserted at its place, keyed by its name and the smallest free number (the bare
    // name is not tried); returns the copy's index after the list is sorted again.
    int Copy(int index);
    void Remove(int index);
    // Stable ordinal sort by the sort key, so the rows of one sample keep their order.
    void Sort();
    // -1 when no row has the key.
    int Find(const QString& key) const;

private:
    QString FreeKey(const QString& name, bool bareFirst);

    QList<OtoListEntry> rows_;
    QSet<QString> keys_;
    QHash<QString, qint64> firstUntried_;  // per name: every numbered key below it is taken
};
