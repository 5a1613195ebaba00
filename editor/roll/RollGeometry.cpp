// The piano roll's coordinate rules in twips: ticks, rows, ms and cents, scroll ranges, note boxes.
#include "RollGeometry.h"

#include <algorithm>
#include <cmath>

#include "Conventions.h"

namespace RollGeometry {

// 1565 is the 1560-twip keyboard plus the 5-twip inset. Example: zoom 2, HScroll 1 and tick 3840
// give (3840 - 1920) / 2 + 1565 = 2525.
double TickX(const RollView& v, double tick) { return (tick - v.HScroll * kTicksPerBeat) / v.Zoom + 1565; }

double XTick(const RollView& v, double x) { return (x - 1565) * v.Zoom + v.HScroll * kTicksPerBeat; }

// Rows count down from 84 at the top. Example: row height 210, VScroll 10 and note 60 give (84 -
// 60) × 210 - 2100 = 2940.
double RowTop(const RollView& v, double noteNumber) {
    return (kRows - noteNumber) * v.RowHeight - double(v.VScroll) * v.RowHeight;
}

double RowCentre(const RollView& v, double noteNumber) {
    return (kRows - noteNumber - v.VScroll + 0.5) * v.RowHeight;
}

double RowNoteNumber(const RollView& v, double y) { return kRows - y / v.RowHeight - v.VScroll; }

int BeatSpacing(float zoom) { return Conventions::CInt(kTicksPerBeat / zoom); }

int LastBeatLine(float zoom) { return Conventions::CInt(double(zoom) * 12); }

double FontSize(qint16 rowHeight) { return rowHeight / 30.0 + 2; }

float RulerHeightFor(qint16 rowHeight) { return float(rowHeight) * 2 - 45; }

// 1920 ticks per beat of 60000 / tempo ms makes 0.032 × tempo ticks per ms. At tempo 120 and zoom
// 2 that is 1.92 twips.
double MsTwips(float tempo, float zoom) { return tempo * 0.032 / zoom; }

// At the same rate, 1920 ticks at tempo 120 last 0.5 s.
double Seconds(qint32 ticks, float tempo) { return ticks / double(tempo) / 32; }

int VScrollMax(qint16 rowHeight, double height) {
    // Leaves 480 twips of slack below the last row; the clamp gives 0 when everything fits.
    return Conventions::CInt(std::max(0.0, (double(rowHeight) * kRows + 480 - height) / rowHeight));
}

int HScrollMax(qint32 totalTicks, double width, float zoom) {
    return Conventions::CInt(std::max(0.0, (totalTicks - (width + kKeyboardWidth) * zoom) / kTicksPerBeat)) +
           32;
}

NoteSpan LayoutNote(const RollView& v, qint64 ticksBefore, qint32 length) {
    NoteSpan s;
    s.w = Conventions::CLng(length / double(v.Zoom));
    s.x = Conventions::CLng(TickX(v, double(ticksBefore)));
    s.laidOut = double(s.x) + s.w >= 1 && s.x <= v.Width + 1920;
    return s;
}

void PlaceNote(NoteRectRecord& rect, const RollView& v, const NoteSpan& span, double y, float tempo) {
    if (v.RulerHeight > y) {
        // Under the ruler only X moves, to minus the old Width, so the box ends at 0 and its other
        // fields keep the last layout.
        rect.X = -rect.Width;
        return;
    }
    rect.Tempo = tempo;
    // The width rounds to a multiple of 15 and then adds one step, so 100 gives floor(8.17) × 15 =
    // 120. X rounds to the nearest 15.
    rect.Width = span.w > 20 ? float(std::floor(span.w / 15.0 + 1.5) * 15) : 20;
    rect.Height = float(v.RowHeight + 15);
    rect.X = float(std::floor(span.x / 15.0 + 0.5) * 15);
    rect.Y = float(y);
}

void HideNote(NoteRectRecord& rect) { rect.X = -rect.Width - 60; }

}  // namespace RollGeometry
