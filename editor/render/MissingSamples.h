// Sung notes whose lyric finds no sample in the voice bank: a render cannot sing them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace MissingSamples {

// Why a render cannot sing notes (indices of sung notes whose sample file is missing), naming each by its
// number and lyric (lyrics: the song's, by note index), the first ten of them; empty when there are none.
QString Refusal(const QList<qint32>& notes, const QStringList& lyrics);

}  // namespace MissingSamples
