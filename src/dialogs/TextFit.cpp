/*
 * Measures a label's longest word and its wrapped height, and returns a size that cuts off
 * neither.
 */
#include "dialogs/TextFit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>

namespace dialogs {

QSize WrappedLabelSize(const QLabel* label, QSize design) {
    const QFontMetrics metrics(label->font());
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int longestWord = 0;
    for (const QString& word : label->text().split(blanks, Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    // Margin and frame count on both sides: with neither, a 100-pixel word asks for a width of
    // 102.
    const int frame = 2 * (label->margin() + label->frameWidth()) + 2;
    const int width = std::max(design.width(), longestWord + frame);
    const int height = std::max(design.height(), label->heightForWidth(width));
    return {width, height};
}

} // namespace dialogs
