// The song model's voice bank lookups, answered by the process-wide voice bank index.
#include "VoiceIndexServices.h"

#include "OtoSettings.h"

QString VoiceIndexServices::ApplyPrefixMap(qint32 noteNumber, const QString& lyric) {
    return OtoSettings::ApplyPrefixMap(noteNumber, lyric);
}

QStringList VoiceIndexServices::FindOtoEntry(const QString& key) {
    QString alias = key;
    return OtoSettings::FindOtoEntry(alias);
}
