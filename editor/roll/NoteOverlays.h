// What the curve view draws over a note, laid out in twips: envelope, pitch lists, Mode2 curve, vibrato.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "EnvelopeText.h"
#include "HandleBox.h"

namespace NoteOverlays {

// The parameter view's breathiness line, and the flags without their breathiness.
QString FormatBreFlag(const QString& flags);
QString StripBreFlag(const QString& flags);
// The three parameter lines under a sung note: its modulation ("-" when empty), breathiness, flags.
QStringList ParameterLines(const QString& modulation, const QString& flags);

// The envelope over a note whose sample starts at x0 (twips), sounding for span twips, on a row whose
// bottom is at bottom; levels scale by rowHeight x intensity factor k. The end sits one percent of the
// row above the bottom.
struct EnvelopeShape {
    std::array<QPointF, 7> points;  // start, point 1, 2, 5, 3, 4, end
    bool overlap = false;           // point 5 lies right of point 3: the parts overlap
};
EnvelopeShape LayoutEnvelope(const std::array<qint16, EnvelopeText::ItemCount>& env, double x0, double span,
                             double bottom, double rowHeight, double k, double kms);

// The note's own pitch list (field 3): one point every 20 ticks from x0, cents about the row's
// centre (y is the row's top), each value held within +-8192.
std::vector<QPointF> LayoutPitchList(const QString& pitchList, double x0, double y, double rowHeight,
                                     float zoom);

// One segment of a Mode2 curve and its shape ("" S curve, "s" straight, "r", "j").
struct CurveSegment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString shape;
};

// The previous note as the first point's height needs it; none for note 0.
struct PreviousNote {
    bool rest = false;
    qint32 noteNumber = 0;
};

// The Mode2 curve of a note (options PBS, PBW, PBY, PBM of data) at x (its start) on the row whose
// top is y; nothing without PBW.
struct Mode2Curve {
    QPointF first;
    std::vector<CurveSegment> segments;
};
std::optional<Mode2Curve> LayoutMode2Curve(const QString& data, const std::optional<PreviousNote>& previous,
                                           qint32 noteNumber, double x, double y, double rowHeight,
                                           double kms);
// The grab points of a curve: the first point, then the end of each segment (centres in Left, Top).
std::vector<HandleBox> CurvePoints(const Mode2Curve& curve);

// The polyline of one segment, stepping step twips across; a straight segment is its two ends, a
// shaped one of no width is nothing. Points wholly outside clipLeft..clipRight may be left out.
std::vector<QPointF> SegmentPolyline(const CurveSegment& segment, double step, double clipLeft,
                                     double clipRight);

// The vibrato of a note (VBR option text) whose box starts at x on the row whose top is y, lw twips
// long; nothing when it is 50 twips or less, has fewer than 5 items, a length outside 0..100 or no
// cycle. RuntimeError 13 when the depth item is no number.
struct Vibrato {
    double xs = 0, xe = 0;  // start and end
    double depth = 0;       // D, twips
    double cycle = 0;       // C, twips
    double fadeIn = 0, fadeOut = 0;
    double a = 0, b = 0;  // the bands' ends
    double phase = 0;     // radians
    double height = 0;    // h, fraction of the depth
    double shift = 0;     // Hs, twips
    double centre = 0;    // c, the handles' line one row down
    std::array<HandleBox, 8> handles;
};
std::optional<Vibrato> LayoutVibrato(const QString& vbr, double x, double y, double rowHeight, double kms,
                                     double lw);
// The wave around the row's centre (y is the row's top), stepping step twips (rounded) from xs to xe.
std::vector<QPointF> VibratoWave(const Vibrato& v, double y, double rowHeight, double step, double clipLeft,
                                 double clipRight);

}  // namespace NoteOverlays
