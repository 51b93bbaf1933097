#pragma once

// Ending a launcher's busy cursor from a start that shows no window: a second start whose
// running copy did not answer ends before the GUI is loaded, and no window of its own
// would ever complete the launch.

#include <QByteArray>

namespace platform {

// Sends the freedesktop startup-notification "remove" message for `startupId` to the X
// server named by $DISPLAY, over a connection of its own. Does nothing for an empty id or
// without an X server.
void EndLaunchFeedback(const QByteArray& startupId);

} // namespace platform
