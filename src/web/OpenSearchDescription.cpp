#include "web/OpenSearchDescription.h"

#include "core/WebText.h"
#include "web/DescriptionLink.h"

#include <QXmlStreamReader>

namespace web {

using modSearch::QueryCharset;

namespace {

constexpr QStringView Namespace11 = u"http://a9.com/-/spec/opensearch/1.1/";
// OpenSearch 1.0 named its description's namespace twice: the description's own, and the
// one of its RSS results that sites often put on the description as well.
constexpr QStringView Namespace10 = u"http://a9.com/-/spec/opensearchdescription/1.0/";
constexpr QStringView Namespace10Rss = u"http://a9.com/-/spec/opensearchrss/1.0/";
constexpr QStringView HtmlType = u"text/html";
constexpr QStringView SuggestionsType = u"application/x-suggestions+json";
constexpr QStringView SearchTerms = u"searchTerms";
// Results a page asks for when the template wants a number ({count}): what the large
// engines show on a page.
constexpr QStringView DefaultCount = u"20";
// A description lists a few images; more than this are not looked at.
constexpr qsizetype MaxImages = 32;
// The longest template parameter read as one, its braces and '?' included; a longer
// "{...}" is text of the address.
constexpr qsizetype MaxParameterLength = 64;
// A value shown in a message is cut here: it comes from the site.
constexpr qsizetype MaxShownLength = 40;

QString Refusal(const char* sentence) {
    return QString::fromUtf8(sentence);
}

DescriptionResult Refuse(const QString& sentence) {
    return {std::nullopt, sentence};
}

QString Shown(QString value) {
    value = value.simplified();
    if (value.size() > MaxShownLength)
        value = value.left(MaxShownLength) + QStringLiteral("...");
    return value;
}

// A server may send blank lines before the XML declaration, which XML does not allow.
QByteArrayView WithoutLeadingBlanks(QByteArrayView xml) {
    qsizetype at = 0;
    while (at < xml.size() &&
           (xml[at] == ' ' || xml[at] == '\t' || xml[at] == '\r' || xml[at] == '\n'))
        ++at;
    return xml.sliced(at);
}

bool IsOpenSearchNamespace(QStringView uri) {
    return uri == Namespace11 || uri == Namespace10 || uri == Namespace10Rss;
}

// The media type without its parameters ("text/html; charset=UTF-8").
bool IsType(QStringView type, QStringView wanted) {
    const qsizetype semicolon = type.indexOf(QLatin1Char(';'));
    return (semicolon < 0 ? type : type.left(semicolon))
               .trimmed()
               .compare(wanted, Qt::CaseInsensitive) == 0;
}

struct UrlElement {
    QString type;
    QString method; // empty: GET
    QString templateText;
    int indexOffset = 1;
    int pageOffset = 1;

    bool IsGet() const {
        return method.isEmpty() || method.compare(u"get", Qt::CaseInsensitive) == 0;
    }
};

int OffsetAttribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    bool ok = false;
    const int value = attributes.value(name).trimmed().toInt(&ok);
    return ok ? value : 1;
}

// The values of the template's parameters other than {searchTerms}.
struct ParameterValues {
    QString inputEncoding;
    QString outputEncoding;
};

// A template with every parameter but {searchTerms} filled: the text before the first
// {searchTerms} and after it, how often it came, and the first required parameter this
// program cannot fill.
struct FilledTemplate {
    QString prefix;
    QString suffix;
    int terms = 0;
    QString unknown;
};

bool IsParameterName(QStringView name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_' && c != u'-' && c != u'.' &&
            c != u'~' && c != u':')
            return false;
    }
    return true;
}

