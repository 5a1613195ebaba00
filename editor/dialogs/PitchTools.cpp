// The pitch editor's tools that reshape point values: curves, vibrato, zero, reset and text.
#include "PitchTools.h"

#include <QStringList>
#include <cmath>
#include <utility>

#include "Conventions.h"
#include "PitchList.h"

namespace PitchTools {

namespace {

// 4·atan(1) is π; the curve shapes and the vibrato angle use it.
const double kPi = 4 * std::atan(1.0);

// Runs shape(f) from p towards q with f the share of the way along the time line.
template <typename Shape>
void ApplyCurve(PitchList& list, qint32 p, qint32 q, Shape shape) {
    // Every shape gives 0 at f = 0 and 1 at f = 1, so p and q keep their values. A zero span, with
    // both ends at one time place, is left alone rather than divided by.
    if (p == q) return;
    list.EnsurePoint(std::max(p, q));
    const double xp = list.PointT(p);
    const double span = list.PointT(q) - xp;
    if (span == 0) return;
    // The ends are read once, so each point is placed between the original ends. Example: places
    // 0, 100 and 200 running from 10 to 20 with the S-curve give 10, 15, 20.
    const double vp = list.PitchPoints[p];
    const double vq = list.PitchPoints[q];
    const qint32 step = q > p ? 1 : -1;
    for (qint32 i = p; i != q + step; i += step) {
        const double f = (list.PointT(i) - xp) / span;
        list.PitchPoints[i] = float(vp + shape(f) * (vq - vp));
    }
}

}  // namespace

void ApplySCurve(PitchList& list, qint32 p, qint32 q) {
    ApplyCurve(list, p, q, [](double f) { return 0.5 - 0.5 * std::cos(kPi * f); });
}

void ApplyQuarterCurve(PitchList& list, qint32 p, qint32 q, qint16 kind) {
    if (kind == 1)
        ApplyCurve(list, p, q, [](double f) { return std::sin(f * kPi / 2); });
    else
        ApplyCurve(list, p, q, [](double f) { return 1 - std::cos(f * kPi / 2); });
}

void ApplyStraight(PitchList& list, qint32 p, qint32 q) {
    ApplyCurve(list, p, q, [](double f) { return f; });
}

void ApplyVibrato(PitchList& list, qint32& selFirst, qint32& selLast, qint16& halfCycles, int depth) {
    // The selection is ordered through the references, so the caller sees it ordered even when
    // nothing is written.
    if (selFirst == selLast) return;
    if (selLast < selFirst) std::swap(selFirst, selLast);
    if (selFirst < 0) return;
    const qint32 length = selLast - selFirst;
    // Stepping past length wraps to 0, and stepping below 0 wraps to length.
    if (halfCycles > length) halfCycles = 0;
    if (halfCycles < 0) halfCycles = qint16(length);
    list.EnsurePoint(selLast);
    if (list.PointT(selFirst) == list.PointT(selLast)) return;
    const int n = halfCycles;
    for (qint32 i = selFirst; i <= selLast; ++i) {
        const double angle = double(i) * n * kPi / length;
        // With n equal to length each angle is a multiple of π, where the sine is 0. The cosine
        // then alternates between +depth and -depth. Example: points 0..4 with depth 6 give 6, -6,
        // 6, -6, 6.
        list.PitchPoints[i] = float(depth * (n != length ? std::sin(angle) : std::cos(angle)));
    }
}

void SetZero(PitchList& list, qint32 selFirst, qint32 selLast) {
    if (selFirst == selLast) return;
    const qint32 first = std::max(0, std::min(selFirst, selLast));
    const qint32 last = std::min(std::max(selFirst, selLast), list.LastElement());
    for (qint32 i = first; i <= last; ++i) list.PitchPoints[i] = 0;
}

void Reset(PitchList& list) { list.PitchPoints.fill(0.0f); }

QString ValuesText(const PitchList& list) {
    QString text;
    for (float v : list.PitchPoints) text += Conventions::Format(v, QStringLiteral("0.00")) + QLatin1Char(' ');
    return text;
}

void ApplyValuesText(PitchList& list, const QString& text) {
    // An empty item from a doubled or trailing space still takes an index. Items past the last
    // element are dropped, so the list never grows here.
    const QStringList items = text.split(QLatin1Char(' '));
    for (qint32 i = 0; i < items.size() && i <= list.LastElement(); ++i) {
        double value = 0;
        if (Conventions::TryStrict(items[i], value)) list.PitchPoints[i] = float(value);
    }
}

}  // namespace PitchTools
