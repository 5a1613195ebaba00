// The piano roll's mouse rules in twips: hit tests, insertion points, drag limits and the vibrato handles.
#include "RollEdit.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "RuntimeError.h"

namespace RollEdit {

namespace {

// Guards the vibrato drag's divisors, so a zero width, kms or item 0 raises RuntimeError instead
// of giving infinity.
double Divisor(double d) {
    if (d == 0) throw RuntimeError(ErrDivZero);
    return d;
}

// ny held within 20 rows of base.
void HoldNear(double base, double rowHeight, double& ny) {
    // Example: base 1000, row 210 and ny 6000 differ by 5000, which is over 4200, so ny becomes
    // 1000 + 4200 = 5200.
    if (std::abs(ny - base) > 20 * rowHeight) ny = base + (ny > base ? 20 : -20) * rowHeight;
}

}  // namespace

bool InBox(double left, double top, double right, double bottom, double X, double Y) {
    return left <= X && X < right && top <= Y && Y < bottom;
}

// A note hidden by HideNote ends at -60, so no point at an X of 0 or more hits it. Where boxes
// overlap, the lower index wins.
int HitTestNote(const std::vector<NoteRectRecord>& rects, double X, double Y) {
    for (size_t i = 0; i < rects.size(); ++i) {
        const NoteRectRecord& r = rects[i];
        if (InBox(r.X, r.Y, double(r.X) + r.Width, double(r.Y) + r.Height, X, Y)) return int(i);
    }
    return -1;
}

HandleBox PointGrabBox(const HandleBox& point) {
    return {point.Left - 30, point.Top - 30, point.Left + 30, point.Top + 30};
}

int HitTestPoint(const std::vector<HandleBox>& points, double X, double Y) {
    if (points.size() < 2) return -1;
    for (size_t k = 0; k < points.size(); ++k) {
        const HandleBox b = PointGrabBox(points[k]);
        if (InBox(b.Left, b.Top, b.Right, b.Bottom, X, Y)) return int(k);
    }
    return -1;
}

int HitTestHandle(const std::vector<HandleBox>& handles, double X, double Y, bool edgesIncluded) {
    if (handles.size() < 2) return -1;
    for (size_t j = 0; j < handles.size(); ++j) {
        const HandleBox& b = handles[j];
        const bool hit = edgesIncluded ? b.Left <= X && X <= b.Right && b.Top <= Y && Y <= b.Bottom
                                       : InBox(b.Left, b.Top, b.Right, b.Bottom, X, Y);
        if (hit) return int(j);
    }
    return -1;
}

// The last 15 twips of each note count as the gap after it. Example: boxes at 1565 and 2045, each
// 480 wide: x 2000 gives 0, x 2035 (past 2030) gives 1, and x past 2510 gives 2. When the next box
// starts at or before x, the next index is taken.
qint32 InsertIndexAtX(const std::vector<NoteRectRecord>& rects, qint32 noteCount, double x) {
    if (noteCount == 0 || rects.empty()) return 0;
    if (x < rects[0].X) return 0;
    const size_t u = rects.size() - 1;
    for (size_t i = 0; i <= u; ++i) {
        if (double(rects[i].X) + rects[i].Width - 15 > x) {
            return qint32(i < u && x >= rects[i + 1].X ? i + 1 : i);
        }
    }
    return qint32(u + 1);
}

double InsertPointX(const std::vector<NoteRectRecord>& rects, qint32 noteCount, double x) {
    const qint32 k = InsertIndexAtX(rects, noteCount, x);
    // With no notes, the point sits at the keyboard's right edge, 1560. Past the last note, it is
    // that note's right edge.
    if (noteCount == 0) return 1560;
    if (size_t(k) < rects.size()) return rects[size_t(k)].X;
    const NoteRectRecord& last = rects.back();
    return double(last.X) + last.Width;
}

double PencilWidth(double w, float zoom) {
    if (w < 60) return 60;
    // 30720 ticks is 16 beats of 1920; at zoom 2 the cap is 15360 twips.
    return std::min(w, 30720 / double(zoom));
}

QString IntensityCaption(double v) {
    // CLng rounds first and the division then truncates toward zero: 1507 gives 100.47, shown as
    // 100 after a full-width space.
    return QStringLiteral("　") + QString::number(qint64(std::trunc(Conventions::CLng(v) / 15.0)));
}

QStringList DragVibratoHandle(QStringList V, int handle, double dX, double dY, double width, double kms,
                              double rowHeight) {
    using Conventions::Val;
    V.resize(8);
    const double R = rowHeight, W = width;
    int item = -1;
    double v = 0, lo = 0, hi = 0;
    switch (handle) {
        case 0:
            // Example: item 0 of 70, width 1000 and dX 100 give 70 - 10 = 60. Handles 2 and 3 move
            // item 2 in opposite directions for the same dY. Handles 4 and 5 scale dX by width
            // times item 0.
            item = 0, v = Val(V[0]) - dX / Divisor(W) * 100, lo = 20, hi = 100;
            break;
        case 1:
            item = 1, v = Val(V[1]) + dX / Divisor(kms), lo = 64, hi = 512;
            break;
        case 2:
            item = 2, v = Val(V[2]) - dY / R * 100, lo = 10, hi = 200;
            break;
        case 3:
            item = 2, v = Val(V[2]) + dY / R * 100, lo = 10, hi = 200;
            break;
        case 4:
            item = 3, v = Val(V[3]) + dX / Divisor(W * Val(V[0])) * 10000, lo = 5, hi = 100;
            break;
        case 5:
            item = 4, v = Val(V[4]) - dX / Divisor(W * Val(V[0])) * 10000, lo = 5, hi = 100;
            break;
        case 6:
            item = 5, v = Val(V[5]) + dX / Divisor(kms * Val(V[1])) * 100, lo = 0, hi = 100;
            break;
        case 7:
            item = 6, v = Val(V[6]) - dY / R * 100, lo = -100, hi = 100;
            break;
        default:
            return V;
    }
    V[item] = Conventions::Format(std::clamp(v, lo, hi), QStringLiteral("0.0"));
    return V;
}

void LimitPoint(const PointLimits& l, double& nx, double& ny) {
    const auto x = [&](int k) { return double(l.points[size_t(k)].Left); };
    double base = l.base;
    // The first point's y always ends on a base. That base is the previous note's row centre when
    // that note is not a rest. When it is a rest and nx lies before sampleStart, the base is the
    // candidate y held within 20 rows.
    if (l.index == 0) {
        if (l.points.size() > 1) nx = std::min(nx, x(1));
        const double end = l.boxX + l.boxWidth - 15;
        if (nx >= end) nx = end;
        double lim;
        if (!l.first) {
            lim = l.sampleStart;
            if (!l.previousRest) {
                base = l.previousBase;
            } else if (nx < lim) {
                HoldNear(base, l.rowHeight, ny);
                base = ny;
            }
            lim = std::min(lim, l.previousX);
        } else {
            // 960 / zoom twips is 960 ticks, half a beat, before the first note's box.
            lim = l.boxX - 960 / double(l.zoom);
        }
        // The lower limit is applied last, so it wins over the right-hand limits when they cross.
        nx = std::max(nx, lim);
        ny = base;
        return;
    }
    // Later points stay between their neighbours. Middle points keep a y within 20 rows of base;
    // the last point is pinned to base and stopped at the box's right edge.
    nx = std::max(nx, x(l.index - 1));
    double lim;
    if (size_t(l.index) + 1 < l.points.size()) {
        lim = x(l.index + 1);
        HoldNear(base, l.rowHeight, ny);
    } else {
        lim = l.boxX + l.boxWidth;
        ny = base;
    }
    nx = std::min(nx, lim);
}

}  // namespace RollEdit
