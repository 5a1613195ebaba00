// The auto vibrato pass: a faded sine over the end of each long note, in its point list and its "VBR".
#include "AutoVibrato.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "OtoSettings.h"
#include "PitchPoints.h"

namespace AutoVibrato {

using Conventions::FloatText;
using Conventions::Val;

void ApplyAutoVibrato(const Params& params, float Tempo, qint32 i, const QList<qint32>& Notes,
                      const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    PitchPoints::RequireNote(i, Notes, Lengs, Words, Datas);
    const float T = Tempo;
    // With the default limit of 480, notes shorter than 1920 ticks get no vibrato.
    if (Lengs[i] < 4 * params.limit) return;
    const float step = PitchPoints::Step(T);
    float preN = 0, ovlN = 0;
    if (i + 1 < Lengs.size()) {
        PitchPoints::RequireNote(i + 1, Notes, Lengs, Words, Datas);
        OtoSettings::GetNotePreOverlap(Datas[i + 1], Notes[i + 1], Words[i + 1], preN, ovlN);
    }
    const float lenI = PitchPoints::NoteMs(Lengs[i], T);
    float preI = 0, ovlI = 0;
    OtoSettings::GetNotePreOverlap(Datas[i], Notes[i], Words[i], preI, ovlI);
    QStringList f = NoteMan::SplitRecord(Datas[i]);
    QStringList P = PitchPoints::Items(f[3]);
    // L, the span the list must cover, adds preI and ovlN to the note's ms and takes off preN.
    // With no next note, preN and ovlN stay 0.
    const float L = lenI + preI - preN + ovlN;
    float cycle = Conventions::CSng(params.length);
    if (cycle == 0) cycle = 200;
    // The phase advances by w per point, one full cycle every cycle / step points. It is counted
    // from the list's first point, not from the vibrato's start.
    const float w = 2 * PitchPoints::Pi() * step / cycle;
    const float depth = Conventions::CSng(params.depth);
    const float bias = float(params.slider) / 10;
    if (PitchPoints::IsRestLyric(Words[i])) return;

    qint32 last = qint32(P.size()) - 1;
    // The list is grown with empty items until it reaches L; those outside the vibrato become "0"
    // below.
    if (step * float(last) < L) {
        last = Conventions::CLng(double(L) / step + 1);
        while (P.size() < last + 1) P << QString();
    }
    const float s = Conventions::CSng(params.start);
    // Example: L 1000, no overlaps and start 70 give vs 300, vlen 700, a 300, b 1000 and a fade of
    // 200.
    const float U = L - ovlI - ovlN;
    const float vs = (1 - s / 100) * U;
    const float vlen = U * s / 100;
    const float a = ovlI + vs;
    const float b = L - ovlN;
    if (vlen <= 100) return;
    // Under 400 ms the fade is half the span, so the ramps in and out meet in the middle.
    const float fade = vlen < 400 ? float(Conventions::CLng(double(vlen) / 2)) : 200.0f;

    for (qint32 k = 0; k <= last; ++k) {
        const float t = float(k) * step;
        if (t < a || t > b) {
            if (P[k].isEmpty()) P[k] = QStringLiteral("0");
            continue;
        }
        double env = 1;
        if (t <= a + fade) {
            // With a at 300 and a fade of 200, t of 400 gives 0.5.
            env = (t - a) / fade;
        } else if (t >= b - fade) {
            env = (b - t) / fade;
        }
        // bias shifts the sine before scaling: slider 10 adds 1, so the curve runs from 0 to 2 ×
        // depth.
        double value = (std::sin(double(w) * k) + bias) * depth * env;
        if (params.ride) value += Val(P[k]);
        P[k] = PitchPoints::PointText(std::floor(value + 0.5));
    }
    f[3] = PitchPoints::JoinMarked(P, T);
    Datas[i] = NoteMan::JoinRecord(f);
    // The fade as a whole percent of vlen (200 / 700 gives 28) is written as both items 3 and 4.
    const QString fadePercent = PitchPoints::PointText(std::floor(double(fade) / vlen * 100));
    const QStringList vbr{FloatText(s),       FloatText(cycle),
                          FloatText(depth),   fadePercent,
                          fadePercent,        QStringLiteral("50"),
                          FloatText(float(params.slider) * 10), QStringLiteral("0")};
    NoteMan::SetNoteOption(Datas[i], QStringLiteral("VBR"), vbr.join(u' '));
}

void Run(const Params& params, float Tempo, qint32 st, qint32 en, const QList<qint32>& Notes,
         const QList<qint32>& Lengs, const QStringList& Words, QStringList& Datas) {
    QStringList datas = Datas;
    const qint32 last = std::min(en, qint32(Lengs.size()) - 1);
    // Vibrato needs no note before it, so the range starts at 0.
    for (qint32 i = std::max(st, 0); i <= last; ++i) ApplyAutoVibrato(params, Tempo, i, Notes, Lengs, Words, datas);
    Datas = datas;
}

}  // namespace AutoVibrato
