#include "dialogs/NoSeparatorValidator.h"

#include <algorithm>

namespace dialogs {

namespace {

bool SplitsALine(QChar c) {
    return c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

QValidator::State NoSeparatorValidator::validate(QString& input, int& pos) const {
    // The cursor keeps its place in the remaining text.
    pos -= static_cast<int>(std::count_if(input.cbegin(), input.cbegin() + pos, SplitsALine));
    input.removeIf(SplitsALine);
    return Acceptable;
}

} // namespace dialogs
