// The pitch editor's view: zoom, scroll, marker boxes and visibility, selection, mouse and key edits.
#include "PitchView.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "PitchTools.h"

using Conventions::CLng;

namespace {
// The width a marker is hit by in range marking and freehand, whatever its drawn size.
constexpr double kMarkerReach = 75;
}  // namespace

void PitchView::ResetView() {
    HZoom = 2;
    VZoom = 45;
    ScrollX = 0;
    VScrollValue = 0;
    SelFirst = 0;
    SelLast = 0;
    InsertPoint = 0;
    CurrentTool = 0;
    VibratoHalfCycles = 0;
    VibratoDepth = 6;
    SelectDrag = false;
    DragPoint = -1;
    insertionMark_ = false;
    // ZeroY is recomputed last because it depends on VScrollValue, which is reset just before.
    UpdateZeroY();
}

// The box starts MarkerOffset to the left of the point's screen place, and LineStart adds the
// offset back so lines meet at that place. Example: HZoom 2, place 600 and ScrollX 0 give 300 - 30
// + 0.5 = 270.5.
double PitchView::MarkerLeft(qint32 i) const { return X(List.PointT(i)) - MarkerOffset() + 0.5; }

double PitchView::MarkerTop(qint32 i) const {
    // Points past the array read as 0. Example: ZeroY 2130, VZoom 45, value 2 and offset 30 give
    // 2130 - 90 - 30 + 0.5 = 2010.5.
    if (i == DragPoint && heldTop_) return *heldTop_;
    const float v = i <= List.LastElement() ? List.PitchPoints[i] : 0.0f;
    return ZeroY - double(VZoom) * v - MarkerOffset() + 0.5;
}

bool PitchView::MarkerVisible(qint32 i) const {
    // Points after LastPoint are never shown, even when the array holds them; a marker only partly
    // inside the window still counts.
    if (!MarkersShown() || i < 0 || i > List.LastPoint) return false;
    const double left = MarkerLeft(i);
    return left + MarkerSize() > 0 && left < ScaleWidth;
}

bool PitchView::LineVisible(qint32 i) const {
    // The line needs point i + 1, hence i must be below LastPoint; with markers hidden, every such
    // line counts whether it is in the window or not.
    if (i < 0 || i >= List.LastPoint) return false;
    return !MarkersShown() || (MarkerVisible(i) && MarkerVisible(i + 1));
}

QPointF PitchView::LineStart(qint32 i) const {
    return {MarkerLeft(i) + MarkerOffset(), MarkerTop(i) + MarkerOffset()};
}

QPointF PitchView::LineEnd(qint32 i) const { return LineStart(i + 1); }

bool PitchView::IsSelected(qint32 i) const {
    // -1 at both ends means no selection; otherwise the ends may come in either order.
    if (SelFirst == -1 && SelLast == -1) return false;
    return i >= std::min(SelFirst, SelLast) && i <= std::max(SelFirst, SelLast);
}

qint32 PitchView::MarkerAt(double x, double y) const {
    const double size = MarkerSize();
    // Walking down returns the highest-numbered marker where boxes overlap, and the walk starts no
    // later than the array's end even if LastPoint runs past it.
    for (qint32 i = std::min(List.LastPoint, List.LastElement()); i >= 0; --i) {
        if (!MarkerVisible(i)) continue;
        const double left = MarkerLeft(i);
        const double top = MarkerTop(i);
        if (x >= left && x < left + size && y >= top && y < top + size) return i;
    }
    return -1;
}

// Example: window height 4515 and bar 0 give (4515 - 255) / 2 = 2130; each bar step raises the
// zero line by 240 twips.
void PitchView::UpdateZeroY() { ZeroY = (ScaleHeight - 255) / 2 - VScrollValue * 240.0; }

