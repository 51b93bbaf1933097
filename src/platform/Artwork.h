#pragma once

// The program's icon, compiled into the program (assets/ holds the SVG sources and
// assets/render.sh renders the PNGs from them).

#include <QtGlobal>

class QIcon;

namespace platform {

// A picture compiled in as its decoded pixels: premultiplied ARGB, row by row.
struct EmbeddedImage {
    int width;
    int height;
    const quint32* pixels;
};

// The window and notification-area icon in each size it is drawn in (16, 32 and 48
// pixels), made from assets/seekstrip-*.png when the program is built: the icon is shown
// at every start, and decoding its PNGs would cost more than the rest of what follows the
// strip's first frame (docs/PERFORMANCE.md).
extern const EmbeddedImage ProgramIconImages[];
extern const int ProgramIconImagesCount;

// The program's icon in all its sizes.
QIcon ProgramIcon();

} // namespace platform
