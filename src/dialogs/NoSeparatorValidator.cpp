#include "dialogs/NoSeparatorValidator.h"

namespace dialogs {

QValidator::State NoSeparatorValidator::validate(QString& input, int& pos) const {
    const QChar separator = QLatin1Char('|');
    // The cursor keeps its place in the remaining text.
    pos -= static_cast<int>(input.left(pos).count(separator));
    input.remove(separator);
    return Acceptable;
}

} // namespace dialogs
