/*
 * Turns an address the user typed into a search engine entry, by way of the site's OpenSearch
 * description. The work is a chain of callbacks: Start checks the address and fetches it,
 * PageArrived takes the reply as a description or follows the link in it, TakeDescription checks
 * the engine it yields, and IconArrived hands it over with Found. A step that cannot go on ends
 * the chain through Fail, which emits a sentence for the user. Between steps engine_ holds the
 * result so far, request_ the open fetch, and running_ whether an answer is still owed.
 */
#include "web/EngineFromWebsite.h"

#include "platform/IconFiles.h"
#include "web/DescriptionLink.h"
#include "web/IconFetch.h"
#include "web/OpenSearchDescription.h"

#include <QRegularExpression>
#include <QTimer>

namespace web {

using platform::net::Reply;

namespace {

bool IsWebScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// "1 MB", "256 KB": the limits as the messages name them.
QString SizeText(qint64 bytes) {
    // Only whole megabytes are named in MB: 1572864 bytes become "1536 KB". Below that, a part of
    // a kilobyte is dropped.
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 KB").arg(bytes / 1024);
}

// For messages only: toDisplayString leaves out a password the address carries.
QString Shown(const QUrl& url) {
    return url.toDisplayString();
}

// The media type of a Content-Type header, in small letters, without its parameters.
QByteArray MediaType(const QByteArray& contentType) {
    // "Text/HTML; charset=utf-8" gives "text/html"; a missing header gives an empty type.
    return contentType.split(';').value(0).trimmed().toLower();
}

// A page the link finder can read: HTML, or a server that did not say.
bool IsPageType(const QByteArray& contentType) {
    const QByteArray type = MediaType(contentType);
    return type.isEmpty() || type == "text/html" || type == "application/xhtml+xml";
}

// Keyword and IconFile are not looked at, as TakeDescription empties both before it asks.
bool IsStorable(const modSearch::SearchEngine& engine) {
    for (const QString* field :
         {&engine.Name, &engine.UrlPrefix, &engine.UrlSuffix, &engine.SuggestUrl}) {
        if (!modSearch::IsEngineFieldText(*field))
            return false;
    }
    return true;
}

} // namespace

std::optional<QUrl> AddressFromTyped(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "example.org" and "example.org:8080/x" name a site without a scheme: today's sites
    // speak https. A scheme before a colon is kept, to be refused when it is not http(s).
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    const QUrl url(scheme.match(text).hasMatch() ? text : QStringLiteral("https://") + text,
                   QUrl::StrictMode);
    // Only a web address must have a host here. Another scheme is returned, so that Start can
    // refuse it with a message of its own.
    if (!url.isValid() || (IsWebScheme(url) && url.host().isEmpty()))
        return std::nullopt;
    return url;
}

QString ReplyFailureText(const Reply& reply, const QUrl& asked, const QString& what,
                         qint64 limitBytes) {
    const QString host = asked.host();
    switch (reply.outcome) {
    case Reply::Outcome::HttpError:
        return QStringLiteral("%1 answered the request for %2 with error %3.")
            .arg(host, Shown(reply.url.isEmpty() ? asked : reply.url))
            .arg(reply.httpStatus);
    case Reply::Outcome::TimedOut:
        return QStringLiteral("%1 did not answer in time.").arg(host);
    case Reply::Outcome::TooLarge:
        return QStringLiteral("%1 at %2 is larger than %3, more than Seekstrip reads.")
            .arg(what.left(1).toUpper() + what.mid(1), Shown(asked), SizeText(limitBytes));
    case Reply::Outcome::InsecureRedirect:
        return QStringLiteral("%1 sent Seekstrip on from a secure address to an insecure one "
                              "(or to one that is not http or https), which Seekstrip does not "
                              "follow.")
            .arg(host);
    case Reply::Outcome::TooManyRedirects:
        return QStringLiteral("%1 redirected Seekstrip too many times.").arg(host);
    // Both leave the switch for the general sentence below, which adds the reply's error text when
    // there is one.
    case Reply::Outcome::Received:
    case Reply::Outcome::Failed:
        break;
    }
    return reply.error.isEmpty()
               ? QStringLiteral("Seekstrip could not reach %1.").arg(host)
               : QStringLiteral("Seekstrip could not reach %1: %2.").arg(host, reply.error);
}

EngineFromWebsite::EngineFromWebsite(platform::net::Fetcher& fetcher, QObject* parent)
    : QObject(parent), fetcher_(fetcher) {}

// The fetch callback captures this object, so a request still open is cancelled before the object
// goes.
EngineFromWebsite::~EngineFromWebsite() {
    Cancel();
}

void EngineFromWebsite::Start(const QString& typed) {
    Cancel();
    running_ = true;
    const std::optional<QUrl> address = AddressFromTyped(typed);
    QString refusal;
    if (!address)
        refusal = QStringLiteral("\"%1\" is not the address of a website.").arg(typed.trimmed());
    else if (!IsWebScheme(*address))
        refusal = QStringLiteral("Seekstrip reads search engines only from http and https "
                                 "addresses, and \"%1\" is not one.")
                      .arg(typed.trimmed());
    if (!refusal.isEmpty()) {
        // Later, as every other answer comes.
        QTimer::singleShot(0, this, [this, refusal] {
            if (running_)
                Fail(refusal);
        });
        return;
    }
    Fetch(*address, MaxPageBytes, &EngineFromWebsite::PageArrived);
}

void EngineFromWebsite::Cancel() {
    // Zero in request_ means that no fetch is open.
    if (request_ != 0)
        fetcher_.Cancel(request_);
    request_ = 0;
    if (icon_)
        icon_->Cancel();
    running_ = false;
}

// Each fetch names the method that takes its reply, so the page and the description share this
// code but keep their own size limits.
void EngineFromWebsite::Fetch(const QUrl& url, qint64 maxBytes,
                              void (EngineFromWebsite::*then)(const Reply&)) {
    platform::net::Limits limits;
    limits.timeoutMs = timeoutMs_;
    limits.maxBytes = maxBytes;
    request_ = fetcher_.Get(url, limits, [this, then, url](const Reply& reply) {
        // Cleared before the handler runs: PageArrived may call Fetch again, and clearing
        // afterwards would wipe the new request's number, leaving Cancel nothing to stop.
        request_ = 0;
        Reply answered = reply;
        // The handlers name reply.url in messages and resolve links against it, so it must not be
        // empty.
        if (answered.url.isEmpty())
            answered.url = url;
        (this->*then)(answered);
    });
}

void EngineFromWebsite::PageArrived(const Reply& reply) {
    if (reply.outcome != Reply::Outcome::Received) {
        Fail(ReplyFailureText(reply, reply.url, QStringLiteral("the page"), MaxPageBytes));
        return;
    }
    // An address may serve the description itself; one its server calls a description is
    // read as one, so that what is wrong with it is what the user hears.
    if (IsDescription(reply.body) ||
        MediaType(reply.contentType) == "application/opensearchdescription+xml") {
        TakeDescription(reply.body, reply.url);
        return;
    }
    // Asked only after the description test, since a description's own media type is not a page
    // type and would be refused here.
    if (!IsPageType(reply.contentType)) {
        Fail(QStringLiteral("%1 is no web page (its server calls it %2), so Seekstrip cannot "
                            "look for a search engine in it.")
                 .arg(Shown(reply.url), QString::fromLatin1(MediaType(reply.contentType))));
        return;
    }
    const std::optional<QUrl> link = FindDescriptionLink(reply.body, reply.url);
    if (!link) {
        Fail(QStringLiteral("Seekstrip found no search engine description (OpenSearch) at %1.  "
                            "Add the engine by example instead: search the site in your "
                            "browser, then copy the words and the address into the boxes "
                            "below.")
                 .arg(Shown(reply.url)));
        return;
    }
    if (!IsWebScheme(*link)) {
        Fail(QStringLiteral("The page links its search engine description at %1, which is no "
                            "http or https address.")
                 .arg(Shown(*link)));
        return;
    }
    Fetch(*link, MaxDescriptionBytes, &EngineFromWebsite::DescriptionArrived);
}

void EngineFromWebsite::DescriptionArrived(const Reply& reply) {
    if (reply.outcome != Reply::Outcome::Received) {
        Fail(ReplyFailureText(reply, reply.url, QStringLiteral("the search engine description"),
                              MaxDescriptionBytes));
        return;
    }
    // The Content-Type is not checked here; ReadDescription alone decides whether the bytes will
    // do.
    TakeDescription(reply.body, reply.url);
}

void EngineFromWebsite::TakeDescription(const QByteArray& xml, const QUrl& descriptionUrl) {
    const DescriptionResult read = ReadDescription(xml, descriptionUrl);
    if (!read.description) {
        Fail(read.refusal);
        return;
    }
    engine_ = read.description->engine;
    // The keyword stays empty in what Found delivers, while IconArrived fills in the icon file's
    // name once there is a picture.
    engine_.Keyword.clear();
    engine_.IconFile.clear();
    // The reader refuses both; an engine that reached here otherwise would split its line
    // in the engine file or open something other than a web page.
    const QUrl address(engine_.UrlPrefix);
    if (!IsStorable(engine_) || !IsWebScheme(address) || address.host().isEmpty()) {
        Fail(QStringLiteral("The search engine description at %1 gives no search address "
                            "Seekstrip can use.")
                 .arg(Shown(descriptionUrl)));
        return;
    }
    // The icon of the site that runs the searches, as for an engine learned by example.
    iconSite_ = address;
    icon_ = std::make_unique<IconFetch>(fetcher_);
    // Connected before Start, so that an answer given during that call would still arrive.
    connect(icon_.get(), &IconFetch::Done, this, &EngineFromWebsite::IconArrived);
    icon_->Start(iconSite_, read.description->images);
}

void EngineFromWebsite::IconArrived(const QByteArray& png) {
    if (!running_)
        return;
    running_ = false;
    // No icon is no failure: the engine is still delivered, with an empty IconFile and empty
    // bytes.
    if (!png.isEmpty())
        engine_.IconFile = platform::IconFileNameFor(iconSite_.host());
    emit Found(engine_, png);
}

void EngineFromWebsite::Fail(const QString& message) {
    // Set before the signal, as in IconArrived: a slot that calls Start at once sets running_
    // again, and clearing it afterwards would silence that new run.
    running_ = false;
    emit Failed(message);
}

} // namespace web
