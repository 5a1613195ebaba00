// The pitch editor's tools that reshape point values: curves, vibrato, zero, reset and text.
#pragma once

#include <QString>

class PitchList;

namespace PitchTools {

// Each curve runs from point p's value to point q's along the points' places on the time line;
// the end points keep their values and p = q does nothing.
void ApplySCurve(PitchList& list, qint32 p, qint32 q);
// kind 1: sine, steep at p; any other kind: 1 - cosine, flat at p.
void ApplyQuarterCurve(PitchList& list, qint32 p, qint32 q, qint16 kind);
void ApplyStraight(PitchList& list, qint32 p, qint32 q);

// Sine vibrato of depth tenths of a semitone over the selection, put in order first; halfCycles
// wraps into 0..length of the selection. Nothing for a single point or none.
void ApplyVibrato(PitchList& list, qint32& selFirst, qint32& selLast, qint16& halfCycles, int depth);

// Zeroes the selection; a single point is kept.
void SetZero(PitchList& list, qint32 selFirst, qint32 selLast);
void Reset(PitchList& list);

// Every value as "0.00" followed by one space.
QString ValuesText(const PitchList& list);
// Puts the numeric items of text into the points by index; other items leave their point alone.
void ApplyValuesText(PitchList& list, const QString& text);

}  // namespace PitchTools
