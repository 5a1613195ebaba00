// What the curve view draws over a note, laid out in twips: envelope, pitch lists, Mode2 curve, vibrato.
#include "NoteOverlays.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "NoteMan.h"
#include "RuntimeError.h"

namespace NoteOverlays {

namespace {

using Conventions::Val;

// The half and whole values shape the curve segments; the full turn drives the vibrato wave.
constexpr double kHalfPi = 1.5707963267949;
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

// An empty text splits into no items.
QStringList Items(const QString& text, QChar separator) {
    // Splitting an empty text yields one empty item, which would count as a point or segment.
    return text.isEmpty() ? QStringList() : text.split(separator);
}

// The step range of a per-pixel loop from `from` in steps of `step` up to `to`, narrowed to what can
// reach clipLeft..clipRight (one step of margin on each side keeps the lines at the edges).
std::pair<qint64, qint64> StepRange(double from, double to, double step, double clipLeft, double clipRight) {
    // Example: from 0 to 100 in steps of 10 with a clip of 35..62 gives last 10, first floor(3.5)
    // − 1 = 2, then last min(10, ceil(6.2) + 1) = 8, so steps 2..8.
    qint64 last = qint64(std::floor((to - from) / step));
    qint64 first = 0;
    if (clipLeft > from) first = std::max<qint64>(0, qint64(std::floor((clipLeft - from) / step)) - 1);
    if (clipRight < to) last = std::min(last, qint64(std::ceil((clipRight - from) / step)) + 1);
    return {first, last};
}

}  // namespace

QString FormatBreFlag(const QString& flags) {
    const qsizetype at = flags.indexOf(u'B');
    if (at < 0) return {};
    return QStringLiteral("bre ") + Conventions::DoubleText(Val(flags.mid(at + 1)));
}

QString StripBreFlag(const QString& flags) {
    const qsizetype at = flags.indexOf(u'B');
    if (at < 0) return flags;
    // Removes the 'B' and the digits right after it: "B50g3" gives "g3".
    qsizetype end = at + 1;
    while (end < flags.size() && flags[end] >= u'0' && flags[end] <= u'9') ++end;
    return flags.left(at) + flags.mid(end);
}

QStringList ParameterLines(const QString& modulation, const QString& flags) {
    return {QStringLiteral("mod ") + (modulation.isEmpty() ? QStringLiteral("-") : modulation),
            FormatBreFlag(flags), StripBreFlag(flags)};
}

EnvelopeShape LayoutEnvelope(const std::array<qint16, EnvelopeText::ItemCount>& env, double x0, double span,
                             double bottom, double rowHeight, double k, double kms) {
    using namespace EnvelopeText;
    // A level is v percent of the row times k, measured up from the bottom: row 300, v 100, k 1
    // puts it 300 twips up.
    const auto level = [&](double v) { return bottom - rowHeight * v * 0.01 * k; };
    EnvelopeShape s;
    s.points[0] = {x0, bottom};
    // Points 1, 2 and 5 step right from x0, each by its own P times kms; points 3 and 4 are set
    // back from the end x0 + span, by P3 + P4 and by P4.
    s.points[1] = {x0 + env[P1] * kms, level(env[V1])};
    s.points[2] = {s.points[1].x() + env[P2] * kms, level(env[V2])};
    s.points[3] = {s.points[2].x() + env[P5] * kms, level(env[V5])};
    s.points[4] = {x0 + span - (double(env[P4]) + env[P3]) * kms, level(env[V3])};
    s.points[5] = {x0 + span - env[P4] * kms, level(env[V4])};
    s.points[6] = {x0 + span, bottom - rowHeight * 0.01 * k};
    // Index 3 holds point 5 and index 4 point 3, so the test compares them in that order.
    s.overlap = s.points[3].x() > s.points[4].x();
    return s;
}

std::vector<QPointF> LayoutPitchList(const QString& pitchList, double x0, double y, double rowHeight,
                                     float zoom) {
    const QStringList items = Items(pitchList, u' ');
    std::vector<QPointF> points;
    if (items.size() < 2) return points;
    points.reserve(size_t(items.size()));
    const auto at = [&](qsizetype j, double cents) {
        // One point every 20 ticks scaled by zoom; 0 cents is the row's centre and 100 cents one
        // row up, so row 300 with 100 cents gives y − 150.
        return QPointF(j * 20 / double(zoom) + x0, y + (0.5 - cents / 100) * rowHeight);
    };
    // Only the first item goes unclamped.
    points.push_back(at(0, Val(items[0])));
    for (qsizetype j = 1; j < items.size(); ++j)
        points.push_back(at(j, std::clamp(Val(items[j]), -8192.0, 8192.0)));
    return points;
}

std::optional<Mode2Curve> LayoutMode2Curve(const QString& data, const std::optional<PreviousNote>& previous,
                                           qint32 noteNumber, double x, double y, double rowHeight,
                                           double kms) {
    const QStringList W = Items(NoteMan::GetNoteOption(data, QStringLiteral("PBW")), u' ');
    if (W.isEmpty()) return std::nullopt;
    // PBS splits into start and height; resize(2) makes S[1] exist, and padding Y and M to W's
    // length gives every segment a height and a shape, empty by default.
    QStringList S = NoteMan::GetNoteOption(data, QStringLiteral("PBS")).split(u';');
    S.resize(2);
    QStringList Y = Items(NoteMan::GetNoteOption(data, QStringLiteral("PBY")), u' ');
    QStringList M = Items(NoteMan::GetNoteOption(data, QStringLiteral("PBM")), u' ');
    Y.resize(std::max(Y.size(), W.size()));
    M.resize(std::max(M.size(), W.size()));

    const double R = rowHeight;
    double a = Val(S[0]);
    double d = 0;
    Mode2Curve curve;
    // Heights count in tenths of a row: after a rest a PBS height of 10 puts the first point at y
    // − 0.5R, a row above the centre.
    double y1 = y + R / 2;
    if (previous && previous->rest) {
        y1 = y - (Val(S[1]) * 0.1 - 0.5) * R;
    } else if (previous) {
        // After a sung note the curve starts at that note's pitch: a previous note 2 higher puts
        // y1 at y − 1.5R.
        d = double(previous->noteNumber) - noteNumber;
        y1 = y - R * (d - 0.5);
    }
    double x1 = a * kms + x;
    curve.first = {x1, y1};
    for (qsizetype j = 0; j < W.size(); ++j) {
        // Widths accumulate, so a is each point's offset from the note start.
        a += Val(W[j]);
        const double x2 = a * kms + x;
        double y2 = y + R / 2;
        if (!Y[j].isEmpty()) {
            y2 = y - (Val(Y[j]) * 0.1 - 0.5) * R;
        } else if (j != W.size() - 1 && a < 0) {
            y2 = y - R * (d - 0.5);
        }
        curve.segments.push_back({x1, y1, x2, y2, M[j]});
        x1 = x2;
        y1 = y2;
    }
    return curve;
}

std::vector<HandleBox> CurvePoints(const Mode2Curve& curve) {
    std::vector<HandleBox> points;
    points.push_back({float(curve.first.x()), float(curve.first.y()), 0, 0});
    for (const CurveSegment& s : curve.segments) points.push_back({float(s.x2), float(s.y2), 0, 0});
    return points;
}

std::vector<QPointF> SegmentPolyline(const CurveSegment& s, double step, double clipLeft, double clipRight) {
    // A straight segment is returned as its two ends even when it has no width or runs backwards.
    if (s.shape == QStringLiteral("s")) return {{s.x1, s.y1}, {s.x2, s.y2}};
    std::vector<QPointF> points;
    if (s.x2 == s.x1 || s.x2 < s.x1) return points;
    const auto at = [&](double X) {
        const double u = (X - s.x1) / (s.x2 - s.x1);
        double f;
        // f rises from 0 to 1: "r" starts fast (sine), "j" starts slow (1 − cos), any other shape
        // is a half-cosine S curve.
        if (s.shape == QStringLiteral("r")) {
            f = std::sin(u * kHalfPi);
        } else if (s.shape == QStringLiteral("j")) {
            f = 1 - std::cos(u * kHalfPi);
        } else {
            f = 0.5 - 0.5 * std::cos(u * kPi);
        }
        return QPointF(X, s.y1 + (s.y2 - s.y1) * f);
    };
    const auto [first, last] = StepRange(s.x1, s.x2, step, clipLeft, clipRight);
    if (first > last) return points;
    points.reserve(size_t(last - first + 2));
    // With first 0 the start is pushed and then again by the loop; floor can end short of x2: x1
    // 0, x2 95, step 10 ends at 90.
    points.push_back(first == 0 ? QPointF(s.x1, s.y1) : at(s.x1 + double(first) * step));
    for (qint64 k = first; k <= last; ++k) points.push_back(at(s.x1 + double(k) * step));
    return points;
}

std::optional<Vibrato> LayoutVibrato(const QString& vbr, double x, double y, double rowHeight, double kms,
                                     double lw) {
    QStringList V = Items(vbr, u' ');
    // The negated comparison also rejects a NaN length; padding to 8 lets items 5 and 6 be read
    // when absent.
    if (!(lw > 50) || V.size() < 5) return std::nullopt;
    V.resize(std::max<qsizetype>(V.size(), 8));
    const double length = Val(V[0]);
    // The length is a percent of lw, taken back from the end: lw 1000 with 40 gives xs = xe − 400.
    if (!(length > 0 && length <= 100)) return std::nullopt;
    const double R = rowHeight;
    Vibrato v;
    v.xe = x + lw;
    v.xs = v.xe - length * 0.01 * lw;
    double depthCents = 0;
    // Only the depth item is checked strictly; the rest are read with Val.
    if (!Conventions::TryStrict(V[2], depthCents)) throw RuntimeError(ErrTypeMismatch);
    v.depth = depthCents * R * 0.01;
    v.cycle = Val(V[1]) * kms;
    if (!(v.cycle > 0)) return std::nullopt;
    // Fades are percents of the vibrato's span; abs makes a negative percent act like its
    // positive.
    v.fadeIn = std::abs(Val(V[3]) * 0.01 * (v.xe - v.xs));
    v.fadeOut = std::abs(Val(V[4]) * 0.01 * (v.xe - v.xs));
    v.a = v.xs + v.fadeIn;
    v.b = v.xe - v.fadeOut;
    // When the fades overlap, the bands take the middle third: xs 0, xe 300 gives a 100, b 200.
    if (v.a > v.b) {
        v.a = (v.xe + 2 * v.xs) / 3;
        v.b = (v.xs + 2 * v.xe) / 3;
    }
    // The factor is 2π/100, so a phase of 25 percent becomes π/2.
    v.phase = Val(V[5]) * 0.0628318530717958;
    v.height = Val(V[6]) * 0.01;
    // Since depth is depthCents × R × 0.01, the shift equals height × depth.
    v.shift = R * v.height * Val(V[2]) * 0.01;

    // The handles line up on c, one row below the row's centre.
    const double c = y + 1.5 * R, D = v.depth, Hs = v.shift, C = v.cycle;
    const double xs = v.xs, xe = v.xe, Fi = v.fadeIn, Fo = v.fadeOut;
    const double phaseX = xs + C * Val(V[5]) * 0.01 - 30;
    const auto box = [](double l, double t, double r, double b) {
        return HandleBox{float(l), float(t), float(r), float(b)};
    };
    v.centre = c;
    // From the positions: start, first cycle end, the bands above and below, fade-in end, fade-out
    // start, phase, and the middle band.
    v.handles = {
        box(xs - 15, c - D - 15, xs + 15, c + D + 15),
        box(xs + C - 30, c - 30, xs + C + 30, c + 30),
        box(v.a, c - D - 30 - Hs, v.b, c - D + 15 - Hs),
        box(v.a, c + D - Hs, v.b, c + D + 45 - Hs),
        box(xs + Fi - 15, c - D - 15 - Hs, xs + Fi + 15, c + D + 15 - Hs),
        box(xe - Fo - 15, c - D - 15 - Hs, xe - Fo + 15, c + D + 15 - Hs),
        box(phaseX, c + D, phaseX + 60, c + D + 60),
        box(v.a, c - D - Hs, v.b, c + D - Hs),
    };
    return v;
}

std::vector<QPointF> VibratoWave(const Vibrato& v, double y, double rowHeight, double step, double clipLeft,
                                 double clipRight) {
    const double centre = y + rowHeight / 2;
    // Both ends are rounded, and the step is held to at least 1 twip so the range stays finite.
    const double from = Conventions::CLng(v.xs), to = Conventions::CLng(v.xe);
    const double s = std::max(1, Conventions::CLng(step));
    const auto at = [&](double X) {
        // The amplitude ramps linearly through each fade: halfway through the fade-in it is 0.5.
        double A = v.fadeIn > 0 && X < v.xs + v.fadeIn ? (X - v.xs) / v.fadeIn : 1;
        if (v.fadeOut > 0 && X > v.xe - v.fadeOut) A *= (v.xe - X) / v.fadeOut;
        return QPointF(
            X, centre + (-std::sin((X - v.xs) * kTwoPi / v.cycle - v.phase) - v.height) * v.depth * A);
    };
    std::vector<QPointF> points;
    const auto [first, last] = StepRange(from, to, s, clipLeft, clipRight);
    if (first > last) return points;
    points.reserve(size_t(last - first + 2));
    // When the range starts at 0, the first point is pinned to the centre at xs, whatever the
    // phase.
    points.push_back(first == 0 ? QPointF(v.xs, centre) : at(from + double(first) * s));
    for (qint64 k = first; k <= last; ++k) points.push_back(at(from + double(k) * s));
    return points;
}

}  // namespace NoteOverlays
