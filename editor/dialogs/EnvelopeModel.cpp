// The envelope editor's rules without its window: the twelve values, the graph's layout, the handle
// drags, the buttons and the text built on OK.
#include "EnvelopeModel.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"
#include "EnvelopeText.h"

namespace {

using Conventions::Val;

// round(x) of the drags: halves up.
double RoundUp(double x) { return std::floor(x + 0.5); }

// The text of a value through Conventions::DoubleText, the form every box and the built envelope
// use.
QString Number(double v) { return Conventions::DoubleText(v); }

// Rounds half to even, then clamps to the qint32 range so the cast cannot overflow: 2.5 gives 2
// and 3.5 gives 4.
qint32 Whole(double v) { return qint32(std::clamp(Conventions::RoundHalfEven(v), -2147483648.0, 2147483647.0)); }

}  // namespace

EnvelopeModel::EnvelopeModel(float Tempo, qint32 Length, const QString& env, const QString& pre, const QString& ovl,
                             float pre0, float ovl0, float pre1, float ovl1) {
    // For example, Length 480 at Tempo 125 gives 480 × 31.25 / 125 = 120 ms.
    NoteMs = float(double(Length) * 31.25 / Tempo);
    OtoPre = Whole(pre0);
    OtoOvl = Whole(ovl0);
    NextPre = Whole(pre1);
    NextOvl = Whole(ovl1);
    QString text = env;
    // Commas become spaces so that Items splits a comma list and a space list alike.
    text.replace(u',', u' ');
    const QStringList items = EnvelopeText::Items(text);
    // Copies the items in order; the Pre, Ovl and tail boxes filled here are overwritten just
    // below.
    for (int i = 0; i < BoxCount && i < items.size(); ++i) Params[i] = items[i];
    // The tail moves one place on, past pre and ovl; the "%" marker goes.
    Params[V5] = items.value(10);
    Params[P5] = items.value(9);
    Params[P4] = items.value(8);
    // Pre and Ovl come from their own arguments, not from env.
    Params[Pre] = pre;
    Params[Ovl] = ovl;
}

double EnvelopeModel::Value(int box) const { return Val(Params[box]); }

double EnvelopeModel::Span() const {
    // A typed pre is rounded half to even, otherwise the bank's OtoPre is used; e.g. NoteMs 120,
    // pre 50, NextPre 30 and NextOvl 10 give a span of 150.
    const double pre = Params[Pre].isEmpty() ? OtoPre : Conventions::RoundHalfEven(Value(Pre));
    return NoteMs + pre - NextPre + NextOvl;
}

std::optional<EnvelopeModel::Layout> EnvelopeModel::Place(double scaleWidth, double scaleHeight) const {
    Layout l;
    l.GraphBottom = scaleHeight - 420;
    l.GraphRight = scaleWidth - 120;
    // The graph's top is at 360 twips; a bottom at or above it leaves no room for the graph.
    if (l.GraphBottom - 360 <= 0) return std::nullopt;
    // A span of no time would put every point at infinity: it counts as one millisecond.
    l.MsScale = (l.GraphRight - 60) / std::max(Span(), 1.0);
    // The graph's height holds 200 percent, so a value of 100 sits halfway up.
    l.PercentScale = (l.GraphBottom - 360) / 200;
    const double pre = Params[Pre].isEmpty() ? OtoPre : Conventions::RoundHalfEven(Value(Pre));
    const double ovl = Params[Ovl].isEmpty() ? OtoOvl : Conventions::RoundHalfEven(Value(Ovl));
    // The pre and overlap lines start from 90 twips, the points from 60.
    l.PreX = 90 + pre * l.MsScale;
    l.OvlX = 90 + ovl * l.MsScale;
    // Without a level of its own, point 5 is drawn at point 2's level.
    const double level5 = Params[V5].isEmpty() ? Value(V2) : Value(V5);
    // Points 1, 2 and 5 are chained from the left edge, points 4 and 3 from the right; e.g.
    // MsScale 10, P1 0 and P2 5 put point 1 at 60 and point 2 at 110.
    l.Left[0] = 60 + Value(P1) * l.MsScale;
    l.Left[1] = l.Left[0] + Value(P2) * l.MsScale;
    l.Left[4] = l.Left[1] + Value(P5) * l.MsScale;
    l.Left[3] = l.GraphRight - Value(P4) * l.MsScale;
    l.Left[2] = l.Left[3] - Value(P3) * l.MsScale;
    l.Top[0] = l.GraphBottom - Value(V1) * l.PercentScale;
    l.Top[1] = l.GraphBottom - Value(V2) * l.PercentScale;
    l.Top[4] = l.GraphBottom - level5 * l.PercentScale;
    l.Top[3] = l.GraphBottom - Value(V4) * l.PercentScale;
    l.Top[2] = l.GraphBottom - Value(V3) * l.PercentScale;
    return l;
}

