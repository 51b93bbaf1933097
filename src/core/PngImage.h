#pragma once

// PNG files the program wrote itself (the engines' icons), decoded with libpng directly:
// Qt's image reader looks through every image-format plugin first, which would cost a
// start that shows an icon more than the icon itself.

#include <QByteArray>
#include <QImage>

namespace modSearch {

// The picture in `png`, as ARGB32; null when the bytes are no complete PNG, or when it is
// wider or higher than `maxSide` pixels (checked before any pixel is decoded).
QImage DecodePng(const QByteArray& png, int maxSide);

} // namespace modSearch
