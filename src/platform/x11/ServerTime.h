#pragma once

// A time of the X server's own clock, taken now, for a start that its launcher gave no
// startup id: a window manager with focus-stealing prevention gives the focus only to a
// request whose time is newer than the user's last key or click, and the process the user
// has just started is newer than that.

#include <QByteArray>

namespace platform {

// The X server's time now (from a property change of a small unmapped window of this
// process, the one way X gives a client the server's clock). Needs no QGuiApplication:
// it opens and closes its own connection to $DISPLAY. 0 when no X server answers within
// a moment.
quint32 X11ServerTimeNow();

// A startup id ending in "_TIME<the server's time now>", as a launcher would have made
// it, for the window this start brings forward; empty when no X server answers.
QByteArray StartupIdNow();

} // namespace platform