qint32 PitchView::HScrollMax(qint32* largeChange) const {
    // The content width is taken at this zoom, and the bar counts 300-twip steps beyond the
    // window. The large change is the window width / 600 steps, at least 1, which is about half a
    // window.
    const double w = (List.RequiredX + List.OffsetX + List.StpX) / HZoom;
    if (largeChange) *largeChange = std::max(1, CLng(ScaleWidth / 600));
    if (ScaleWidth >= w) return 0;
    return CLng((w - ScaleWidth) / 300);
}

bool PitchView::ZoomIn() {
    // HZoom divides the time line, so zooming in lowers it.
    if (HZoom <= 1) return false;
    --HZoom;
    return true;
}

bool PitchView::ZoomOut() {
    if (HZoom >= 12) return false;
    ++HZoom;
    return true;
}

bool PitchView::VZoomIn() {
    if (VZoom >= 150) return false;
    VZoom += 15;
    return true;
}

bool PitchView::VZoomOut() {
    if (VZoom <= 15) return false;
    VZoom -= 15;
    return true;
}

void PitchView::MouseDown(double x, double y) {
    // Both range lines start at the press point, so a click alone selects the markers whose reach
    // covers it; the freehand tool writes at the press as well.
    Line1X = Line2X = x;
    insertionMark_ = false;
    if (CurrentTool == 6) FreehandAt(x, y);
    UpdateSelection();
    SelectDrag = true;
}

void PitchView::MouseMove(double x, double y) {
    if (!SelectDrag) return;
    Line2X = x;
    if (CurrentTool == 6) FreehandAt(x, y);
    UpdateSelection();
}

void PitchView::MouseUp(double x) {
    if (!SelectDrag) return;
    Line2X = x;
    // InsertPoint 0 hides the mark both when no marker lay to the right and when point 0 did.
    insertionMark_ = SelFirst == -1 && InsertPoint != 0;
    SelectDrag = false;
}

void PitchView::UpdateSelection() {
    // InsertPoint is the first counted marker to the right of the press line, whichever way the
    // pointer moved. A marker is selected when its reach, from left to left + kMarkerReach, meets
    // the range between the lines.
    SelFirst = SelLast = -1;
    InsertPoint = 0;
    bool insertFound = false;
    const double from = std::min(Line1X, Line2X);
    const double to = std::max(Line1X, Line2X);
    // Hidden markers still count when none are shown, so a marking selects at any zoom.
    const bool all = HZoom > 5;
    const qint32 last = all ? List.LastElement() : std::min(List.LastPoint, List.LastElement());
    for (qint32 i = 0; i <= last; ++i) {
        if (!all && !MarkerVisible(i)) continue;
        const double left = MarkerLeft(i);
        if (!insertFound && left > Line1X) {
            InsertPoint = i;
            insertFound = true;
        }
        if (left + kMarkerReach >= from && left <= to) {
            if (SelFirst == -1) SelFirst = i;
            SelLast = i;
        }
    }
}

void PitchView::FreehandAt(double x, double y) {
    for (qint32 i = 0; i <= std::min(List.LastPoint, List.LastElement()); ++i) {
        if (!MarkerVisible(i)) continue;
        const double left = MarkerLeft(i);
        // The value is the pointer's height above the zero line in VZoom steps, e.g. ZeroY 2130, y
        // 1950 and VZoom 45 give 4. Every visible marker whose reach covers x takes that value.
        if (left <= x && x <= left + kMarkerReach) List.PitchPoints[i] = float((ZeroY - y) / VZoom);
    }
}

void PitchView::MarkerDown(qint32 i, double y) {
    if (i < 0 || i > List.LastElement()) return;
    DragPoint = i;
    // GrabY keeps where in the box the pointer took hold, so the marker does not jump to the
    // pointer on the first move.
    GrabY = y - MarkerTop(i);
}

void PitchView::MoveSelectedBy(double delta) {
    // Each selected point's top moves by the same delta and is turned back into a value by
    // inverting MarkerTop; the ends are clamped into the array.
    const qint32 first = std::max(0, std::min(SelFirst, SelLast));
    const qint32 last = std::min(std::max(SelFirst, SelLast), List.LastElement());
    for (qint32 j = first; j <= last; ++j)
        List.PitchPoints[j] = float((ZeroY - MarkerOffset() - (MarkerTop(j) + delta)) / VZoom);
}

