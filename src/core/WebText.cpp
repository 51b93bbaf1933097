/*
 * Cleans text in one pass over its code points, then collapses blanks and cuts to length, so
 * dropped characters never count towards the limit.
 */
#include "core/WebText.h"

namespace modSearch {

QString VisibleWebText(QStringView text, qsizetype maxLength) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const QChar::Category category = QChar::category(c);
        // Tested before the category: a tab is also a control character, and dropping it would
        // turn "a\tb" into "ab".
        if (QChar::isSpace(c))
            kept.append(QLatin1Char(' '));
        else if (category != QChar::Other_Control && category != QChar::Other_Format)
            kept.append(text.sliced(i, units));
        i += units - 1;
    }
    kept = kept.simplified();
    if (kept.size() > maxLength) {
        // With maxLength 64 and a pair at units 63 and 64, cut becomes 63.
        qsizetype cut = maxLength;
        if (cut > 0 && kept.at(cut - 1).isHighSurrogate())
            --cut;
        kept.truncate(cut);
        kept = kept.trimmed();
    }
    return kept;
}

} // namespace modSearch
