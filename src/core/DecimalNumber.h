#pragma once

// Signed decimal numbers as the settings file holds them, parsed and rounded exactly on
// their digits: a value such as "2147483647.5" or "0.50000000000000001" must round the
// way its text says, which a double cannot promise.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace modSearch::decimal {

// Blanks (spaces, tabs) around, an optional sign, digits with an optional decimal point
// (at least one digit), and an optional exponent ("e" or "E", optional sign, digits).
struct Number {
    bool negative = false;
    QString digits;    // significant digits, no leading zeros; empty for zero
    qint64 exponent{}; // value = digits * 10^exponent
};

std::optional<Number> Parse(const QString& text);

// Rounded to the nearest whole number, halves to even; nullopt outside qint32.
std::optional<qint32> RoundToInt32(const Number& number);

} // namespace modSearch::decimal
