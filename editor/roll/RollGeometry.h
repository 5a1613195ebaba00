// The piano roll's coordinate rules in twips: ticks, rows, ms and cents, scroll ranges, note boxes.
#pragma once

#include <QtGlobal>

#include "NoteRectRecord.h"

// The view values the rules read; the window fills it from its members and controls.
struct RollView {
    float Zoom = 2;  // ticks per twip
    qint16 RowHeight = 210;
    float RulerHeight = 375;
    int HScroll = 0;   // beats scrolled off the left
    int VScroll = 0;   // rows scrolled off the top
    double Width = 0;  // the picture's inner size
    double Height = 0;
};

namespace RollGeometry {

inline constexpr double kKeyboardWidth = 1560;
inline constexpr double kTicksPerBeat = 1920;
inline constexpr int kRows = 84;

// x of a tick counted from the song's start; a note's box starts 5 twips right of the beat line.
double TickX(const RollView& v, double tick);
double XTick(const RollView& v, double x);
// Top edge of the row of a NoteNumber, and the middle of that row.
double RowTop(const RollView& v, double noteNumber);
double RowCentre(const RollView& v, double noteNumber);
// The NoteNumber of the row under y, before the caller's rounding: 84 - y / R - VScroll.
double RowNoteNumber(const RollView& v, double y);

// Twips between beat lines, and the last beat line index drawn (lines 0 to that).
int BeatSpacing(float zoom);
int LastBeatLine(float zoom);
double FontSize(qint16 rowHeight);
float RulerHeightFor(qint16 rowHeight);

// Twips per ms at a tempo; seconds of a length.
double MsTwips(float tempo, float zoom);
double Seconds(qint32 ticks, float tempo);

// The scroll bars' Max: every row reachable, and 32 beats past the song's end.
int VScrollMax(qint16 rowHeight, double height);
int HScrollMax(qint32 totalTicks, double width, float zoom);

// Where note (length ticks, ticksBefore ticks after the song's start) falls, before snapping: its
// left x and width in whole twips, and whether it is laid out at all (on screen or up to 1920 twips
// past the right edge).
struct NoteSpan {
    qint32 x = 0;
    qint32 w = 0;
    bool laidOut = false;
};
NoteSpan LayoutNote(const RollView& v, qint64 ticksBefore, qint32 length);

// The record of a laid-out note: under the ruler only X changes (to -Width); otherwise the box snapped
// to 15 twips, at least 20 wide, one row plus 15 high.
void PlaceNote(NoteRectRecord& rect, const RollView& v, const NoteSpan& span, double y, float tempo);
// The record of a note not laid out.
void HideNote(NoteRectRecord& rect);

}  // namespace RollGeometry
