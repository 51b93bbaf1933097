#pragma once

// What the program asks of a text wherever it meets one.

#include <QString>

namespace modSearch {

// Blank: empty or made only of space characters. Blank history entries are neither shown
// nor saved, and the rest of the program asks the same of names, prefixes and searches.
inline bool IsBlank(QStringView text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace modSearch
