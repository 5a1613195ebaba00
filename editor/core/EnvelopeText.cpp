// A note's volume envelope text ("env" option, DefaultEnv): its items and the polyline they describe.
#include "EnvelopeText.h"

#include "Conventions.h"

namespace EnvelopeText {

QString OrDefault(const QString& env) { return env.isEmpty() ? kDefault : env; }

// Splitting at single blanks turns a doubled blank into an empty item. The resize pads or cuts the
// list so that every Item index is valid; the seven-item default, for example, leaves Marker, P4,
// P5 and V5 empty.
QStringList Items(const QString& env) {
    QStringList items = OrDefault(env).split(u' ');
    items.resize(ItemCount);
    return items;
}

std::array<qint16, ItemCount> Values(const QString& env) {
    const QStringList items = Items(env);
    std::array<qint16, ItemCount> v{};
    for (int k = 0; k < ItemCount; ++k) v[size_t(k)] = Conventions::CInt(Conventions::Val(items[k]));
    if (items[V5].isEmpty()) v[V5] = v[V2];
    return v;
}

std::array<Point, 7> Polyline(const std::array<qint16, ItemCount>& v, double end) {
    // Point 2's time counts from point 1, point 5's from point 2, and points 3 and 4 back from the
    // end. The default with end 500 gives times 0, 0, 5, 5, 465, 500, 500.
    const double p2 = double(v[P1]) + v[P2];
    return {{{0, 0},
             {double(v[P1]), double(v[V1])},
             {p2, double(v[V2])},
             {p2 + v[P5], double(v[V5])},
             {end - v[P4] - v[P3], double(v[V3])},
             {end - v[P4], double(v[V4])},
             {end, 0}}};
}

}  // namespace EnvelopeText
