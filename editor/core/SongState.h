// A copy of the song's four arrays and note count, to compare songs and to put one back.
#pragma once

#include <QList>
#include <QStringList>

struct SongState {
    QList<qint32> Notes;
    QList<qint32> Lengs;
    QStringList Words;
    QStringList Datas;
    qint32 NoteCount = 0;

    bool operator==(const SongState&) const = default;
};
