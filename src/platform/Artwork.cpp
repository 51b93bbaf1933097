#include "platform/Artwork.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace platform {

QIcon ProgramIcon() {
    QIcon icon;
    for (int i = 0; i < ProgramIconImagesCount; ++i) {
        const EmbeddedImage& image = ProgramIconImages[i];
        // The pixels stay where they are compiled in: the pixmap makes its own copy.
        icon.addPixmap(QPixmap::fromImage(
            QImage(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                   image.width * int(sizeof(quint32)), QImage::Format_ARGB32_Premultiplied)));
    }
    return icon;
}

} // namespace platform
