#include "dialogs/MissingIconsFetch.h"

#include "core/EngineIcons.h"
#include "core/modSearch.h"
#include "platform/IconFiles.h"
#include "web/DescriptionLink.h"
#include "web/OpenSearchDescription.h"

#include <algorithm>
#include <optional>

using modSearch::Engines;
using platform::net::Reply;

namespace {

constexpr qint64 MaxPageBytes = 1024 * 1024;
constexpr qint64 MaxDescriptionBytes = 256 * 1024;

// The site an engine's searches go to, named as its icon file is: the host, and the port
// when it is not the scheme's own (two servers on one host are two sites). nullopt for an
// address that is no http(s) address with a host.
std::optional<QString> SiteKey(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int ownPort = scheme == QLatin1String("https") ? 443 : 80;
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    QString key = url.host(QUrl::EncodeUnicode).toLower();
    if (url.port() != -1 && url.port() != ownPort)
        key += QLatin1Char(':') + QString::number(url.port());
    return key;
}

std::optional<QString> SiteKey(const modSearch::SearchEngine& engine) {
    return SiteKey(QUrl(engine.UrlPrefix.trimmed()));
}

bool Lacks(const modSearch::SearchEngine& engine) {
    return !engine.Name.isEmpty() && engine.IconFile.isEmpty();
}

} // namespace

MissingIconsFetch::MissingIconsFetch(platform::net::Fetcher& fetcher, QObject* parent)
    : QObject(parent), fetcher_(fetcher), icon_(fetcher) {
    connect(&icon_, &web::IconFetch::Done, this, [this](const QByteArray& png) {
        sites_[current_].png = png;
        NextSite();
    });
}

MissingIconsFetch::~MissingIconsFetch() {
    icon_.Cancel();
    if (request_ != 0)
        fetcher_.Cancel(request_);
}

bool MissingIconsFetch::Start() {
    if (running_)
        return true;
    sites_.clear();
    known_.clear();
    missing_ = 0;
    for (const modSearch::SearchEngine& engine : std::as_const(Engines)) {
        const std::optional<QString> key = SiteKey(engine);
        if (!Lacks(engine)) {
            // Another engine of the site has its icon: the others share it, unasked.
            if (key && platform::IsIconFileName(engine.IconFile) &&
                !platform::ReadIconFile(modSearch::IconsFolderPath(), engine.IconFile).isEmpty())
                known_.insert(*key, engine.IconFile);
            continue;
        }
        ++missing_;
        if (!key || std::any_of(sites_.cbegin(), sites_.cend(),
                                [&key](const Site& site) { return site.key == *key; }))
            continue;
        QUrl home(engine.UrlPrefix.trimmed());
        home.setPath(QStringLiteral("/"));
        home.setQuery(QString());
        home.setFragment(QString());
        home.setUserInfo(QString());
        sites_.append({*key, home, {}});
    }
    if (missing_ == 0)
        return false;
    sites_.removeIf([this](const Site& site) { return known_.contains(site.key); });
    running_ = true;
    current_ = -1;
    // Later, as every answer comes: the caller sees Finished after Start has returned.
    QMetaObject::invokeMethod(this, &MissingIconsFetch::NextSite, Qt::QueuedConnection);
    return true;
}

void MissingIconsFetch::NextSite() {
    if (!running_)
        return;
    if (++current_ >= sites_.size()) {
        Store();
        return;
    }
    platform::net::Limits limits;
    limits.maxBytes = MaxPageBytes;
    request_ = fetcher_.Get(sites_[current_].home, limits, [this](const Reply& reply) {
        request_ = 0;
        PageArrived(reply);
    });
}

void MissingIconsFetch::PageArrived(const Reply& reply) {
    if (reply.outcome != Reply::Outcome::Received)
        return FetchIcon({});
    // A site may serve its description as its first page.
    if (web::IsDescription(reply.body))
        return DescriptionArrived(reply);
    const std::optional<QUrl> link = web::FindDescriptionLink(reply.body, reply.url);
    if (!link)
        return FetchIcon({});
    platform::net::Limits limits;
    limits.maxBytes = MaxDescriptionBytes;
    request_ = fetcher_.Get(*link, limits, [this](const Reply& description) {
        request_ = 0;
        DescriptionArrived(description);
    });
}

void MissingIconsFetch::DescriptionArrived(const Reply& reply) {
    if (reply.outcome != Reply::Outcome::Received)
        return FetchIcon({});
    // A description refused (a search form by POST, say) names no image: the favicon then.
    const web::DescriptionResult read = web::ReadDescription(reply.body, reply.url);
    FetchIcon(read.description ? read.description->images : QList<web::DescriptionImage>{});
}

void MissingIconsFetch::FetchIcon(const QList<web::DescriptionImage>& images) {
    icon_.Start(sites_[current_].home, images);
}

void MissingIconsFetch::Store() {
    running_ = false;
    QString storeError;
    QHash<QString, QString> files = known_;
    for (const Site& site : std::as_const(sites_)) {
        if (site.png.isEmpty())
            continue;
        const QString name = platform::IconFileNameFor(site.key);
        QString error;
        if (platform::SaveIconFile(modSearch::IconsFolderPath(), name, site.png, error)) {
            files.insert(site.key, name);
            modSearch::ForgetEngineIcon(name);
        } else if (storeError.isEmpty()) {
            storeError = error;
        }
    }
    // The engines as they are now: the user may have changed the list meanwhile.
    int found = 0;
    for (modSearch::SearchEngine& engine : Engines) {
        const std::optional<QString> key = SiteKey(engine);
        if (Lacks(engine) && key && files.contains(*key)) {
            engine.IconFile = files.value(*key);
            ++found;
        }
    }
    if (found > 0)
        modSearch::SaveEngines();
    emit Finished(found, missing_, storeError);
}
