#pragma once

// Twips (1/1440 inch), the unit every window of the program is designed, placed and saved
// in. One rounding for the whole program: to the nearest whole twip, an exact half to the
// even neighbour (the default floating-point rounding mode). From twips to pixels is a
// whole-number division that drops the remainder, toward zero (-100 twips is -6 pixels at
// 15 twips per pixel).

#include <QRect>
#include <QtGlobal>

namespace twips {

inline constexpr double PerInch = 1440.0;
// Twips per pixel of a 96 DPI screen, taken where the screen reports no DPI.
inline constexpr int PerPixelAt96Dpi = 15;

// The nearest whole number, an exact half to the even neighbour.
double RoundHalfEven(double value);
// RoundHalfEven clamped to the 32-bit range (a place saved from any window position fits
// its field); not a number gives 0.
qint32 RoundClamped(double value);

// Twips per pixel of a screen of `dpi` dots per inch: 1440 / dpi, rounded, at least 1.
int PerPixelForDpi(double dpi);

// Twips to pixels, dropping the remainder.
int ToPixels(double value, int perPixel);

// A place (whole twips) and a size (rounded to whole twips first) in pixels.
QRect PixelRect(qint32 left, qint32 top, double width, double height, int perPixelX, int perPixelY);

} // namespace twips
