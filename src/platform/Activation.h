#pragma once

#include <QByteArray>

namespace platform {

// What a launcher hands the program it starts for activating its window: the freedesktop
// startup-notification id (DESKTOP_STARTUP_ID) and the xdg-activation token
// (XDG_ACTIVATION_TOKEN). Each is empty when unset, or when it holds anything but
// printable ASCII without spaces or is longer than kMaxLength.
struct Activation {
    static constexpr int kMaxLength = 512;
    QByteArray startupId;
    QByteArray activationToken;

    static Activation FromEnvironment();
    // The id to give an X11 window manager: the startup id, or else the token (on a
    // Wayland session the program runs through XWayland, whose window manager knows the
    // token as a startup id).
    QByteArray X11StartupId() const;
    bool operator==(const Activation&) const = default;
};

} // namespace platform
