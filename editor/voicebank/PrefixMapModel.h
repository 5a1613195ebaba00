// The prefix map editor's rows without widgets: reading and writing prefix.map, the 61 default rows,
// the common values of a selection, and setting or clearing rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class PrefixMapModel {
public:
    struct Row {
        QString key;
        QString prefix;
        QString suffix;
        bool operator==(const Row&) const = default;
    };

    QList<Row> Rows;

    static QString PathOf(const QString& folder) { return folder + QStringLiteral("\\prefix.map"); }
    // The folder's prefix.map, or the 61 default rows (C6 down to C1) without one. A file that exists
    // but cannot be read raises its RuntimeError and changes nothing.
    void Read(const QString& folder);
    static QList<Row> DefaultRows();
    // The rows' lines: key, TAB, prefix, TAB, suffix.
    QStringList Lines() const;
    // Written beside the file and renamed over it; RuntimeError when that fails (the file unchanged).
    void Write(const QString& folder) const;

    // What the boxes show for the selected rows: a value only where all share it; the key only for one.
    struct Shown {
        QString key, prefix, suffix;
    };
    Shown ShownFor(const QList<int>& selected) const;
    void Set(const QList<int>& selected, const QString& prefix, const QString& suffix);
    void Clear(const QList<int>& selected);
};
