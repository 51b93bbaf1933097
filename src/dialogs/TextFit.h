#pragma once

// Room for texts: the dialogs keep their design sizes where this platform's fonts allow
// and grow where a text would otherwise be cut off.

#include <QSize>

class QLabel;

namespace dialogs {

// The size a word-wrapped label needs to show its text whole: at least `design`, wider
// when one word (an address) is longer than a line, taller when the text takes more lines.
QSize WrappedLabelSize(const QLabel* label, QSize design);

} // namespace dialogs
