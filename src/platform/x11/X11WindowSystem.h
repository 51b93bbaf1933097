#pragma once

// The real window system on X11: Qt's primary screen, Qt's tray check, and the EWMH and
// startup-notification requests over xcb (on another Qt platform those requests are left
// out).

#include "platform/WindowSystem.h"

#include <QByteArray>

namespace platform {

class X11WindowSystem final : public WindowSystem {
  public:
    TwipsScale Twips() override;
    double ScreenWidthTwips() override;
    bool TrayAvailable() override;
    void PlaceTopmost(QWidget* window, bool topmost, const QRect& geometry) override;
    void MoveTo(QWidget* window, const QPoint& topLeft) override;
    QPoint PlaceOf(QWidget* window) override;
    void CentreOn(QWidget* window, const QRect& area) override;
    bool StartWindowManagerMove(QWidget* window, const QPoint& pressedAt,
                                std::function<void()> ended) override;
    void SetSkipTaskbar(QWidget* window, bool skip) override;
    void Flush() override;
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

} // namespace platform
