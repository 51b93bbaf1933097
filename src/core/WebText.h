#pragma once

// Text a site sends that the program shows and keeps: an engine's name from its
// description, the suggestions while typing. A site chooses every character of it.

#include <QString>
#include <QStringView>

namespace modSearch {

// The longest engine name taken from a site; a name is read in a list, not a page.
inline constexpr qsizetype MaxWebNameLength = 64;

// `text` as a reader sees it: white space of every kind (tabs, line breaks, line and
// paragraph separators) one blank, none at either end; control and format characters
// (zero-width characters, direction overrides and isolates, soft hyphens) dropped, as they
// hide or reorder what is shown. Cut to `maxLength` characters, never inside a character
// that takes two.
QString VisibleWebText(QStringView text, qsizetype maxLength);

} // namespace modSearch
