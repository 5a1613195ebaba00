// Conversions between note numbers, note names and frequencies, and two small text and range helpers.
#pragma once

#include <QString>

namespace NoteConv {

// "C4" for 36, sharps only; "" below -12.
QString NoteNumberToName(qint32 n);
// Sharp, flat or natural names; -1 for ""; a note part not in its table counts as C.
// RuntimeError 6 when the result does not fit in 16 bits.
qint16 NoteNameToNumber(const QString& name);
double NoteNumberToFreq(double n);
// These need f > 0 (RuntimeError 5 otherwise); the nearest note goes up at a half-way point.
qint32 FreqToNoteNumber(double f);
double FreqToNoteNumberExact(double f);
QString FreqToNoteName(double f);
// The text in double quotes, unless it already begins or ends with one.
QString QuoteText(const QString& text);
// x between a and b (either order), the ends included unless strict is not 0.
bool InRange(double a, double x, double b, qint16 strict);

}  // namespace NoteConv
