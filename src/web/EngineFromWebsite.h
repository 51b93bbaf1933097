#pragma once

// An engine read from a website: the page the user named, the OpenSearch description it
// links (or that it is), then the engine's icon. Each step is one request the user asked
// for, with the limits below; nothing runs before Start.

#include "core/modSearch.h"
#include "platform/WebAccess.h"
#include "web/OpenSearchDescription.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

namespace web {

class IconFetch;

// What each request of the flow may take (a description: MaxDescriptionBytes).
inline constexpr qint64 MaxPageBytes = 1024 * 1024;
inline constexpr int RequestTimeoutMs = 10'000;

// The address of what the user typed: a site ("example.org", taken as https) or a page.
// nullopt when the text is no address at all.
std::optional<QUrl> AddressFromTyped(const QString& typed);

class EngineFromWebsite final : public QObject {
    Q_OBJECT

  public:
    explicit EngineFromWebsite(platform::net::Fetcher& fetcher, QObject* parent = nullptr);
    ~EngineFromWebsite() override;

    // Starts with what the user typed; Found or Failed comes later, exactly once, unless
    // Cancel comes first. A typed text that cannot be fetched fails later too.
    void Start(const QString& typed);
    // Stops every request; nothing comes after it.
    void Cancel();
    bool IsRunning() const { return running_; }

    // For tests: the limits of one request.
    void SetTimeoutForTesting(int timeoutMs) { timeoutMs_ = timeoutMs; }

  signals:
    // The engine with every field the description gave (an empty Keyword), IconFile named
    // after its site when `iconPng` holds an icon; the icon is not stored yet.
    void Found(const modSearch::SearchEngine& engine, const QByteArray& iconPng);
    // One whole sentence or two for a message box.
    void Failed(const QString& message);

  private:
    void PageArrived(const platform::net::Reply& reply);
    void DescriptionArrived(const platform::net::Reply& reply);
    void TakeDescription(const QByteArray& xml, const QUrl& descriptionUrl);
    void IconArrived(const QByteArray& png);
    void Fetch(const QUrl& url, qint64 maxBytes,
               void (EngineFromWebsite::*then)(const platform::net::Reply&));
    void Fail(const QString& message);

    platform::net::Fetcher& fetcher_;
    std::unique_ptr<IconFetch> icon_;
    quint64 request_ = 0;
    bool running_ = false;
    int timeoutMs_ = RequestTimeoutMs;
    modSearch::SearchEngine engine_;
    QUrl iconSite_;
};

// The message for a request that brought no usable answer; `what` names what was fetched
// ("the page", "the search engine description") and `limitBytes` its size limit.
QString ReplyFailureText(const platform::net::Reply& reply, const QUrl& asked, const QString& what,
                         qint64 limitBytes);

} // namespace web
