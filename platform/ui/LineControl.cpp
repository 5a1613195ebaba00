// A straight line drawn over its parent; its end points are twips that read back exactly.
#include "LineControl.h"

#include <QPainter>
#include <algorithm>

#include "Twips.h"
#include "VbColor.h"

LineControl::LineControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    Place();
}

void LineControl::SetX1(double v) { SetPoints(v, y1_, x2_, y2_); }
void LineControl::SetY1(double v) { SetPoints(x1_, v, x2_, y2_); }
void LineControl::SetX2(double v) { SetPoints(x1_, y1_, v, y2_); }
void LineControl::SetY2(double v) { SetPoints(x1_, y1_, x2_, v); }

void LineControl::SetPoints(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    Place();
}

void LineControl::SetBorderColor(qint32 color) {
    borderColor_ = color;
    update();
}

// The widget covers the line's bounding box, one pixel more each way so a straight line shows.
void LineControl::Place() {
    const int left = Twips::ToPixels(std::min(x1_, x2_));
    const int top = Twips::ToPixels(std::min(y1_, y2_));
    const int right = Twips::ToPixels(std::max(x1_, x2_));
    const int bottom = Twips::ToPixels(std::max(y1_, y2_));
    setGeometry(left, top, right - left + 1, bottom - top + 1);
    update();
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(VbColor::ToQColor(borderColor_));
    const QPoint origin = pos();
    p.drawLine(QPoint(Twips::ToPixels(x1_), Twips::ToPixels(y1_)) - origin,
               QPoint(Twips::ToPixels(x2_), Twips::ToPixels(y2_)) - origin);
}
