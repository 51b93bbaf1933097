#pragma once

// The dialogs are designed in twips (1/1440 inch). These turn design values into pixels of
// the primary screen, by whole-number division as the window system does, and back.

#include <QSize>

namespace dialogs {

int TwipsPerPixelX();
int TwipsPerPixelY();

// Design value in twips to pixels.
int PxX(int twips);
int PxY(int twips);
QSize PxSize(int widthTwips, int heightTwips);

// Pixels to twips.
int TwipsX(int pixels);
int TwipsY(int pixels);

} // namespace dialogs
