// Colours as the old toolkit numbers them: red + 256 * green + 65536 * blue.
#include "VbColor.h"

namespace VbColor {

QColor ToQColor(qint32 color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

qint32 FromQColor(const QColor& color) { return Rgb(color.red(), color.green(), color.blue()); }

}  // namespace VbColor
