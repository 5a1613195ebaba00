// The gothic font the windows are designed in, at a size in points.
#pragma once

#include <QFont>

// "ＭＳ ゴシック" where it is installed, else the Japanese gothic installed here: a font that does not
// exist would fall to a wider default font whose captions no longer fit the design's places.
QFont GothicFont(double points);
