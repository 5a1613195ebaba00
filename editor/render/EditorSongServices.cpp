// The song model's services in the editor: the voice bank index for lookups, the render cache for deletions.
#include "EditorSongServices.h"

#include "OtoSettings.h"
#include "RenderCache.h"

QString EditorSongServices::ApplyPrefixMap(qint32 noteNumber, const QString& lyric) {
    return OtoSettings::ApplyPrefixMap(noteNumber, lyric);
}

QStringList EditorSongServices::FindOtoEntry(const QString& key) {
    QString alias = key;
    return OtoSettings::FindOtoEntry(alias);
}

void EditorSongServices::DeleteNoteCache(const QString& cacheDir, qint32 index) {
    RenderCache::DeleteNoteCache(cacheDir, index);
}
