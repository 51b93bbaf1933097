#include "dialogs/DesignUnits.h"

#include "platform/WindowSystem.h"

namespace dialogs {

int TwipsPerPixelX() {
    return platform::QtWindowSystem().TwipsPerPixelX();
}

int TwipsPerPixelY() {
    return platform::QtWindowSystem().TwipsPerPixelY();
}

int PxX(int twips) {
    return twips / TwipsPerPixelX();
}

int PxY(int twips) {
    return twips / TwipsPerPixelY();
}

QSize PxSize(int widthTwips, int heightTwips) {
    return {PxX(widthTwips), PxY(heightTwips)};
}

int TwipsX(int pixels) {
    return pixels * TwipsPerPixelX();
}

int TwipsY(int pixels) {
    return pixels * TwipsPerPixelY();
}

} // namespace dialogs
