// Colours as the old toolkit numbers them: red + 256 * green + 65536 * blue.
#pragma once

#include <QColor>

namespace VbColor {

QColor ToQColor(qint32 color);
qint32 FromQColor(const QColor& color);
constexpr qint32 Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

}  // namespace VbColor
