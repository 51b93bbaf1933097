#pragma once

// What a start of the program settles before it loads the GUI or reads a file: its
// standard descriptors, the window system it runs on, and whether it is the one copy for
// its folder or hands over to the copy that runs.

#include <QString>
#include <optional>

namespace platform {

class SingleInstance;

// Standard input, output and error on /dev/null when the program was started with them
// closed: otherwise the next files opened take their numbers (the lock, the X server's
// connection), and a message written to standard error lands in the middle of them.
void OpenStandardDescriptors();

// Placing the strip needs X11; on a Wayland session the program runs through XWayland.
void PreferX11();

// Two copies on the same files would overwrite each other's history, so a start for a
// folder that a copy already runs for brings that copy forward and ends. Nothing when
// this start is to go on as the one copy (also when no lock could be taken: said on
// standard error by the lock itself); otherwise the status the program ends with now.
std::optional<int> ClaimOrHandOver(SingleInstance& single, const QString& folder);

} // namespace platform
