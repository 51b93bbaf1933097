#pragma once

// The window system's twips per pixel across and down, taken once and passed as one value:
// everything that turns a design value into pixels or a window's pixels back into twips
// goes through it, with the one rounding of Twips.h.

#include "platform/Twips.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform {

class TwipsScale {
  public:
    // A 96 DPI screen: 15 twips per pixel each way.
    constexpr TwipsScale() = default;
    constexpr TwipsScale(int perPixelX, int perPixelY)
        : perPixelX_(perPixelX), perPixelY_(perPixelY) {}
    // The scale of a screen of `dpiX` by `dpiY` dots per inch (twips::PerPixelForDpi).
    static TwipsScale ForDpi(double dpiX, double dpiY) {
        return {twips::PerPixelForDpi(dpiX), twips::PerPixelForDpi(dpiY)};
    }

    int PerPixelX() const { return perPixelX_; }
    int PerPixelY() const { return perPixelY_; }

    // Twips to pixels, dropping the remainder.
    int ToPixelsX(double twipsAcross) const { return twips::ToPixels(twipsAcross, perPixelX_); }
    int ToPixelsY(double twipsDown) const { return twips::ToPixels(twipsDown, perPixelY_); }
    QPoint ToPixels(qint32 left, qint32 top) const { return {ToPixelsX(left), ToPixelsY(top)}; }
    QSize ToPixels(QSize sizeTwips) const {
        return {ToPixelsX(sizeTwips.width()), ToPixelsY(sizeTwips.height())};
    }

    // Pixels to twips: whole pixels are whole twips, nothing to round.
    double ToTwipsX(int pixelsAcross) const { return double(pixelsAcross) * perPixelX_; }
    double ToTwipsY(int pixelsDown) const { return double(pixelsDown) * perPixelY_; }

    // A place (whole twips) and a size (rounded to whole twips first) in pixels.
    QRect Rect(qint32 left, qint32 top, double width, double height) const {
        return twips::PixelRect(left, top, width, height, perPixelX_, perPixelY_);
    }

    friend bool operator==(const TwipsScale&, const TwipsScale&) = default;

  private:
    int perPixelX_ = twips::PerPixelAt96Dpi;
    int perPixelY_ = twips::PerPixelAt96Dpi;
};

} // namespace platform
