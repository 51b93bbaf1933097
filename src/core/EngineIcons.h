#pragma once

// The engines' icons as the engine lists show them. Each icon file named in an engine's
// icon= pair is read and decoded once, on the first row that shows it, and kept as one
// small square picture that every engine naming the same file shares: a thousand engines
// of a hundred sites hold a hundred pictures.

#include <QIcon>
#include <QString>

class QFont;

namespace modSearch {

// The side, in device pixels, of every kept picture: a list shows its icons at about 16
// pixels on a 96 DPI screen and 32 on a 192 DPI one. A larger file is scaled down to it,
// a smaller one up, centred on a transparent square when it is not square itself.
inline constexpr int KeptIconSide = 32;

// The icon of the file `name` in IconsFolderPath(). BlankEngineIcon() for a name that
// platform::IsIconFileName refuses, a missing or unreadable file, and one that is no PNG
// of at most 256 x 256 pixels; such a file is not tried again until ForgetEngineIcon.
QIcon EngineIcon(const QString& name);
// A transparent icon of the same size: the rows of engines without an icon (and the
// Website item) keep their names in line with the others.
QIcon BlankEngineIcon();
// The side of the icons, in the list's own pixels, for a list in `font`: the height of a
// line of its text, so that an icon never makes a row or a box taller than its text.
int EngineIconSide(const QFont& font);

// The file was stored anew: the next row that shows it reads it again.
void ForgetEngineIcon(const QString& name);
// Every kept icon (modSearch::ResetState).
void ForgetEngineIcons();
// How many icon files have been read since the last ForgetEngineIcons: the start-up reads
// none before the strip's first frame (docs/PERFORMANCE.md).
int EngineIconFileReads();

} // namespace modSearch
