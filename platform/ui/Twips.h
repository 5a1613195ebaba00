// Twips, the old toolkit's unit of length (15 per pixel), and widget places kept exactly in twips.
#pragma once

class QWidget;

namespace Twips {

inline constexpr int PerPixel = 15;

// The nearest pixel, halves away from zero.
int ToPixels(double twips);
double FromPixels(int pixels);

// A widget's place in its parent, in twips. A value set here reads back exactly as set for as long
// as the widget still lies on the pixel it gave; a widget placed otherwise reads as its pixels.
double Left(const QWidget& widget);
double Top(const QWidget& widget);
double Width(const QWidget& widget);
double Height(const QWidget& widget);
void SetLeft(QWidget& widget, double left);
// A negative width or height is refused with RuntimeError 380 and changes nothing.
void SetTop(QWidget& widget, double top);
void SetWidth(QWidget& widget, double width);
void SetHeight(QWidget& widget, double height);
void Move(QWidget& widget, double left, double top, double width, double height);

// The inner size of a window or control in twips.
double ScaleWidth(const QWidget& widget);
double ScaleHeight(const QWidget& widget);

}  // namespace Twips
