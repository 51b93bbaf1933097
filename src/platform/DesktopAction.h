#pragma once

// A private window from a browser's desktop entry: which of its actions opens one, and the
// argument list of that action's Exec line for an address. No GIO here (only GLib's shell
// splitting), so the rules can be tried on their own; SystemShell finds the entry and starts
// the program.

#include <QString>
#include <QStringList>

namespace platform {

// An action whose id or name says "private" or "incognito", in any case: Firefox's
// "new-private-window", Chromium's "New Incognito Window", Edge's "New InPrivate Window".
bool IsPrivateWindowAction(const QString& id, const QString& name);

// The argument list of an Exec line, given as the desktop entry holds it (not yet split into
// words), with the address in it. As GIO starts an entry, the field codes are expanded in the
// line first, the address quoted for a shell, and the line is split after, at blanks, with
// quotes and backslashes as a shell reads them: an address holding "&", ";" or "$(...)" stays
// one argument. A code inside a quoted part of the line (sh -c "exec b --private %u") gives
// that part the address still quoted for the shell that reads it, and a quote in the address
// cannot end the line's quotes. %u, %U, %f and %F place the address, once; with none of them
// it is appended. The other codes are dropped (a word that was nothing but one is gone), and
// "%%" is a "%". Empty when the line cannot be split (an unclosed quote).
QStringList ExpandExecForAddress(const QString& exec, const QString& address);

} // namespace platform
