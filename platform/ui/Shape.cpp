// A rectangle drawn over its parent, placed in twips that read back exactly (ghost boxes, handles).
#include "Shape.h"

#include <QPainter>

#include "RuntimeError.h"
#include "VbColor.h"

Shape::Shape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void Shape::SetBorderColor(qint32 color) {
    borderColor_ = color;
    update();
}

void Shape::SetBorderWidth(int pixels) {
    if (pixels < 1) throw RuntimeError(ErrInvalidProperty);
    borderWidth_ = pixels;
    update();
}

void Shape::SetFill(bool filled, qint32 color) {
    filled_ = filled;
    fillColor_ = color;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (filled_) p.fillRect(rect(), VbColor::ToQColor(fillColor_));
    // The border lies inside the shape's bounds, as the old toolkit draws it.
    const QColor c = VbColor::ToQColor(borderColor_);
    const int w = width(), h = height(), b = borderWidth_;
    p.fillRect(0, 0, w, b, c);
    p.fillRect(0, h - b, w, b, c);
    p.fillRect(0, 0, b, h, c);
    p.fillRect(w - b, 0, b, h, c);
}