FilledTemplate Fill(QStringView text, const UrlElement& url, const ParameterValues& values) {
    FilledTemplate filled;
    QString* out = &filled.prefix;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'{', at);
        if (open < 0) {
            out->append(text.sliced(at));
            break;
        }
        out->append(text.sliced(at, open - at));
        // A parameter's name is short: its '}' is looked for nearby, never across the
        // whole template.
        const QStringView after = text.sliced(open + 1);
        const qsizetype length =
            after.first(std::min(after.size(), MaxParameterLength)).indexOf(u'}');
        const qsizetype close = length < 0 ? -1 : open + 1 + length;
        QStringView inside = close < 0 ? QStringView() : text.sliced(open + 1, close - open - 1);
        const bool optional = inside.endsWith(u'?');
        if (optional)
            inside.chop(1);
        if (!IsParameterName(inside)) {
            // Not a parameter: a brace of the address itself.
            out->append(u'{');
            at = open + 1;
            continue;
        }
        at = close + 1;
        if (inside == SearchTerms) {
            ++filled.terms;
            out = &filled.suffix;
        } else if (optional) {
            // An optional parameter the program does not fill is left out, known or not.
        } else if (inside == u"count") {
            out->append(DefaultCount);
        } else if (inside == u"startIndex") {
            out->append(QString::number(url.indexOffset));
        } else if (inside == u"startPage") {
            out->append(QString::number(url.pageOffset));
        } else if (inside == u"language") {
            out->append(u'*');
        } else if (inside == u"inputEncoding") {
            out->append(values.inputEncoding);
        } else if (inside == u"outputEncoding") {
            out->append(values.outputEncoding);
        } else if (filled.unknown.isEmpty()) {
            filled.unknown = inside.toString();
        }
    }
    return filled;
}

// A relative template read against the description's own address; the prefix holds the
// scheme and host, so a template and its resolved form differ only there.
QString AbsolutePrefix(const QString& prefix, const QUrl& descriptionUrl) {
    const QUrl url(prefix, QUrl::TolerantMode);
    if (!url.isRelative())
        return prefix;
    return descriptionUrl.resolved(url).toString(QUrl::FullyEncoded);
}

// The search words go after the host: in the path, the query or the fragment.
bool IsSearchAddress(const QString& prefix, const QString& suffix) {
    const QUrl sample(prefix + QStringLiteral("Seekstrip") + suffix, QUrl::StrictMode);
    if (!sample.isValid() || (sample.scheme() != u"http" && sample.scheme() != u"https") ||
        sample.host().isEmpty())
        return false;
    const qsizetype authority = prefix.indexOf(QStringLiteral("://"));
    if (authority < 0)
        return false;
    for (qsizetype i = authority + 3; i < prefix.size(); ++i) {
        if (prefix[i] == u'/' || prefix[i] == u'?' || prefix[i] == u'#')
            return true;
    }
    return false;
}

std::optional<QueryCharset> CharsetNamed(QStringView name) {
    if (name.compare(u"UTF-8", Qt::CaseInsensitive) == 0)
        return QueryCharset::Utf8;
    if (name.compare(u"windows-1252", Qt::CaseInsensitive) == 0 ||
        name.compare(u"ISO-8859-1", Qt::CaseInsensitive) == 0)
        return QueryCharset::Windows1252;
    return std::nullopt;
}

// What the reader keeps of the root's children.
struct Elements {
    QString shortName;
    QList<UrlElement> urls;
    QStringList inputEncodings;
    QString outputEncoding;
    QList<DescriptionImage> images;
};

DescriptionImage ReadImage(QXmlStreamReader& xml, const QUrl& descriptionUrl) {
    const QXmlStreamAttributes attributes = xml.attributes();
    DescriptionImage image;
    image.width = std::max(0, attributes.value(QLatin1String("width")).trimmed().toInt());
    image.height = std::max(0, attributes.value(QLatin1String("height")).trimmed().toInt());
    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    image.url = descriptionUrl.resolved(QUrl(text, QUrl::TolerantMode));
    return image;
}

