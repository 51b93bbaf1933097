// Any bytes as an OpenSearch description: ReadDescription must not crash and gives either
// an engine or one refusal sentence. An engine it gives has a name and an http(s) address
// with the search words after the host; none of its fields holds '|', CR or LF, so its
// line in the engine file stays one line of the same fields; {searchTerms} stood exactly
// once in the template, so neither the prefix nor the suffix still holds it, and a
// suggestion address holds it exactly once. ChooseImage picks one of the images, of an
// http, https or data: address.

#include "FuzzSupport.h"
#include "web/DescriptionLink.h"
#include "web/OpenSearchDescription.h"

#include <cstddef>
#include <cstdint>

namespace {

void CheckField(const QString& value, const char* field) {
    if (!modSearch::IsEngineFieldText(value))
        fuzz::Fail(QStringLiteral("the engine's %1 holds '|', CR or LF: %2")
                       .arg(QLatin1String(field), fuzz::Show(value)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QUrl address(QStringLiteral("https://example.com/os/description.xml"));

    const web::DescriptionResult result = web::ReadDescription(xml, address);
    if (result.description.has_value() == !result.refusal.isEmpty())
        fuzz::Fail(QStringLiteral("neither an engine nor a refusal, or both: ") +
                   fuzz::Show(result.refusal));
    if (!result.description) {
        if (!result.refusal.endsWith(QLatin1Char('.')))
            fuzz::Fail(QStringLiteral("a refusal that is no sentence: ") +
                       fuzz::Show(result.refusal));
        return 0;
    }
    if (!web::IsDescription(xml))
        fuzz::Fail(QStringLiteral("an engine read from bytes IsDescription calls none"));

    const modSearch::SearchEngine& engine = result.description->engine;
    CheckField(engine.Name, "name");
    CheckField(engine.UrlPrefix, "prefix");
    CheckField(engine.UrlSuffix, "suffix");
    CheckField(engine.SuggestUrl, "suggestion address");
    if (engine.Name.isEmpty())
        fuzz::Fail(QStringLiteral("an engine without a name"));
    const QString terms = QStringLiteral("{searchTerms}");
    if (engine.UrlPrefix.contains(terms) || engine.UrlSuffix.contains(terms))
        fuzz::Fail(QStringLiteral("{searchTerms} left in the address: ") +
                   fuzz::Show(engine.UrlPrefix + QLatin1Char('|') + engine.UrlSuffix));
    if (!engine.SuggestUrl.isEmpty() && engine.SuggestUrl.count(terms) != 1)
        fuzz::Fail(QStringLiteral("a suggestion address without exactly one {searchTerms}: ") +
                   fuzz::Show(engine.SuggestUrl));
    const QUrl sample(engine.UrlPrefix + QStringLiteral("words") + engine.UrlSuffix);
    if (!sample.isValid() || sample.host().isEmpty() ||
        (sample.scheme() != u"http" && sample.scheme() != u"https"))
        fuzz::Fail(QStringLiteral("the search address is no web address: ") +
                   fuzz::Show(sample.toString()));
    if (!engine.Keyword.isEmpty() || !engine.IconFile.isEmpty() || !engine.UnknownFields.isEmpty())
        fuzz::Fail(QStringLiteral("fields a description does not give were filled"));

    const QList<web::DescriptionImage>& images = result.description->images;
    if (images.size() > 32)
        fuzz::Fail(QStringLiteral("%1 images kept").arg(images.size()));
    if (const std::optional<QUrl> chosen = web::ChooseImage(images)) {
        const bool listed =
            std::any_of(images.cbegin(), images.cend(),
                        [&](const web::DescriptionImage& i) { return i.url == *chosen; });
        const QString scheme = chosen->scheme();
        if (!listed || (scheme != u"http" && scheme != u"https" && scheme != u"data"))
            fuzz::Fail(QStringLiteral("the image chosen is not a listed web or data address: ") +
                       fuzz::Show(chosen->toString()));
    }
    return 0;
}
