#pragma once

// What the strip needs from the window system beyond plain widgets: the screen's units,
// whether a notification area exists, and the few window-manager requests that Qt's
// widgets do not make by themselves (topmost without re-creating the window, staying out
// of the task bar). A test replaces the whole face with a fake.

#include "platform/TwipsScale.h"

#include <QRect>
#include <functional>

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
    // Hands a drag of the top-level `window`, the left button down, to the window manager, as
    // a drag of a title bar (EWMH _NET_WM_MOVERESIZE): it then moves the window with the
    // pointer, its own snapping and screen edges included, keeping the point pressed at
    // `pressedAt` (pixels, screen coordinates; the window is still where it was then) under
    // the pointer. It holds the pointer meanwhile, so that the program gets no mouse events,
    // not even the release; `ended` is called once the button is up. False where the window
    // manager makes no such move: none offered, or a Wayland compositor through XWayland,
    // which makes it from its own input and never tells the X server of the release. The
    // caller moves the window itself then.
    virtual bool StartWindowManagerMove(QWidget* window, const QPoint& pressedAt,
                                        std::function<void()> ended) = 0;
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
