// What the song model asks of the voice bank index and the render cache; plain defaults until wired.
#pragma once

#include <QString>
#include <QStringList>

class SongServices {
public:
    virtual ~SongServices() = default;

    // The sample alias of a sung lyric after the prefix map of its note number.
    virtual QString ApplyPrefixMap(qint32 noteNumber, const QString& lyric) {
        Q_UNUSED(noteNumber);
        return lyric;
    }

    // The voice bank entry for an alias: file, alias, offset, consonant, blank, pre-utterance,
    // overlap; an empty file field when there is none.
    virtual QStringList FindOtoEntry(const QString& key) {
        Q_UNUSED(key);
        return QStringList(7);
    }

    // Removes the cached renders of one note.
    virtual void DeleteNoteCache(const QString& cacheDir, qint32 index) {
        Q_UNUSED(cacheDir);
        Q_UNUSED(index);
    }
};
