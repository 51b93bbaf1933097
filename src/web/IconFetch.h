#pragma once

// Fetching one icon for an engine's site.

#include "platform/WebAccess.h"
#include "web/OpenSearchDescription.h"

#include <QObject>

namespace web {

// The image ChooseImage picks from `images`, else the site's /favicon.ico: each fetched
// once (64 KB, 10 s), then checked by CheckIcon. Done gets the PNG, or empty bytes when
// the site has none that passes: no icon is not an error.
class IconFetch final : public QObject {
    Q_OBJECT

  public:
    explicit IconFetch(platform::net::Fetcher& fetcher, QObject* parent = nullptr);
    ~IconFetch() override;
    // `site` is any address on the site (its scheme, host and port are used).
    void Start(const QUrl& site, const QList<DescriptionImage>& images);
    // No Done comes after it.
    void Cancel();

  signals:
    void Done(const QByteArray& png);

  private:
    // Fetches the next address still to try, or ends with no icon.
    void TryNext();
    // Done with `png`, unless it is empty and more addresses remain to try (then false).
    bool Finish(const QByteArray& png, bool last = false);

    platform::net::Fetcher& fetcher_;
    quint64 request_ = 0;
    bool running_ = false;
    quint64 run_ = 0;        // each Start and Cancel: a step queued by an earlier one is dropped
    QList<QUrl> candidates_; // the addresses still to try, in order
};

} // namespace web
