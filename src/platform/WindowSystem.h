#pragma once

// What the strip needs from the window system beyond plain widgets: the screen's units,
// whether a notification area exists, and the few window-manager requests that Qt's
// widgets do not make by themselves (topmost without re-creating the window, staying out
// of the task bar). A test replaces the whole face with a fake.

#include <QByteArray>
#include <QRect>

class QWidget;

namespace platform {

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Twips per pixel of the primary screen (1440 / its logical DPI, rounded half to even).
    virtual int TwipsPerPixelX() = 0;
    virtual int TwipsPerPixelY() = 0;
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
    // Keeps `window` out of the task bar and the pager, or lets it in (for a strip that is
    // minimised into the window list because there is no notification area).
    virtual void SetSkipTaskbar(QWidget* window, bool skip) = 0;
    // Sends what has been drawn and asked for so far to the display server now, rather
    // than when the event loop next waits (before long work that follows a frame).
    virtual void Flush() {}
};

// A later start brought `window` forward with its launcher's startup id (freedesktop
// startup notification). Before the window is raised or shown: the id becomes the
// window's _NET_STARTUP_ID, from which a window manager with focus-stealing prevention
// takes the time of the launcher's event (for a window mapped already, too).
void BeginStartupActivation(QWidget* window, const QByteArray& startupId);
// After it: the window is activated with that time where the id carries one ("_TIME..."),
// and the launch is reported complete ("remove"), which ends the launcher's busy cursor.
// Both do nothing for an empty id or on a platform other than X11.
void EndStartupActivation(QWidget* window, const QByteArray& startupId);

// Rounds 1440 / dpi to a whole number, an exact half to the even neighbour.
int TwipsPerPixelForDpi(double dpi);

// The real window system: Qt's primary screen, Qt's tray check, and EWMH requests over
// xcb when the program runs on X11 (on another Qt platform those requests are left out).
class QtWindowSystem final : public WindowSystem {
  public:
    int TwipsPerPixelX() override;
    int TwipsPerPixelY() override;
    double ScreenWidthTwips() override;
    bool TrayAvailable() override;
    void PlaceTopmost(QWidget* window, bool topmost, const QRect& geometry) override;
    void MoveTo(QWidget* window, const QPoint& topLeft) override;
    void SetSkipTaskbar(QWidget* window, bool skip) override;
    void Flush() override;
};

} // namespace platform
