// A picture box drawn in twips with the old toolkit's model: lines, boxes, text at the current point.
#include "PictureBox.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "RuntimeError.h"
#include "Twips.h"
#include "VbColor.h"

namespace {

int Px(double twips) { return Twips::ToPixels(twips); }

// The picture never grows past this in either direction: a widget made larger than any screen (a
// stored or dragged window size of 20000 pixels) would otherwise ask for gigabytes on every resize
// and Cls. What lies beyond it cannot be on a screen and shows the back colour.
constexpr int kMaxSide = 8192;

QRect PixelRect(double x1, double y1, double x2, double y2) {
    return QRect(QPoint(Px(std::min(x1, x2)), Px(std::min(y1, y2))),
                 QPoint(Px(std::max(x1, x2)), Px(std::max(y1, y2))));
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), image_(1, 1, QImage::Format_RGB32) {
    image_.fill(VbColor::ToQColor(backColor_));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Text is drawn in exactly the fore colour, so what is drawn can be read back by colour.
    QFont f = font();
    f.setStyleStrategy(QFont::NoAntialias);
    setFont(f);
}

void PictureBox::SetBackColor(qint32 color) {
    backColor_ = color;
    Cls();
}

void PictureBox::SetDrawWidth(int pixels) {
    if (pixels < 1) throw RuntimeError(ErrInvalidProperty);
    drawWidth_ = pixels;
}

double PictureBox::FontSize() const { return font().pointSizeF(); }

void PictureBox::SetFontSize(double points) {
    if (points <= 0) throw RuntimeError(ErrInvalidProperty);
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

double PictureBox::ScaleWidth() const { return Twips::FromPixels(width()); }
double PictureBox::ScaleHeight() const { return Twips::FromPixels(height()); }

QColor PictureBox::ColorOr(std::optional<qint32> color) const {
    return VbColor::ToQColor(color.value_or(foreColor_));
}

void PictureBox::Changed() { update(); }

void PictureBox::Cls() {
    Surface().fill(VbColor::ToQColor(backColor_));
    CurrentX = 0;
    CurrentY = 0;
    Changed();
}

void PictureBox::Line(double x1, double y1, double x2, double y2, std::optional<qint32> color) {
    QPainter p(&Surface());
    p.setPen(QPen(ColorOr(color), drawWidth_));
    p.drawLine(Px(x1), Px(y1), Px(x2), Px(y2));
    CurrentX = x2;
    CurrentY = y2;
    Changed();
}

void PictureBox::Box(double x1, double y1, double x2, double y2, std::optional<qint32> color) {
    QPainter p(&Surface());
    p.setPen(QPen(ColorOr(color), drawWidth_));
    const QRect r = PixelRect(x1, y1, x2, y2);
    // drawRect covers one pixel more than the corners it is given.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    CurrentX = x2;
    CurrentY = y2;
    Changed();
}

void PictureBox::FilledBox(double x1, double y1, double x2, double y2, std::optional<qint32> color) {
    QPainter p(&Surface());
    p.fillRect(PixelRect(x1, y1, x2, y2), ColorOr(color));
    CurrentX = x2;
    CurrentY = y2;
    Changed();
}

void PictureBox::PSet(double x, double y, std::optional<qint32> color) {
    const QPoint at(Px(x), Px(y));
    if (Surface().rect().contains(at)) image_.setPixelColor(at, ColorOr(color));
    CurrentX = x;
    CurrentY = y;
    Changed();
}

void PictureBox::Print(const QString& text, bool newLine) {
    QPainter p(&Surface());
    p.setFont(font());
    p.setPen(VbColor::ToQColor(foreColor_));
    const QFontMetrics fm(font());
    p.drawText(Px(CurrentX), Px(CurrentY) + fm.ascent(), text);
    if (newLine) {
        CurrentX = 0;
        CurrentY += TextHeight(text);
    } else {
        CurrentX += TextWidth(text);
    }
    Changed();
}

double PictureBox::TextWidth(const QString& text) const {
    return Twips::FromPixels(QFontMetrics(font()).horizontalAdvance(text));
}

double PictureBox::TextHeight(const QString& text) const {
    return Twips::FromPixels(QFontMetrics(font()).height() * std::max<qsizetype>(1, text.count(u'\n') + 1));
}

qint32 PictureBox::Point(double x, double y) const {
    const QPoint at(Px(x), Px(y));
    if (!rect().contains(at) || !Surface().rect().contains(at)) return -1;
    return VbColor::FromQColor(image_.pixelColor(at));
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QImage& image = Surface();
    const QRect shown = event->rect() & image.rect();
    if (!shown.isEmpty()) p.drawImage(shown.topLeft(), image, shown);
    for (const QRect& r : QRegion(event->rect()) - image.rect()) p.fillRect(r, VbColor::ToQColor(backColor_));
}

void PictureBox::Lines(const QList<QLineF>& lines, std::optional<qint32> color) {
    if (lines.isEmpty()) return;
    QPainter p(&Surface());
    p.setPen(QPen(ColorOr(color), drawWidth_));
    QList<QLine> pixels;
    pixels.reserve(lines.size());
    for (const QLineF& l : lines) pixels.append(QLine(Px(l.x1()), Px(l.y1()), Px(l.x2()), Px(l.y2())));
    p.drawLines(pixels);
    CurrentX = lines.last().x2();
    CurrentY = lines.last().y2();
    Changed();
}

QImage& PictureBox::Surface() const {
    // The picture keeps what was drawn; new room shows the back colour.
    const QSize want(std::clamp(width(), image_.width(), kMaxSide),
                     std::clamp(height(), image_.height(), kMaxSide));
    if (want != image_.size()) {
        QImage grown(want, QImage::Format_RGB32);
        grown.fill(VbColor::ToQColor(backColor_));
        QPainter(&grown).drawImage(0, 0, image_);
        image_ = std::move(grown);
    }
    return image_;
}

const QImage& PictureBox::Image() const { return Surface(); }
