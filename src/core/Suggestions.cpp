#include "core/Suggestions.h"

#include "core/WebText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

namespace modSearch {

namespace {

// "https://x", or one of the schemes written without "//" ("mailto:x"). Any word before a
// colon is not enough: "std::vector" and "c++: lambdas" are searches.
bool StartsWithScheme(const QString& text) {
    static const QRegularExpression scheme(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://"
                       "|(mailto|file|about|data|javascript|tel|magnet|news):\\S)"),
        QRegularExpression::CaseInsensitiveOption);
    return scheme.match(text).hasMatch();
}

bool LooksLikePath(const QString& text) {
    const bool drive = text.size() >= 3 && text.at(0).isLetter() && text.at(0).unicode() < 128 &&
                       text.at(1) == QLatin1Char(':') &&
                       (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
    return drive || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("~/")) ||
           text.startsWith(QLatin1String("./")) || text.startsWith(QLatin1String("../")) ||
           text.startsWith(QLatin1String("\\\\"));
}

// One word naming a host: "www." in front, a port or a path after a name, or a dotted name
// that ends in a top-level domain of letters.
bool LooksLikeHost(const QString& text) {
    if (text.contains(QLatin1Char(' ')))
        return false;
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return true;
    static const QRegularExpression host(QStringLiteral(
        "^(localhost|[\\w-]+(\\.[\\w-]+)*\\.[A-Za-z]{2,63})(:\\d{1,5})?([/?#].*)?$"));
    static const QRegularExpression withPort(QStringLiteral("^[\\w.-]+:\\d{1,5}([/?#].*)?$"));
    return host.match(text).hasMatch() || withPort.match(text).hasMatch();
}

} // namespace

bool LooksLikeAddressOrPath(const QString& text) {
    const QString word = text.trimmed();
    if (word.isEmpty())
        return false;
    if (LooksLikePath(word))
        return true;
    // Every address form below has a colon or a dot: most searches are settled here, on
    // every key, without a pattern being run.
    const bool colon = word.contains(QLatin1Char(':'));
    if (!colon && !word.contains(QLatin1Char('.')))
        return false;
    return (colon && StartsWithScheme(word)) || LooksLikeHost(word);
}

std::optional<QStringList> ParseSuggestions(QByteArrayView answer, const QString& sent) {
    if (answer.size() > MaxSuggestionAnswerBytes)
        return std::nullopt;
    // JSON is UTF-8; an answer that is not (a server sending its own code page) would show
    // replacement characters and is dropped whole.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    static_cast<void>(utf8.decode(answer));
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray parts = document.array();
    if (parts.size() < 2 || !parts.at(0).isString() || !parts.at(1).isArray())
        return std::nullopt;
    // An answer to another text (an earlier request, a server that rewrote the text) would
    // offer searches for something the user did not type.
    if (parts.at(0).toString() != sent)
        return std::nullopt;
    QStringList kept;
    for (const QJsonValue entry : parts.at(1).toArray()) {
        if (kept.size() == MaxSuggestions)
            break;
        if (!entry.isString())
            continue;
        // What a reader cannot see stays out of the list and out of the search it makes.
        const QString given = entry.toString();
        if (given.size() > MaxSuggestionLength)
            continue;
        const QString suggestion = VisibleWebText(given, MaxSuggestionLength);
        if (suggestion.isEmpty() || kept.contains(suggestion))
            continue;
        kept.append(suggestion);
    }
    return kept;
}

} // namespace modSearch
