#include "web/DescriptionLink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace web {

namespace {

// A page's <link> may sit anywhere in its head or body; a page larger than this is cut
// there, as the fetcher never hands over more.
constexpr qsizetype MaxPageBytes = 1024 * 1024;
// Links kept until the page's <base> is known; the first that resolves to a web address
// is taken.
constexpr qsizetype MaxLinks = 16;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(QByteArrayView text, qsizetype at, QByteArrayView word) {
    if (text.size() - at < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i])
            return false;
    }
    return true;
}

// Where `word` (lower case) next starts in `text` from `from`, letter case ignored; the
// end of the text when it does not.
qsizetype FindNoCase(QByteArrayView text, qsizetype from, QByteArrayView word) {
    for (qsizetype at = from; at < text.size(); ++at) {
        if (StartsWithNoCase(text, at, word))
            return at;
    }
    return text.size();
}

// The named and numbered character references an attribute value of a real page holds;
// any other '&' stays as it is, as a browser keeps it.
QString DecodeReferences(QByteArrayView raw) {
    const QString text = QString::fromUtf8(raw);
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A reference is short: its ';' is looked for nearby, never across the whole value.
        const qsizetype near = text[i] == QLatin1Char('&')
                                   ? QStringView(text)
                                         .sliced(i)
                                         .first(std::min<qsizetype>(text.size() - i, 12))
                                         .indexOf(u';')
                                   : -1;
        const qsizetype semicolon = near < 0 ? -1 : i + near;
        if (semicolon < 0) {
            out.append(text[i]);
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, semicolon - i - 1);
        char32_t code = 0;
        if (name == u"amp")
            code = '&';
        else if (name == u"quot")
            code = '"';
        else if (name == u"apos")
            code = '\'';
        else if (name == u"lt")
            code = '<';
        else if (name == u"gt")
            code = '>';
        else if (name.startsWith(u"#x") || name.startsWith(u"#X"))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(u"#"))
            code = name.mid(1).toUInt(nullptr, 10);
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.append(text[i]);
            continue;
        }
        out.append(QString::fromUcs4(&code, 1));
        i = semicolon;
    }
    return out;
}

struct Tag {
    QByteArray name;                                  // lower case
    QList<std::pair<QByteArray, QString>> attributes; // names in lower case, values decoded
    qsizetype end = 0;                                // just after its '>'
    bool complete = false; // its '>' came: a tag cut off by the end of the page is not read

    QString Attribute(QByteArrayView wanted) const {
        for (const auto& [attributeName, value] : attributes) {
            if (attributeName == wanted)
                return value;
        }
        return {};
    }
};

// The start tag at `at` (just after its '<'), read the way browsers read one: a name, then
// attributes in any order, quoted with " or ' or not at all.
Tag ReadTag(QByteArrayView page, qsizetype at) {
    Tag tag;
    while (at < page.size() && !IsSpace(page[at]) && page[at] != '>' && page[at] != '/')
        tag.name.append(Lower(page[at++]));
    while (at < page.size() && page[at] != '>') {
        if (IsSpace(page[at]) || page[at] == '/') {
            ++at;
            continue;
        }
        QByteArray name;
        while (at < page.size() && !IsSpace(page[at]) && page[at] != '=' && page[at] != '>' &&
               page[at] != '/')
            name.append(Lower(page[at++]));
        if (name.isEmpty()) {
            ++at;
            continue;
        }
        while (at < page.size() && IsSpace(page[at]))
            ++at;
        QString value;
        if (at < page.size() && page[at] == '=') {
            ++at;
            while (at < page.size() && IsSpace(page[at]))
                ++at;
            qsizetype from = at;
            if (at < page.size() && (page[at] == '"' || page[at] == '\'')) {
                const char quote = page[at];
                from = ++at;
                while (at < page.size() && page[at] != quote)
                    ++at;
                value = DecodeReferences(page.sliced(from, at - from));
                if (at < page.size())
                    ++at;
            } else {
                while (at < page.size() && !IsSpace(page[at]) && page[at] != '>')
                    ++at;
                value = DecodeReferences(page.sliced(from, at - from));
            }
        }
        tag.attributes.append({name, value});
    }
    tag.complete = at < page.size();
    tag.end = tag.complete ? at + 1 : at;
    return tag;
}

bool HasToken(const QString& list, QStringView token) {
    const QStringList tokens = list.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& each : tokens) {
        if (each.compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsDescriptionType(const QString& type) {
    // A type with parameters ("...; charset=utf-8") names the same kind of document.
    const QStringView bare = QStringView(type).left(type.indexOf(QLatin1Char(';'))).trimmed();
    return bare.compare(u"application/opensearchdescription+xml", Qt::CaseInsensitive) == 0;
}

bool IsWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
           !url.host().isEmpty();
}

// Browsers cut blanks around an address in an attribute.
QUrl AddressIn(const QString& href) {
    return QUrl(href.trimmed(), QUrl::TolerantMode);
}

// Text where no tag starts: a comment, or the content of a script or style element.
qsizetype SkipRawText(QByteArrayView page, qsizetype at, const Tag& tag) {
    if (tag.name == "script" || tag.name == "style" || tag.name == "textarea" ||
        tag.name == "title") {
        QByteArray closing = "</" + tag.name;
        return FindNoCase(page, tag.end, closing);
    }
    return at;
}

} // namespace

std::optional<QUrl> FindDescriptionLink(QByteArrayView page, const QUrl& pageUrl) {
    page = page.first(std::min(page.size(), MaxPageBytes));
    std::optional<QUrl> base;
    QList<QString> links; // the matching hrefs, in the page's order
    qsizetype at = 0;
    while ((at = page.indexOf('<', at)) >= 0) {
        ++at;
        if (page.sliced(at).startsWith("!--")) {
            const qsizetype end = page.indexOf("-->", at + 3);
            if (end < 0)
                break;
            at = end + 3;
            continue;
        }
        if (at >= page.size() ||
            !((page[at] >= 'a' && page[at] <= 'z') || (page[at] >= 'A' && page[at] <= 'Z')))
            continue;
        const Tag tag = ReadTag(page, at);
        if (!tag.complete)
            break;
        at = SkipRawText(page, tag.end, tag);
        if (tag.name == "base" && !base) {
            // The first <base> with an href counts, wherever it stands.
            bool has = false;
            for (const auto& attribute : tag.attributes)
                has = has || attribute.first == "href";
            if (has) {
                const QUrl resolved = pageUrl.resolved(AddressIn(tag.Attribute("href")));
                base = IsWebAddress(resolved) ? resolved : pageUrl;
            }
        } else if (tag.name == "link" && HasToken(tag.Attribute("rel"), u"search") &&
                   IsDescriptionType(tag.Attribute("type")) &&
                   !tag.Attribute("href").trimmed().isEmpty()) {
            if (links.size() < MaxLinks)
                links.append(tag.Attribute("href"));
        }
    }
    for (const QString& href : links) {
        const QUrl found = base.value_or(pageUrl).resolved(AddressIn(href));
        if (IsWebAddress(found))
            return found;
    }
    return std::nullopt;
}

} // namespace web
