#pragma once

// The strip's place and size go from twips to pixels the way the program has always done
// it: sizes first rounded to whole twips (half to even), then every value divided by the
// twips per pixel, dropping the remainder (toward zero, so -100 twips is -6 pixels at 15).

#include <QRect>
#include <QtGlobal>

QRect PixelRectFromTwips(qint32 left, qint32 top, double width, double height, int twipsPerPixelX,
                         int twipsPerPixelY);

// Half to even, as every twips value of the program is rounded.
qint64 RoundHalfEven(double value);
