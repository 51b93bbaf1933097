// Keywords: "w linux" in the search box searches "linux" at the engine whose keyword is
// "w". The strip reads the box with FindKeywordSearch; the engine editor checks a new
// keyword with CheckKeyword.

#include "core/modSearch.h"

namespace modSearch {

namespace {

const QChar Blank = QLatin1Char(' ');

// The faults a keyword has on its own, whatever the other engines hold.
KeywordFault FormFault(QStringView keyword) {
    for (const QChar c : keyword) {
        if (c.isSpace())
            return KeywordFault::Blank;
        if (c == QLatin1Char('|'))
            return KeywordFault::Bar;
    }
    // Counted in characters, so a keyword of accented letters or signs outside the first
    // plane gets the same room as one of plain letters.
    if (keyword.toUcs4().size() > MaxKeywordLength)
        return KeywordFault::TooLong;
    // "http: x" or "mailto: y" typed in the box must never turn into a search.
    if (keyword.endsWith(QLatin1Char(':')))
        return KeywordFault::EndsInColon;
    return KeywordFault::None;
}

bool SameKeyword(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype SkipBlanks(const QString& text, qsizetype from) {
    while (from < text.size() && text.at(from) == Blank)
        ++from;
    return from;
}

} // namespace

KeywordCheck CheckKeyword(const QString& keyword, qint16 ownIndex) {
    if (keyword.isEmpty())
        return {};
    if (const KeywordFault fault = FormFault(keyword); fault != KeywordFault::None)
        return {fault};
    for (qsizetype i = 0; i < Engines.size() && i < MaxListEntries; ++i) {
        if (i != ownIndex && !Engines.at(i).Keyword.isEmpty() &&
            SameKeyword(Engines.at(i).Keyword, keyword))
            return {KeywordFault::Taken, static_cast<qint16>(i)};
    }
    return {};
}

qint16 FindKeywordEngine(QStringView keyword) {
    if (keyword.isEmpty())
        return -1;
    for (qsizetype i = 0; i < Engines.size() && i < MaxListEntries; ++i) {
        const SearchEngine& engine = Engines.at(i);
        // A keyword written into the file by hand that the editor would refuse ("http:")
        // picks nothing; neither does an engine the strip does not list.
        if (!engine.Keyword.isEmpty() && SameKeyword(engine.Keyword, keyword) &&
            FormFault(engine.Keyword) == KeywordFault::None && IsUsableEngine(engine))
            return static_cast<qint16>(i);
    }
    return -1;
}

std::optional<KeywordSearch> FindKeywordSearch(const QString& typed) {
    const qsizetype start = SkipBlanks(typed, 0);
    const qsizetype end = typed.indexOf(Blank, start);
    if (end < 0)
        return std::nullopt; // a word alone is searched as it stands
    const qsizetype words = SkipBlanks(typed, end);
    if (words == typed.size())
        return std::nullopt;
    const qint16 engine = FindKeywordEngine(QStringView(typed).sliced(start, end - start));
    if (engine < 0)
        return std::nullopt;
    return KeywordSearch{engine, typed.sliced(words)};
}

} // namespace modSearch
