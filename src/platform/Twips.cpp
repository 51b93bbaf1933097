/*
 * Rounds twips to whole numbers, derives a screen's twips per pixel from its DPI and divides by
 * that to get pixels.
 */
#include "platform/Twips.h"

#include <cmath>
#include <limits>

namespace twips {

double RoundHalfEven(double value) {
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

qint32 RoundClamped(double value) {
    if (std::isnan(value))
        return 0;
    const double rounded = RoundHalfEven(value);
    // Clamped before the cast, since converting an out-of-range double to an integer is undefined.
    if (rounded <= std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    if (rounded >= std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(rounded);
}

int PerPixelForDpi(double dpi) {
    // Negated so that NaN takes the default too.
    if (!(dpi > 0))
        return PerPixelAt96Dpi;
    const auto rounded = static_cast<int>(RoundHalfEven(PerInch / dpi));
    return rounded > 0 ? rounded : 1;
}

int ToPixels(double value, int perPixel) {
    return static_cast<int>(value / (perPixel > 0 ? perPixel : 1));
}

QRect PixelRect(qint32 left, qint32 top, double width, double height, int perPixelX,
                int perPixelY) {
    // A width of 149.6 at 15 twips per pixel rounds to 150, giving 10 pixels; divided unrounded it
    // would give 9.
    return QRect(ToPixels(left, perPixelX), ToPixels(top, perPixelY),
                 ToPixels(RoundHalfEven(width), perPixelX),
                 ToPixels(RoundHalfEven(height), perPixelY));
}

} // namespace twips
