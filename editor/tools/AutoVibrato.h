// The auto vibrato pass: a faded sine over the end of each long note, in its point list and its "VBR".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace AutoVibrato {

// The dialog's settings at the moment of the run; numbers are the boxes' numeric values.
struct Params {
    double start = 70;   // share of the usable sound carrying the vibrato, %
    double depth = 100;  // cents
    double limit = 480;  // minimum length, ticks of 480 per quarter
    double length = 150; // cycle, ms
    qint32 slider = 0;   // bias, -10..10
    bool ride = false;
};

void ApplyAutoVibrato(const Params& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                      const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

// Notes max(st, 0)..min(en, last), on a copy of Datas that replaces it only when every note succeeded.
void Run(const Params& params, float Tempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas);

}  // namespace AutoVibrato
