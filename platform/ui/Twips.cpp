// Twips, the old toolkit's unit of length (15 per pixel), and widget places kept exactly in twips.
#include "Twips.h"

#include <QVariant>
#include <QWidget>
#include <cmath>

#include "RuntimeError.h"

namespace Twips {

namespace {

// The exact values live beside the widget as dynamic properties.
constexpr const char* kLeft = "voko_twipsLeft";
constexpr const char* kTop = "voko_twipsTop";
constexpr const char* kWidth = "voko_twipsWidth";
constexpr const char* kHeight = "voko_twipsHeight";

// Returns the stored twips value only while it still rounds to the widget's current pixel;
// otherwise the widget was placed by other means and its pixels times 15 are used. For example,
// SetLeft(100) stores 100 and moves to pixel 7 (6.67 rounded), so Left reads 100; after a move to
// x 8 it reads 120.
double Read(const QWidget& widget, const char* name, int pixels) {
    const QVariant stored = widget.property(name);
    if (stored.isValid()) {
        const double v = stored.toDouble();
        if (ToPixels(v) == pixels) return v;
    }
    return FromPixels(pixels);
}

// A negative, infinite or NaN size throws before any property is written, so the widget keeps its
// old place.
void RequireSize(double v) {
    if (v < 0 || !std::isfinite(v)) throw RuntimeError(ErrInvalidProperty);
}

}  // namespace

// Halves round away from zero: 22.5 twips (1.5 pixels) gives 2, and -22.5 gives -2.
int ToPixels(double twips) { return int(std::lround(twips / PerPixel)); }

double FromPixels(int pixels) { return double(pixels) * PerPixel; }

double Left(const QWidget& widget) { return Read(widget, kLeft, widget.x()); }
double Top(const QWidget& widget) { return Read(widget, kTop, widget.y()); }
double Width(const QWidget& widget) { return Read(widget, kWidth, widget.width()); }
double Height(const QWidget& widget) { return Read(widget, kHeight, widget.height()); }

void SetLeft(QWidget& widget, double left) {
    widget.setProperty(kLeft, left);
    widget.move(ToPixels(left), widget.y());
}

void SetTop(QWidget& widget, double top) {
    widget.setProperty(kTop, top);
    widget.move(widget.x(), ToPixels(top));
}

void SetWidth(QWidget& widget, double width) {
    RequireSize(width);
    widget.setProperty(kWidth, width);
    widget.resize(ToPixels(width), widget.height());
}

void SetHeight(QWidget& widget, double height) {
    RequireSize(height);
    widget.setProperty(kHeight, height);
    widget.resize(widget.width(), ToPixels(height));
}

// Both sizes are checked before anything is set, so a bad height also leaves left and top
// unchanged.
void Move(QWidget& widget, double left, double top, double width, double height) {
    RequireSize(width);
    RequireSize(height);
    SetLeft(widget, left);
    SetTop(widget, top);
    SetWidth(widget, width);
    SetHeight(widget, height);
}

// No stored value applies here: contentsRect excludes the widget's margins, and the result is
// always a multiple of 15.
double ScaleWidth(const QWidget& widget) { return FromPixels(widget.contentsRect().width()); }
double ScaleHeight(const QWidget& widget) { return FromPixels(widget.contentsRect().height()); }

}  // namespace Twips
