#include "core/PngImage.h"

#include <png.h>

namespace modSearch {

QImage DecodePng(const QByteArray& png, int maxSide) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Frees what libpng holds on every way out; a second free after its own is harmless.
    struct Freed {
        png_image& image;
        ~Freed() { png_image_free(&image); }
    } freed{image};
    if (png.isEmpty() ||
        !png_image_begin_read_from_memory(&image, png.constData(), size_t(png.size())))
        return {};
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(maxSide) ||
        image.height > png_uint_32(maxSide))
        return {};
    // QImage's ARGB32 is one 32-bit word a pixel, 0xAARRGGBB: B, G, R, A in memory on a
    // little-endian machine.
    image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage picture(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (picture.isNull() ||
        !png_image_finish_read(&image, nullptr, picture.bits(), picture.bytesPerLine(), nullptr))
        return {};
    return picture;
}

} // namespace modSearch
