// A note's volume envelope text ("env" option, DefaultEnv): its items and the polyline they describe.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace EnvelopeText {

// Times p1 p2 p3 in ms, levels v1..v4 in percent; a note with this envelope stores the empty text.
inline const QString kDefault = QStringLiteral("0 5 35 0 100 100 0");

// Item positions: p1 p2 p3 v1 v2 v3 v4, the "%" marker (the joining tool's overlap), p4 p5 v5.
enum Item { P1, P2, P3, V1, V2, V3, V4, Marker, P4, P5, V5, ItemCount };

// Every reader takes an empty envelope as the default.
QString OrDefault(const QString& env);

// Items 0 to 10 split at single blanks, missing ones empty, further ones dropped.
QStringList Items(const QString& env);

// The nearest whole number of each item's leading number ("%" and missing items give 0); v5 takes
// v2 when the text has no eleventh item. RuntimeError 6 for an item beyond the 16-bit range.
std::array<qint16, ItemCount> Values(const QString& env);

struct Point {
    double ms;     // from the start of the note's sound
    double level;  // percent
};

// Start, point 1, point 2, point 5, point 3, point 4 and the end, for a sound of end ms.
std::array<Point, 7> Polyline(const std::array<qint16, ItemCount>& v, double end);

}  // namespace EnvelopeText
