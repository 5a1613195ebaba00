// The song model's services in the editor: the voice bank index for lookups, the render cache for deletions.
#pragma once

#include "SongServices.h"

class EditorSongServices : public SongServices {
public:
    QString ApplyPrefixMap(qint32 noteNumber, const QString& lyric) override;
    QStringList FindOtoEntry(const QString& key) override;
    void DeleteNoteCache(const QString& cacheDir, qint32 index) override;
};