EnvelopeModel::DragResult EnvelopeModel::Drag(int handle, double left, double top, const Layout& lay) {
    const auto& h = lay.Left;
    const double ms = lay.MsScale;
    const double p2 = Value(P2), p3 = Value(P3), p5 = Value(P5);
    double L = left;
    // The height is held between the graph's top (360) and its bottom.
    const double T = std::clamp(top, 360.0, lay.GraphBottom);
    switch (handle) {
        case 0:
            L = std::max(L, 60.0);
            // When Related, the following points move with it, so point 1 may go only as far as
            // keeps point 5 before point 3; otherwise it stops at point 2.
            if (Related) {
                if (L + (p2 + p5) * ms > h[2]) L = h[2] - (p2 + p5) * ms;
            } else {
                L = std::min(L, h[1]);
            }
            break;
        case 1:
            L = std::max(L, h[0]);
            // Likewise, point 2 carries point 5 along when Related, and otherwise stops at point
            // 5.
            if (Related) {
                if (L + p5 * ms > h[2]) L = h[2] - p5 * ms;
            } else {
                L = std::min(L, h[4]);
            }
            break;
        case 4:
            // Point 5 stays between points 2 and 3, and point 3 between points 5 and 4.
            L = std::min(std::max(L, h[1]), h[2]);
            break;
        case 2:
            L = std::min(std::max(L, h[4]), h[3]);
            break;
        case 3:
            // When Related, point 4 carries point 3 along and stops where point 3 would cross
            // point 5; otherwise it stops at point 3. It never passes the graph's right edge.
            if (Related) {
                if (L - p3 * ms < h[4]) L = h[4] + p3 * ms;
            } else {
                L = std::max(L, h[2]);
            }
            L = std::min(L, lay.GraphRight);
            break;
    }
    // The percent above the bottom, halves rounded up: GraphBottom 2000, PercentScale 8 and top
    // 1200 give 100.
    const QString level = Number(RoundUp((lay.GraphBottom - T) / lay.PercentScale));
    auto time = [ms](double x) { return Number(RoundUp(x / ms)); };
    std::vector<BoxText> boxes;
    switch (handle) {
        case 0:
            boxes.push_back({P1, time(L - 60)});
            // Without Related the neighbour stays put, so the gap to it is rewritten as well.
            if (!Related) boxes.push_back({P2, time(h[1] - L)});
            boxes.push_back({V1, level});
            break;
        case 1:
            boxes.push_back({P2, time(L - h[0])});
            if (!Related) boxes.push_back({P5, time(h[4] - L)});
            boxes.push_back({V2, level});
            break;
        case 4:
            boxes = {{P5, time(L - h[1])}, {V5, level}};
            break;
        case 2:
            boxes = {{P3, time(h[3] - L)}, {V3, level}};
            break;
        case 3:
            boxes.push_back({V4, level});
            if (!Related) boxes.push_back({P3, time(L - h[2])});
            boxes.push_back({P4, time(lay.GraphRight - L)});
            break;
    }
    // The new texts are written into Params, so the next Place draws the handle where it was left.
    for (const BoxText& b : boxes) Params[b.Box] = b.Text;
    return {L, T, boxes};
}

std::vector<EnvelopeModel::BoxText> EnvelopeModel::Gen() const {
    return {{Pre, QString::number(OtoPre)}, {Ovl, QString::number(OtoOvl)}};
}

std::vector<EnvelopeModel::BoxText> EnvelopeModel::Normalize() const {
    // A negative span counts as zero.
    const double m = std::max(Span(), 0.0);
    const int times[] = {P1, P2, P5, P3, P4};
    double s = 0;
    for (int b : times) s += Value(b);
    // Times that already fit within the span are left as they are.
    if (s <= m) return {};
    std::vector<BoxText> boxes;
    // Each time is scaled by span/sum and floored: times 0, 5, 10, 35 and 10 (sum 60) in a span of
    // 30 become 0, 2, 5, 17 and 5.
    for (int b : times) boxes.push_back({b, Number(std::floor(Value(b) * m / s))});
    return boxes;
}

std::vector<EnvelopeModel::BoxText> EnvelopeModel::Reset() {
    // Clears pre, overlap, P4 and the optional fifth point along with setting the defaults.
    return {{P1, "0"}, {P2, "5"}, {P3, "35"}, {V1, "0"}, {V2, "100"}, {V3, "100"}, {V4, "0"},
            {Pre, ""}, {Ovl, ""}, {P4, ""},  {P5, ""},  {V5, ""}};
}

std::vector<EnvelopeModel::BoxText> EnvelopeModel::AddPoint5() { return {{P5, "10"}, {V5, "100"}}; }

QString EnvelopeModel::CleanText(const QString& text) {
    if (text.isEmpty()) return text;
    // Val takes the leading number; the clamp keeps it within 16 bits.
    return Number(std::clamp(Val(text), -32768.0, 32767.0));
}

void EnvelopeModel::Build(QString& env, QString& pre, QString& ovl) const {
    QStringList items;
    // The seven values P1 to V4, in enum order, as numbers.
    for (int b = P1; b <= V4; ++b) items << Number(Value(b));
    pre = Params[Pre];
    ovl = Params[Ovl];
    // The tail follows only when any of its boxes is set: P4 as a number, P5 and V5 as typed.
    if (!Params[P4].isEmpty() || !Params[P5].isEmpty() || !Params[V5].isEmpty()) {
        items << QStringLiteral("%") << Number(Value(P4)) << Params[P5] << Params[V5];
    }
    const QString result = Conventions::Trim(items.join(u' '));
    // The default envelope comes back as an empty text.
    env = result == EnvelopeText::kDefault ? QString() : result;
}