void PitchView::MarkerMove(double y) {
    if (DragPoint < 0) return;
    const qint32 i = DragPoint;
    const double top = MarkerTop(i);
    const double newTop = y - GrabY;
    // The freehand tool draws on the drawing area: a selected marker dragged with it keeps its place
    // (and its lines) while its value follows the pointer.
    if (IsSelected(i) && CurrentTool == 6 && !heldTop_) heldTop_ = top;
    // A single selected point counts as unselected here, so it is just dragged by itself.
    const bool onSelection = IsSelected(i) && SelFirst != SelLast;
    // The move tool shifts the whole selection by the pointer's change, the dragged point
    // included.
    if (onSelection && CurrentTool == 1) {
        MoveSelectedBy(newTop - top);
        return;
    }
    List.PitchPoints[i] = float((ZeroY - MarkerOffset() - newTop) / VZoom);
    if (!onSelection) return;
    // The shaping tools redraw both sides of the selection with the dragged point as one end. Tool
    // 2 draws straight lines, 3 the 1 - cosine quarter (flat at the dragged point), 4 the S-curve
    // and 5 the sine quarter (steep there).
    switch (CurrentTool) {
        case 2:
            PitchTools::ApplyStraight(List, i, SelFirst);
            PitchTools::ApplyStraight(List, i, SelLast);
            break;
        case 3:
            PitchTools::ApplyQuarterCurve(List, i, SelFirst, 2);
            PitchTools::ApplyQuarterCurve(List, i, SelLast, 2);
            break;
        case 4:
            PitchTools::ApplySCurve(List, i, SelFirst);
            PitchTools::ApplySCurve(List, i, SelLast);
            break;
        case 5:
            PitchTools::ApplyQuarterCurve(List, i, SelFirst, 1);
            PitchTools::ApplyQuarterCurve(List, i, SelLast, 1);
            break;
        default:
            break;
    }
}

void PitchView::MarkerUp() {
    DragPoint = -1;
    // Clearing the held top lets the marker follow its value again.
    heldTop_.reset();
}

void PitchView::SelectAll() {
    SelFirst = 0;
    SelLast = List.LastElement();
}

QString PitchView::CopyText() const {
    qint32 first = 0;
    qint32 last = List.LastElement();
    // Without a selection every value is copied.
    if (SelFirst != -1) {
        first = std::max(0, std::min(SelFirst, SelLast));
        last = std::min(std::max(SelFirst, SelLast), List.LastElement());
    }
    QString text;
    for (qint32 i = first; i <= last; ++i)
        text += Conventions::Format(List.PitchPoints[i], QStringLiteral("0.00")) + QLatin1Char(' ');
    return text;
}

void PitchView::Paste(const QString& text) {
    QStringList items = text.split(QLatin1Char(' '));
    // This drops the empty item that a trailing space, as CopyText writes it, leaves.
    if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
    if (items.isEmpty()) return;
    // With no selection the range is empty and sits just before InsertPoint, so every item is
    // inserted.
    if (SelFirst == -1) {
        SelFirst = InsertPoint;
        SelLast = InsertPoint - 1;
    } else if (SelLast < SelFirst) {
        std::swap(SelFirst, SelLast);
    }
    QList<float>& p = List.PitchPoints;
    const qint32 last = List.LastElement();
    // d is the selection's length less the item count. The array never changes size: a longer
    // paste pushes the tail right and loses values off the end, while a shorter one pulls the tail
    // left. Example: selection 3..4 with three items gives d = -1, so the tail from 5 moves to 6
    // and the items fill 3..5.
    const qint32 d = (SelLast - SelFirst + 1) - qint32(items.size());
    if (d < 0) {
        for (qint32 i = last; i >= SelLast + 1; --i)
            if (i + d >= 0) p[i] = p[i + d];
    } else if (d > 0) {
        for (qint32 i = SelLast + 1; i <= last; ++i) p[i - d] = p[i];
    }
    SelLast = std::min(SelLast - d, last);
    for (qint32 i = SelFirst, k = 0; i <= SelLast && k < items.size(); ++i, ++k)
        p[i] = float(Conventions::Val(items[k]));
}

