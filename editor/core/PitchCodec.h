// The compact command-line form of pitch lists: two base64 characters per value, runs packed.
#pragma once

#include <QString>

namespace PitchCodec {

// A decoded pitch list holds at most this many points (a note of some 680 quarter notes), as an
// imported one does; the rest of a longer list is dropped. A few bytes of run markers must not ask
// for millions of points.
inline constexpr qint32 kMaxPitchPoints = 65536;
// The decoded pitch lists of one file together hold at most this many points.
inline constexpr qint32 kMaxFilePitchPoints = 1 << 24;

QString EncodePitch12(qint16 v);  // clamped to -2048..2047
qint16 DecodePitch12(const QString& code);
QString EncodePitchValues(const QString& list);   // space-separated values to codes
QString DecodePitchValues(const QString& codes);  // codes to space-separated integers
QString PackRuns(const QString& codes);
// At most maxCodes codes: the first ones.
QString UnpackRuns(const QString& packed, qint32 maxCodes = kMaxPitchPoints);
// "5Q120 0 0" -> "!120 AFAA#1#"; any other shape, or EncPitchDatas off, comes back unchanged.
QString EncodePitchList(const QString& list);
QString EncodePitchList(const QString& list, bool enabled);
// "!120 AFAA#1#" -> "5Q120 0 0"; any other shape comes back unchanged. The list keeps its first
// maxPoints points.
QString DecodePitchList(const QString& text, qint32 maxPoints = kMaxPitchPoints);

}  // namespace PitchCodec
