// The editor's own note clipboard: copies of the four arrays for the copied range.
#pragma once

#include <QList>
#include <QStringList>

struct NoteClipboard {
    QStringList Datas;
    QList<qint32> Notes;
    QList<qint32> Lengs;
    QStringList Words;
    qint32 Count = 0;  // 0: empty
};
