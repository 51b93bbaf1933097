#include "dialogs/NoSeparatorValidator.h"

#include "core/modSearch.h"

#include <algorithm>

namespace dialogs {

QValidator::State NoSeparatorValidator::validate(QString& input, int& pos) const {
    // The cursor keeps its place in the remaining text.
    pos -= static_cast<int>(
        std::count_if(input.cbegin(), input.cbegin() + pos, modSearch::SplitsEngineLine));
    input.removeIf(modSearch::SplitsEngineLine);
    return Acceptable;
}

} // namespace dialogs
