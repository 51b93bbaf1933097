#pragma once

// A private window from a browser's desktop entry: which of its actions opens one, and the
// argument list of that action's Exec line for an address. No GIO here, so the rules can be
// tried on their own; SystemShell finds the entry and starts the program.

#include <QString>
#include <QStringList>

namespace platform {

// An action whose id or name says "private" or "incognito", in any case: Firefox's
// "new-private-window", Chromium's "New Incognito Window", Edge's "New InPrivate Window".
bool IsPrivateWindowAction(const QString& id, const QString& name);

// The argument list of an Exec line already split into words, with the address in it:
// a word %u, %U, %f or %F (or one holding it) gets the address, as one argument, in its
// place; with no such code the address is appended. The other field codes are dropped (a
// word that was nothing but one is dropped whole), and "%%" is a "%".
QStringList ExpandExecForAddress(const QStringList& words, const QString& address);

} // namespace platform
