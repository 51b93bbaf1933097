#pragma once

// Finding a site's OpenSearch description from one of its pages.

#include <QByteArrayView>
#include <QUrl>
#include <optional>

namespace web {

// The address of the first <link rel="search" type="application/opensearchdescription+xml"
// href="..."> in a page: rel is a list of tokens, rel and type are compared without letter
// case, and a relative href is resolved against the page's <base href> and its address.
// nullopt when the page links no description.
std::optional<QUrl> FindDescriptionLink(QByteArrayView page, const QUrl& pageUrl);

// The bytes are an OpenSearch description themselves (an address the user gave may serve
// one directly), whatever the Content-Type said.
bool IsDescription(QByteArrayView body);

} // namespace web
