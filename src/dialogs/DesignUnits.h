#pragma once

// The dialogs are designed in twips (1/1440 inch). These turn design values into pixels of
// the primary screen (the installed window system's twips per pixel), by whole-number
// division as the window system does.

#include <QSize>

namespace dialogs {

int TwipsPerPixelX();
int TwipsPerPixelY();

// Design value in twips to pixels.
int PxX(double twips);
int PxY(double twips);
QSize PxSize(int widthTwips, int heightTwips);

} // namespace dialogs
