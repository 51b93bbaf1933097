// Any bytes as a web page: FindDescriptionLink must not crash, and a link it finds is an
// http or https address with a host on the page's site or another. IsDescription must
// agree with ReadDescription: a page the reader takes is one it calls a description.

#include "FuzzSupport.h"
#include "web/DescriptionLink.h"
#include "web/OpenSearchDescription.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView page(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QUrl pageUrl(QStringLiteral("https://example.com/dir/page.html?x=1"));

    const std::optional<QUrl> link = web::FindDescriptionLink(page, pageUrl);
    if (link && (!link->isValid() || link->host().isEmpty() ||
                 (link->scheme() != u"http" && link->scheme() != u"https")))
        fuzz::Fail(QStringLiteral("the link found is no web address: ") +
                   fuzz::Show(link->toString()));

    const bool isDescription = web::IsDescription(page);
    if (!isDescription && web::ReadDescription(page, pageUrl).description)
        fuzz::Fail(QStringLiteral("a description was read from bytes that are none"));
    return 0;
}