void PitchView::DeleteSelection() {
    if (SelFirst == -1) return;
    const qint32 first = std::max(0, std::min(SelFirst, SelLast));
    const qint32 last = std::min(std::max(SelFirst, SelLast), List.LastElement());
    const qint32 count = last - first + 1;
    QList<float>& p = List.PitchPoints;
    const qint32 end = List.LastElement();
    // The tail shifts left by count and the freed end is zeroed, so the size stays the same.
    // Example: end 9 and selection 2..3 move 4..9 to 2..7, and 8..9 become 0.
    for (qint32 i = first; i + count <= end; ++i) p[i] = p[i + count];
    // The max keeps the zeroing from reaching before first when the selection runs to the end.
    for (qint32 i = std::max(first, end - count + 1); i <= end; ++i) p[i] = 0;
    SelFirst = SelLast = -1;
}

void PitchView::Straight() {
    // SelFirst -1 means no selection; the tools take the ends in either order.
    if (SelFirst >= 0) PitchTools::ApplyStraight(List, SelFirst, SelLast);
}

void PitchView::Curve() {
    if (SelFirst >= 0) PitchTools::ApplySCurve(List, SelFirst, SelLast);
}

void PitchView::SetZero() {
    if (SelFirst >= 0) PitchTools::SetZero(List, SelFirst, SelLast);
}

void PitchView::Vibrato(int halfCycleStep) {
    // The step is applied before ApplyVibrato wraps the count into 0..length, so +1 and -1 cycle
    // through the half-cycle counts.
    VibratoHalfCycles = qint16(VibratoHalfCycles + halfCycleStep);
    PitchTools::ApplyVibrato(List, SelFirst, SelLast, VibratoHalfCycles, VibratoDepth);
}

QList<PitchTimeLabel> PitchView::TimeLabels() const {
    QList<PitchTimeLabel> labels;
    // Each label steps tenth twips along the time line from the place after offset, pre and stp,
    // and shows i / 10 as "0.0". Its left edge is 75 twips before that place. Example: 44100 Hz
    // gives about 5168 twips a label.
    const double tenth = List.SampleRate * 30.0 / 256.0;
    const qint32 count = CLng(HZoom * List.RequiredX / tenth);
    const double start = double(List.OffsetX) + List.PreX + List.StpX;
    for (qint32 i = 0; i <= count; ++i)
        labels.append({X(start + i * tenth) - 75, Conventions::Format(i / 10.0, QStringLiteral("0.0"))});
    return labels;
}

QList<QPointF> PitchView::WaveVertices(const QList<qint16>& samples, double originX) const {
    QList<QPointF> vertices{QPointF(0, ZeroY)};
    // Vertices step 4 samples per channel, or 4 when the channel count is below 1; y scales the
    // 16-bit range to the window height around the zero line.
    const qsizetype step = List.ChannelCount < 1 ? 4 : 4 * qsizetype(List.ChannelCount);
    qint64 cellX = 0;
    qint64 cellY = 0;
    for (qsizetype n = 0; n < samples.size(); n += step) {
        const double x = (n * 300.0 / 256.0 + originX) / HZoom - ScrollX;
        const double y = ZeroY - samples[n] * ScaleHeight / 65536.0;
        const qint64 cx = qint64(std::llround(x)) / 15;
        const qint64 cy = qint64(std::llround(y)) / 15;
        // A sample in the same 15-twip cell as the last kept one is skipped; a sample outside the
        // window still moves the cell but is not added.
        if (cx == cellX && cy == cellY) continue;
        if (x > 0 && x < ScaleWidth) vertices.append(QPointF(x, y));
        cellX = cx;
        cellY = cy;
    }
    return vertices;
}
