/*
 * Converts a twips rectangle to whole pixels, each axis by its own scale.
 */
#include "search/TwipsPlacement.h"

#include <cmath>

qint64 RoundHalfEven(double value) {
    // Ties go to even only in the default rounding mode, which nearbyint follows: 2.5 gives 2.
    return static_cast<qint64>(std::nearbyint(value));
}

QRect PixelRectFromTwips(qint32 left, qint32 top, double width, double height, int twipsPerPixelX,
                         int twipsPerPixelY) {
    // A scale of zero or less counts as 1, so nothing divides by zero.
    const qint64 tx = twipsPerPixelX > 0 ? twipsPerPixelX : 1;
    const qint64 ty = twipsPerPixelY > 0 ? twipsPerPixelY : 1;
    // At 15, a width of 29.5 rounds to 30 and gives 2 pixels, not 1.
    return QRect(int(left / tx), int(top / ty), int(RoundHalfEven(width) / tx),
                 int(RoundHalfEven(height) / ty));
}
