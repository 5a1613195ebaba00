// The gothic font the windows are designed in, at a size in points.
#include "GothicFont.h"

#include <QStringList>

QFont GothicFont(double points) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans Mono CJK JP")});
    font.setPointSizeF(points);
    return font;
}
