// The suffix broker's lyric rule and the volume functionizer's gain rule.
#pragma once

#include <QString>
#include <QStringList>

namespace LyricSuffix {

// The lyric w reduced to its first mora with suffix after it; mode 1 adds a leading "?", mode 2 drops
// it. A lyric that reduces to "" or "R" stays as it was.
QString Rewrite(const QString& w, const QString& suffix, int mode);

// The intensity of a record raised by gain dB (empty counts as 100), limited to 0..200, rounded down
// from half above.
void ApplyGain(QString& record, double gain);

// Rewrites Words[st..en]; ApplyGainRange the intensities of the sung notes st..en. Out-of-range notes
// are error 9, raised before anything changes.
void RewriteRange(qint32 st, qint32 en, QStringList& Words, const QString& suffix, int mode);
void ApplyGainRange(qint32 st, qint32 en, const QStringList& Words, QStringList& Datas, double gain);

}  // namespace LyricSuffix