// The root's children in the root's namespace; the others and everything below them are
// skipped.
void ReadElements(QXmlStreamReader& xml, const QUrl& descriptionUrl, Elements& found) {
    const QString ns = xml.namespaceUri().toString();
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() != ns) {
            xml.skipCurrentElement();
            continue;
        }
        const QStringView name = xml.name();
        if (name == u"ShortName" && found.shortName.isEmpty()) {
            found.shortName = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == u"InputEncoding") {
            found.inputEncodings.append(
                xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed());
        } else if (name == u"OutputEncoding" && found.outputEncoding.isEmpty()) {
            found.outputEncoding =
                xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == u"Image" && found.images.size() < MaxImages) {
            found.images.append(ReadImage(xml, descriptionUrl));
        } else if (name == u"Url") {
            const QXmlStreamAttributes attributes = xml.attributes();
            found.urls.append(
                UrlElement{attributes.value(QLatin1String("type")).toString(),
                           attributes.value(QLatin1String("method")).trimmed().toString(),
                           attributes.value(QLatin1String("template")).trimmed().toString(),
                           OffsetAttribute(attributes, QLatin1String("indexOffset")),
                           OffsetAttribute(attributes, QLatin1String("pageOffset"))});
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
}

const UrlElement* FirstGet(const QList<UrlElement>& urls, QStringView type) {
    for (const UrlElement& url : urls) {
        if (IsType(url.type, type) && url.IsGet())
            return &url;
    }
    return nullptr;
}

// The suggestion address with {searchTerms} kept; empty when the description has none
// this program can use (a suggestion address is an extra: the engine is taken without).
QString SuggestionAddress(const Elements& found, const ParameterValues& values,
                          const QUrl& descriptionUrl) {
    const UrlElement* url = FirstGet(found.urls, SuggestionsType);
    if (!url)
        return {};
    const FilledTemplate filled = Fill(url->templateText, *url, values);
    const QString prefix = AbsolutePrefix(filled.prefix, descriptionUrl);
    if (filled.terms != 1 || !filled.unknown.isEmpty() || !IsSearchAddress(prefix, filled.suffix))
        return {};
    const QString address = prefix + QStringLiteral("{searchTerms}") + filled.suffix;
    return modSearch::IsEngineFieldText(address) ? address : QString();
}

DescriptionResult Engine(const Elements& found, const QUrl& descriptionUrl) {
    const UrlElement* html = FirstGet(found.urls, HtmlType);
    if (!html) {
        for (const UrlElement& url : found.urls) {
            if (IsType(url.type, HtmlType))
                return Refuse(
                    Refusal("The site's search form sends its searches by POST, which Seekstrip "
                            "cannot do: it opens a search as an address in the web browser."));
        }
        return Refuse(Refusal("The site's search description has no address for a page of "
                              "search results."));
    }

    QueryCharset charset = QueryCharset::Utf8;
    ParameterValues values{QStringLiteral("UTF-8"), found.outputEncoding.isEmpty()
                                                        ? QStringLiteral("UTF-8")
                                                        : found.outputEncoding};
    if (!found.inputEncodings.isEmpty()) {
        // The site reads any one of those it lists: UTF-8 when it is among them.
        std::optional<QueryCharset> chosen;
        for (const QString& name : found.inputEncodings) {
            const std::optional<QueryCharset> each = CharsetNamed(name);
            if (each && (!chosen || *each == QueryCharset::Utf8)) {
                chosen = each;
                values.inputEncoding = name;
            }
        }
        if (!chosen)
            return Refuse(Refusal("The site reads searches in the character set \"%1\", which "
                                  "Seekstrip cannot send: it sends searches in UTF-8 or "
                                  "Windows-1252.")
                              .arg(Shown(found.inputEncodings.first())));
        charset = *chosen;
    }

    const FilledTemplate filled = Fill(html->templateText, *html, values);
    if (filled.terms == 0)
        return Refuse(Refusal("The site's search address has no place for the search words "
                              "({searchTerms})."));
    if (filled.terms > 1)
        return Refuse(Refusal("The site's search address holds the search words "
                              "({searchTerms}) more than once."));
    if (!filled.unknown.isEmpty())
        return Refuse(Refusal("The site's search address needs a value Seekstrip does not "
                              "know: {%1}.")
                          .arg(Shown(filled.unknown)));
    if (!modSearch::IsEngineFieldText(filled.prefix + filled.suffix))
        return Refuse(Refusal("The site's search address holds a character an engine "
                              "cannot keep (| or a line break)."));
    const QString prefix = AbsolutePrefix(filled.prefix, descriptionUrl);
    if (!IsSearchAddress(prefix, filled.suffix))
        return Refuse(Refusal("The site's search address is not a web address (http or "
                              "https) with the search words after the site's name."));

    modSearch::SearchEngine engine;
    // The name goes into the engine list and its file: what a reader cannot see is left
    // out, and a name is not a page.
    const QString name = modSearch::VisibleWebText(found.shortName, modSearch::MaxWebNameLength);
    engine.Name = name.isEmpty() ? descriptionUrl.host() : name;
    if (engine.Name.isEmpty())
        engine.Name = QUrl(prefix).host();
    engine.UrlPrefix = prefix;
    engine.UrlSuffix = filled.suffix;
    engine.Charset = charset;
    if (!modSearch::IsEngineFieldText(engine.Name))
        return Refuse(Refusal("The site's name for its search holds a character an engine "
                              "cannot keep (| or a line break)."));
    // The description's own address joined a relative template.
    if (!modSearch::IsEngineFieldText(engine.UrlPrefix))
        return Refuse(Refusal("The site's search address holds a character an engine "
                              "cannot keep (| or a line break)."));
    engine.SuggestUrl = SuggestionAddress(found, values, descriptionUrl);
    return {Description{engine, found.images}, QString()};
}

