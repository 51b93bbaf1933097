/*
 * Converts design lengths by asking the window system for its ratio on every call, with no value
 * cached here.
 */
#include "dialogs/DesignUnits.h"

#include "modSearch.h"
#include "platform/Twips.h"
#include "platform/WindowSystem.h"

namespace dialogs {

int TwipsPerPixelX() {
    return modSearch::Windows().TwipsPerPixelX();
}

int TwipsPerPixelY() {
    return modSearch::Windows().TwipsPerPixelY();
}

int PxX(double twips) {
    return twips::ToPixels(twips, TwipsPerPixelX());
}

int PxY(double twips) {
    return twips::ToPixels(twips, TwipsPerPixelY());
}

// Width and height scale by separate ratios; at 15 twips per pixel, 300 gives 20.
QSize PxSize(int widthTwips, int heightTwips) {
    return {PxX(widthTwips), PxY(heightTwips)};
}

} // namespace dialogs
