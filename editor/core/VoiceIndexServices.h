// The song model's voice bank lookups, answered by the process-wide voice bank index.
#pragma once

#include "SongServices.h"

class VoiceIndexServices : public SongServices {
public:
    QString ApplyPrefixMap(qint32 noteNumber, const QString& lyric) override;
    QStringList FindOtoEntry(const QString& key) override;
};
