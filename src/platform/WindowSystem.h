#pragma once

// What the strip needs from the window system beyond plain widgets: the screen's units,
// whether a notification area exists, and the few window-manager requests that Qt's
// widgets do not make by themselves (topmost without re-creating the window, staying out
// of the task bar). A test replaces the whole face with a fake.

#include "platform/TwipsScale.h"

#include <QRect>

class QWidget;

namespace platform {

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // The primary screen's twips per pixel (twips::PerPixelForDpi of its logical DPI), read
    // anew on each call: a caller takes it once for all the values it converts.
    virtual TwipsScale Twips() = 0;
    // The primary screen's width in twips.
    virtual double ScreenWidthTwips() = 0;
    // True when a notification area is there to hold the strip's icon.
    virtual bool TrayAvailable() = 0;

    // Makes the top-level `window` topmost (EWMH _NET_WM_STATE_ABOVE) or not, and puts it
    // at `geometry` (pixels, outer frame) in the same step, without hiding, re-creating or
    // flashing it.
    virtual void PlaceTopmost(QWidget* window, bool topmost, const QRect& geometry) = 0;
    // Moves the top-level `window` so that its outer top-left corner is at `topLeft`.
    virtual void MoveTo(QWidget* window, const QPoint& topLeft) = 0;
    // Where the top-level `window`'s outer top-left corner is now, asked of the display
    // server: after a move Qt reports the place asked for until the window manager
    // answers, and some window managers (sway) never answer a move they refuse.
    virtual QPoint PlaceOf(QWidget* window) = 0;
    // Hands a drag of the top-level `window` to the window manager while the left button is
    // down and the pointer is at `pointer` (pixels, screen coordinates), as a drag of a
    // title bar (EWMH _NET_WM_MOVERESIZE): it then moves the window with the pointer, and
    // holds the pointer until the button is released. False when the window manager does
    // not offer it; the caller moves the window itself then.
    virtual bool StartWindowManagerMove(QWidget* window, const QPoint& pointer) = 0;
    // Where the pointer is (pixels, screen coordinates) and whether the left button is
    // down, asked of the display server: during a move the window manager makes, the
    // program gets no mouse events, not even the release.
    struct Pointer {
        QPoint position;
        bool leftButtonDown = false;
    };
    virtual Pointer PointerNow() = 0;
    // After StartWindowManagerMove: true when the window manager has not taken the pointer
    // for the move after all (it refused, or it is an XWayland compositor that never saw
    // the button go down); the pointer is then held for `window`, which gets its events
    // until ReleasePointer. False while the window manager holds it.
    virtual bool TakePointerIfFree(QWidget* window) = 0;
    virtual void ReleasePointer() = 0;
    // Places the top-level `window`, not yet shown and at its final size, so that its outer
    // frame (the window manager's title bar and borders included) is centred on `area`
    // (pixels, screen coordinates).
    virtual void CentreOn(QWidget* window, const QRect& area) = 0;
    // Keeps `window` out of the task bar and the pager, or lets it in (for a strip that is
    // minimised into the window list because there is no notification area).
    virtual void SetSkipTaskbar(QWidget* window, bool skip) = 0;
    // Sends what has been drawn and asked for so far to the display server now, rather
    // than when the event loop next waits (before long work that follows a frame).
    virtual void Flush() {}
};

} // namespace platform
