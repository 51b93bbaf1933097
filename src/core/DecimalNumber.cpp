/*
 * Turns decimal text into a sign, a digit string and a power of ten, and rounds that form to a
 * 32-bit integer without any floating point. Parse moves one index through the text and rejects
 * whatever is left over; RoundToInt32 takes its result, cuts the digit string at the decimal point
 * and rounds on the fraction's digits. Both report failure as nullopt.
 */
#include "core/DecimalNumber.h"

#include <limits>

namespace modSearch::decimal {

namespace {

bool IsBlankChar(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Far beyond any digit count that can occur, small enough never to overflow.
constexpr qint64 ExponentCap = 1'000'000'000;

} // namespace

// "-12.50e1" gives the mantissa "1250" with two fraction digits and exponent 1, so the result is
// negative, 1250 * 10^-1, that is -125.
std::optional<Number> Parse(const QString& text) {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && IsBlankChar(text.at(i)))
        ++i;
    while (end > i && IsBlankChar(text.at(end - 1)))
        --end;

    Number number;
    if (i < end && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        number.negative = text.at(i) == QLatin1Char('-');
        ++i;
    }

    QString mantissa;
    qint64 fractionDigits = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    for (; i < end; ++i) {
        const QChar c = text.at(i);
        if (IsDigit(c)) {
            anyDigit = true;
            mantissa.append(c);
            if (seenPoint)
                ++fractionDigits;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // "5." and ".5" pass, while "." or a lone sign does not.
    if (!anyDigit)
        return std::nullopt;

    qint64 exponent = 0;
    if (i < end && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            negativeExponent = text.at(i) == QLatin1Char('-');
            ++i;
        }
        bool exponentDigit = false;
        for (; i < end && IsDigit(text.at(i)); ++i) {
            exponentDigit = true;
            // Past the cap further digits are read but not added, so the value stays below 10^10
            // however long the exponent is.
            if (exponent < ExponentCap)
                exponent = exponent * 10 + text.at(i).digitValue();
        }
        if (!exponentDigit)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != end)
        return std::nullopt;

    // Leading zeros carry no value, so the exponent is unaffected: "0.05" becomes "5" with -2. A
    // text of zeros leaves digits empty.
    qsizetype lead = 0;
    while (lead < mantissa.size() && mantissa.at(lead) == QLatin1Char('0'))
        ++lead;
    number.digits = mantissa.mid(lead);
    number.exponent = exponent - fractionDigits;
    return number;
}

std::optional<qint32> RoundToInt32(const Number& number) {
    const QString& d = number.digits;
    if (d.isEmpty())
        return 0;

    // Split into the whole part and the fraction's digits.
    QString whole;
    QString fraction;
    if (number.exponent >= 0) {
        // More than ten places exceeds any qint32; testing this first also keeps a huge exponent
        // from building a huge string of zeros.
        if (d.size() + number.exponent > 10)
            return std::nullopt;
        whole = d + QString(number.exponent, QLatin1Char('0'));
    } else {
        const qint64 shift = -number.exponent;
        if (shift > d.size()) {
            return 0; // below 0.1: nearer to zero than to one
        } else if (shift == d.size()) {
            // The point stands right before the first digit, as in 0.5, so whole stays empty and
            // the magnitude is 0.
            fraction = d;
        } else {
            // 12345 with exponent -2 splits into "123" and "45".
            whole = d.left(d.size() - shift);
            fraction = d.mid(d.size() - shift);
        }
    }
    if (whole.size() > 10)
        return std::nullopt;

    qint64 magnitude = 0;
    for (QChar c : whole)
        magnitude = magnitude * 10 + c.digitValue();

    if (!fraction.isEmpty()) {
        const int first = fraction.at(0).digitValue();
        bool restNonZero = false;
        for (qsizetype k = 1; k < fraction.size(); ++k) {
            if (fraction.at(k) != QLatin1Char('0')) {
                restNonZero = true;
                break;
            }
        }
        // 2.5 stays 2 and 3.5 becomes 4, but 2.51 becomes 3 because a digit after the 5 puts it
        // past the half.
        const bool up = first > 5 || (first == 5 && (restNonZero || magnitude % 2 == 1));
        if (up)
            ++magnitude;
    }

    // The range is tested after rounding: 2147483647.5 rounds up to 2147483648 and is refused,
    // while -2147483648.5 rounds to the even -2147483648 and fits.
    const qint64 value = number.negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

} // namespace modSearch::decimal
