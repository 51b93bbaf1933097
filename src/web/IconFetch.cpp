/*
 * Finds one icon by trying addresses in order until one passes CheckIcon. Start lists the
 * description's image and then the favicon, and queues TryNext. TryNext decodes a data: address on
 * the spot, or requests a web address whose reply calls TryNext again after a failure. Finish ends
 * the run with Done.
 */
#include "web/IconFetch.h"

#include "web/IconCheck.h"

#include <QTimer>

namespace web {

namespace {

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The site's /favicon.ico: the place browsers have always looked.
QUrl FaviconOf(const QUrl& site) {
    QUrl favicon;
    favicon.setScheme(site.scheme().toLower());
    favicon.setHost(site.host());
    favicon.setPort(site.port());
    favicon.setPath(QStringLiteral("/favicon.ico"));
    return favicon;
}

} // namespace

IconFetch::IconFetch(platform::net::Fetcher& fetcher, QObject* parent)
    : QObject(parent), fetcher_(fetcher) {}

IconFetch::~IconFetch() {
    Cancel();
}

void IconFetch::Start(const QUrl& site, const QList<DescriptionImage>& images) {
    Cancel();
    running_ = true;
    candidates_.clear();
    if (const std::optional<QUrl> image = ChooseImage(images))
        candidates_.append(*image);
    if (IsWebAddress(site) && !candidates_.contains(FaviconOf(site)))
        candidates_.append(FaviconOf(site));
    // Always later, never inside Start: a data: image needs no request, and the caller
    // connects and counts on Done coming after Start has returned.
    const quint64 run = ++run_;
    // After two Starts in a row the first step holds 2 while run_ is 4; running_ alone would let
    // both steps through.
    QTimer::singleShot(0, this, [this, run] {
        if (running_ && run == run_)
            TryNext();
    });
}

void IconFetch::Cancel() {
    if (request_ != 0)
        fetcher_.Cancel(std::exchange(request_, 0));
    running_ = false;
    ++run_;
}

void IconFetch::TryNext() {
    while (!candidates_.isEmpty()) {
        const QUrl url = candidates_.takeFirst();
        if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
            if (const std::optional<QByteArray> bytes = DataUrlBytes(url)) {
                if (Finish(CheckIcon(*bytes).png))
                    return;
            }
            continue;
        }
        if (!IsWebAddress(url))
            continue;
        platform::net::Limits limits;
        limits.maxBytes = MaxIconBytes;
        request_ = fetcher_.Get(url, limits, [this](const platform::net::Reply& reply) {
            // Cleared first: TryNext may store the next request's number here, and Cancel must not
            // name a finished one.
            request_ = 0;
            if (reply.outcome == platform::net::Reply::Outcome::Received &&
                Finish(CheckIcon(reply.body).png))
                return;
            TryNext();
        });
        return;
    }
    Finish({}, true);
}

bool IconFetch::Finish(const QByteArray& png, bool last) {
    if (png.isEmpty() && !last)
        return false;
    // The state is settled before Done, so a slot may call Start without its new run being wiped
    // afterwards.
    running_ = false;
    candidates_.clear();
    emit Done(png);
    return true;
}

} // namespace web