// Reads up to the root element, which must be an OpenSearchDescription. A document type
// before it is noted: its declarations are read (Qt bounds what an entity may grow to),
// none of them is used.
bool StartsDescription(QXmlStreamReader& xml, bool& sawDocumentType) {
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            sawDocumentType = true;
        if (token == QXmlStreamReader::StartElement)
            return xml.name() == u"OpenSearchDescription" &&
                   IsOpenSearchNamespace(xml.namespaceUri());
    }
    return false;
}

} // namespace

bool IsDescription(QByteArrayView body) {
    QXmlStreamReader xml(
        WithoutLeadingBlanks(body.first(std::min(body.size(), MaxDescriptionBytes))).toByteArray());
    bool sawDocumentType = false;
    return StartsDescription(xml, sawDocumentType);
}

DescriptionResult ReadDescription(QByteArrayView bytes, const QUrl& descriptionUrl) {
    if (bytes.size() > MaxDescriptionBytes)
        return Refuse(Refusal("The site's search description is larger than 256 KB."));
    QXmlStreamReader xml(WithoutLeadingBlanks(bytes).toByteArray());
    bool sawDocumentType = false;
    if (!StartsDescription(xml, sawDocumentType))
        return Refuse(Refusal("The site did not give an OpenSearch search description."));
    // A document type may declare entities that grow without end or read other files: a
    // description needs none, so none is read.
    if (sawDocumentType)
        return Refuse(Refusal("The site's search description declares a document type (DTD), "
                              "which Seekstrip does not read."));
    Elements found;
    ReadElements(xml, descriptionUrl, found);
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        return Refuse(Refusal("The site's search description is not valid XML (line %1).")
                          .arg(xml.lineNumber()));
    return Engine(found, descriptionUrl);
}

std::optional<QUrl> ChooseImage(const QList<DescriptionImage>& images) {
    std::optional<QUrl> chosen;
    int chosenRank = -1;
    for (const DescriptionImage& image : images) {
        const QString scheme = image.url.scheme();
        if (!image.url.isValid() ||
            (scheme != u"http" && scheme != u"https" && scheme != u"data") ||
            (scheme != u"data" && image.url.host().isEmpty()))
            continue;
        // An image it says is larger than an icon may be would be refused when checked.
        if (image.width > MaxDescriptionImageSide || image.height > MaxDescriptionImageSide)
            continue;
        const bool square = image.width > 0 && image.width == image.height;
        const bool iconSized =
            image.width >= 16 && image.width <= 64 && image.height >= 16 && image.height <= 64;
        const int rank = (square ? 2 : 0) + (iconSized ? 1 : 0);
        if (rank > chosenRank) {
            chosen = image.url;
            chosenRank = rank;
        }
    }
    return chosen;
}

} // namespace web
