// The compact command-line form of pitch lists: two base64 characters per value, runs packed.
#pragma once

#include <QString>

namespace PitchCodec {

QString EncodePitch12(qint16 v);  // clamped to -2048..2047
qint16 DecodePitch12(const QString& code);
QString EncodePitchValues(const QString& list);   // space-separated values to codes
QString DecodePitchValues(const QString& codes);  // codes to space-separated integers
QString PackRuns(const QString& codes);
QString UnpackRuns(const QString& packed);
// "5Q120 0 0" -> "!120 AFAA#1#"; any other shape, or EncPitchDatas off, comes back unchanged.
QString EncodePitchList(const QString& list);
QString EncodePitchList(const QString& list, bool enabled);
// "!120 AFAA#1#" -> "5Q120 0 0"; any other shape comes back unchanged.
QString DecodePitchList(const QString& text);

}  // namespace PitchCodec
