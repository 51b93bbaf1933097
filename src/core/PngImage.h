#pragma once

// PNG files in the icons folder. The program writes them in one form (8 bits a sample,
// RGB or RGBA), read here with zlib alone; Qt's image reader would first look through
// every image-format plugin and page in libpng, which would cost a start that shows an
// icon more than the icon itself. A file in any other form (edited by hand) goes to Qt's
// reader.

#include <QByteArray>
#include <QImage>

namespace modSearch {

// The picture in `png`; null when the bytes are no complete PNG, or when it is
// wider or higher than `maxSide` pixels (checked before any pixel is decoded).
QImage DecodePng(const QByteArray& png, int maxSide);

} // namespace modSearch
