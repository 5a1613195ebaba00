// The prefix map editor's rows without widgets: reading and writing prefix.map, the 61 default rows,
// the common values of a selection, and setting or clearing rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "KeptBytes.h"

class PrefixMapModel {
public:
    struct Row {
        QString key;
        QString prefix;
        QString suffix;
        KeptBytes kept{};  // fields (0 key, 1 prefix, 2 suffix) read as bytes that are not CP932 text
        bool operator==(const Row& other) const {
            return key == other.key && prefix == other.prefix && suffix == other.suffix;
        }
    };

    QList<Row> Rows;
    bool Bom = false;       // the file began with a UTF-8 byte order mark, written back with it
    bool NotCp932 = false;  // the file holds bytes that are not CP932 text

    static QString PathOf(const QString& folder) { return folder + QStringLiteral("\\prefix.map"); }
    // The folder's prefix.map, or the 61 default rows (C6 down to C1) without one. A file that exists
    // but cannot be read raises its RuntimeError and changes nothing.
    void Read(const QString& folder);
    static QList<Row> DefaultRows();
    // Written through the one writer; fields not edited since they were read keep their bytes.
    // RuntimeError when that fails (the file unchanged).
    void Write(const QString& folder) const;

    // What the boxes show for the selected rows: a value only where all share it; the key only for one.
    struct Shown {
        QString key, prefix, suffix;
    };
    Shown ShownFor(const QList<int>& selected) const;
    void Set(const QList<int>& selected, const QString& prefix, const QString& suffix);
    void Clear(const QList<int>& selected);
};
