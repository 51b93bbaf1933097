#pragma once

// Reading an OpenSearch description (1.1, and the 1.0 namespace) into an engine.

#include "core/modSearch.h"

#include <QByteArrayView>
#include <QList>
#include <QUrl>
#include <optional>

namespace web {

// A larger description is refused unread.
inline constexpr qsizetype MaxDescriptionBytes = 256 * 1024;
// ChooseImage passes over an image that says it is larger than this on a side: the icon
// check would refuse it (IconCheck.h's MaxIconSide).
inline constexpr int MaxDescriptionImageSide = 256;

// An <Image> of the description; a size it does not give is 0.
struct DescriptionImage {
    QUrl url;
    int width = 0;
    int height = 0;
};

struct Description {
    // Name (ShortName, or the host of the description's address), UrlPrefix and UrlSuffix
    // (the text/html GET template cut at {searchTerms}, its other parameters filled with
    // their defaults), Charset (from InputEncoding) and SuggestUrl (the
    // application/x-suggestions+json template, {searchTerms} kept) are filled.
    modSearch::SearchEngine engine;
    QList<DescriptionImage> images; // in the document's order
};

// A description, or `refusal`: one whole sentence for a message box that says what is
// wrong with it ("The site's search form sends its searches by POST, ...").
struct DescriptionResult {
    std::optional<Description> description;
    QString refusal;
};

// Relative addresses in it are resolved against `descriptionUrl`.
DescriptionResult ReadDescription(QByteArrayView xml, const QUrl& descriptionUrl);

// The image to fetch for the engine's icon: square ones first, then 16 to 64 pixels, of
// an http, https or data: address. nullopt when none fits.
std::optional<QUrl> ChooseImage(const QList<DescriptionImage>& images);

} // namespace web
