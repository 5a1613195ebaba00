// Paints a drawing list on a picture box, runs of lines in one colour at once.
#pragma once

#include <QList>

#include "OtoView.h"

class PictureBox;

namespace DrawOpPainter {

void Paint(PictureBox& picture, const QList<DrawOp>& ops);

}  // namespace DrawOpPainter
