#include "dialogs/EngineByExample.h"

#include "core/modSearch.h"

namespace dialogs {

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

std::optional<UrlCut> CutAroundWords(const QString& address, const QString& encodedWords) {
    if (encodedWords.isEmpty())
        return std::nullopt;
    const qsizetype at = address.indexOf(encodedWords, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    return UrlCut{address.left(at), address.mid(at + encodedWords.size())};
}

QString TestAddress(const modSearch::SearchEngine& engine) {
    return modSearch::SearchAddress(engine, TestWords);
}

namespace {

// True when the UTF-8 form of the words stands in the address around the Windows-1252 form
// found at `at`: "%B0C" (°C) is the tail of "%C2%B0C". The address then holds UTF-8, and
// cutting at the Windows-1252 form would leave "%C2" at the end of the prefix.
bool InsideUtf8Form(const QString& address, qsizetype at, const QString& classic,
                    const QString& utf8) {
    for (qsizetype start = at + classic.size() - utf8.size(); start <= at; ++start) {
        if (start >= 0 && QStringView(address).sliced(start).startsWith(utf8, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

namespace {

// The words in one blank form: their Windows-1252 form, then their UTF-8 form.
std::optional<WordsInAddress> FindCharsetForm(const QString& address, const QString& words,
                                              modSearch::BlankForm blank) {
    using modSearch::QueryCharset;
    const QString classic = modSearch::EncodeQuery(words, QueryCharset::Windows1252, blank);
    const QString utf8 = modSearch::EncodeQuery(words, QueryCharset::Utf8, blank);
    const bool telling = classic != utf8;
    if (const std::optional<UrlCut> cut = CutAroundWords(address, classic);
        cut && !(telling && InsideUtf8Form(address, cut->Prefix.size(), classic, utf8)))
        return WordsInAddress{*cut, classic,
                              telling ? std::optional(QueryCharset::Windows1252) : std::nullopt,
                              std::nullopt};
    if (telling) {
        if (const std::optional<UrlCut> cut = CutAroundWords(address, utf8))
            return WordsInAddress{*cut, utf8, QueryCharset::Utf8, std::nullopt};
    }
    return std::nullopt;
}

} // namespace

std::optional<WordsInAddress> FindWordsInAddress(const QString& address, const QString& words) {
    using modSearch::BlankForm;
    const bool blanks = words.contains(QLatin1Char(' '));
    std::optional<WordsInAddress> found = FindCharsetForm(address, words, BlankForm::Plus);
    if (found) {
        if (blanks)
            found->ProvenBlank = BlankForm::Plus;
    } else if (blanks) {
        found = FindCharsetForm(address, words, BlankForm::Percent20);
        if (found)
            found->ProvenBlank = BlankForm::Percent20;
    }
    // Words in the address's path, before its query: a server reads "+" there as itself,
    // so later blanks go as "%20", unless the sample wrote its own blanks as "+".
    if (found && !blanks && !found->Parts.Prefix.contains(QLatin1Char('?')))
        found->ProvenBlank = BlankForm::Percent20;
    return found;
}

AdvancedResult ReadAdvancedAnswer(const QString& answer) {
    if (modSearch::IsBlank(answer))
        return {AdvancedVerdict::Blank, {}};
    const QChar separator = QLatin1Char('|');
    if (answer.count(separator) != 1)
        return {AdvancedVerdict::Malformed, {}};
    const qsizetype at = answer.indexOf(separator);
    return {AdvancedVerdict::Cut, {answer.left(at), answer.mid(at + 1)}};
}

QString InstructionText(const QString& helpAddress) {
    return QStringLiteral("How to add a new search engine:") + CrLf + CrLf +
           QStringLiteral("1. Type the name of the search engine below.") + CrLf +
           QStringLiteral("2. Perform a normal search with the engine you want to add.  Be sure "
                          "to remember the results or keep the window open.") +
           CrLf +
           QStringLiteral("3. Copy the EXACT terms you searched for into the search terms box "
                          "below.  Include all quotes and any other characters.") +
           CrLf +
           QStringLiteral("4. Copy the URL from the Location box on your browser into the Search "
                          "URL box.") +
           CrLf +
           QStringLiteral("5. Click the test button and a search will be performed.  Compare "
                          "these results to the results from the earlier search.") +
           CrLf + CrLf +
           QStringLiteral("If the results aren't the same, visit the Help page of the website "
                          "at ") +
           helpAddress +
           // sic: "try the click the" is the program's own text, kept as it stands.
           QStringLiteral(" or try the click the Advanced button to try the advanced technique.");
}

QString AdvancedPrompt() {
    // sic: "tecnique", "Perfrom", "Using ... work" and "you a receive" are the program's own
    // text, kept as it stands.
    return QStringLiteral("Please enter the formatted URL that you received.") + CrLf + CrLf +
           QStringLiteral("OR") + CrLf + CrLf +
           QStringLiteral("Try the advanced Add tecnique below if the search results don't "
                          "match.  This may ") +
           QStringLiteral("require knowledge of how certain text characters are encoded for "
                          "browsers.") +
           CrLf + CrLf +
           QStringLiteral("1. Perfrom a search with the search engine you want to add.  Using "
                          "simple words like \"yeah\" ") +
           QStringLiteral("or \"hello\" work best for this method.") + CrLf +
           QStringLiteral("2. Copy the URL that appears in the Address box of your browser to the "
                          "text box below.") +
           CrLf +
           QStringLiteral("3. Replace the phrase you search for with a \"|\" character and click "
                          "OK.") +
           CrLf +
           QStringLiteral("4. If you a receive a message saying \"The URL was not formatted "
                          "correctly.\", visit ") +
           QStringLiteral("the Help page of the website.") + CrLf;
}

} // namespace dialogs
