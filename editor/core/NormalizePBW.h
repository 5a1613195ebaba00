// Fits a note's Mode2 curve (options PBS, PBW, PBY) into the note's length.
#pragma once

#include <QString>

// When the curve's last point lies after the note's end (leng ticks at Tempo), every point is scaled
// towards the first and points that no longer move forward are merged, their heights averaged.
// Positions are whole ms held in 16 bits: RuntimeError 6 beyond that, 11 for a zero tempo, raised
// before data is touched.
void NormalizePBW(qint32& leng, QString& data, float& Tempo);
