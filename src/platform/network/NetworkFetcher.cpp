#include "platform/network/NetworkFetcher.h"

#include "ProgramInfo.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <zlib.h>

namespace platform::net {

namespace {

// Takes no cookie and gives none: a site cannot follow the user from one request to the
// next, or from the program to the browser.
class NoCookies final : public QNetworkCookieJar {
  public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool IsWebScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// A redirect Qt did not follow because it leads to another scheme (Qt takes it for the
// answer itself).
bool IsRefusedRedirect(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = QUrl::fromEncoded(reply.rawHeader("Location"));
    return status >= 300 && status < 400 && target.isValid() && !target.isEmpty() &&
           !IsAllowedRedirect(reply.url(), reply.url().resolved(target));
}

// A gzip or deflate body, inflated as it comes. The program asks for these encodings itself
// rather than leaving them to Qt: Qt inflates up to its own bound (10 MB, then by ratio)
// before a byte is handed on, and ends a body past it as one it could not decode, which
// reads as an error of the server's 200. Here every inflated chunk counts against the
// request's limit, and a body that inflates past it is too large.
class Inflater {
  public:
    Inflater() {
        // 15 bits of window, + 32: the zlib or the gzip header, whichever comes.
        ok_ = inflateInit2(&stream_, 15 + 32) == Z_OK;
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Adds what `in` inflates to onto `out`, stopping as soon as `out` would pass `maxBytes`
    // (then false with `tooLarge`); false too for a damaged stream. Bytes after the end of
    // the stream are ignored.
    bool Add(QByteArrayView in, QByteArray& out, qint64 maxBytes, bool& tooLarge) {
        char chunk[16 * 1024];
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream_.avail_in = uInt(in.size());
        while (ok_ && !ended_ && (stream_.avail_in > 0 || stream_.avail_out == 0)) {
            stream_.next_out = reinterpret_cast<Bytef*>(chunk);
            stream_.avail_out = sizeof chunk;
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                ok_ = false;
                break;
            }
            const qsizetype made = qsizetype(sizeof chunk - stream_.avail_out);
            if (out.size() + made > maxBytes) {
                tooLarge = true;
                return false;
            }
            out.append(chunk, made);
            ended_ = result == Z_STREAM_END;
            if (result == Z_BUF_ERROR)
                break; // nothing more to do with this input
        }
        return ok_;
    }
    bool Ended() const { return ended_; }

  private:
    z_stream stream_ = {};
    bool ok_ = false;
    bool ended_ = false;
};

// What a body's Content-Encoding asks for.
enum class Encoding { None, Compressed, Unknown };

Encoding EncodingOf(const QNetworkReply& reply) {
    const QByteArray name = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (name.isEmpty() || name == "identity")
        return Encoding::None;
    if (name == "gzip" || name == "x-gzip" || name == "deflate")
        return Encoding::Compressed;
    return Encoding::Unknown;
}

struct Pending {
    QPointer<QNetworkReply> reply;
    QUrl at; // the address asked for last, redirects followed
    ReplyHandler done;
    Limits limits;
    int redirects = 0;
    Reply::Outcome stoppedAs = Reply::Outcome::Failed; // why the program aborted it
    QString stoppedError;                              // its words, for Failed
    bool stopped = false;
    QByteArray body;
    std::optional<Encoding> encoding; // known at the body's first bytes
    std::shared_ptr<Inflater> inflater;
};

class NetworkFetcher final : public Fetcher {
  public:
    NetworkFetcher() {
        manager_.setCookieJar(new NoCookies(&manager_));
        // No cache is set: nothing is kept on disk. Qt follows redirects itself and refuses
        // https -> http; each one is checked once more below, and its count. (Qt's
        // user-verified policy is not used: with it, a redirect answered on a connection
        // the server then closes is sent twice and ends as the redirect's own answer.)
        manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    ~NetworkFetcher() override {
        const auto requests = pending_.keys();
        for (quint64 id : requests)
            Cancel(id);
    }

    quint64 Get(const QUrl& url, const Limits& limits, ReplyHandler done) override {
        const quint64 id = ++lastId_;
        if (!IsWebScheme(url) || !url.isValid()) {
            Reply reply;
            reply.url = url;
            reply.error = QStringLiteral("Only http and https addresses can be fetched");
            // Later, as for every other request: the caller's state is set up first.
            QTimer::singleShot(0, &manager_, [done = std::move(done), reply] { done(reply); });
            return id;
        }
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader,
                          QStringLiteral("%1/%2.%3")
                              .arg(QStringLiteral(SEEKSTRIP_TITLE))
                              .arg(SEEKSTRIP_VERSION_MAJOR)
                              .arg(SEEKSTRIP_VERSION_MINOR));
        // Qt sends the system's languages when the request names none: "any" tells the site
        // nothing about the user.
        request.setRawHeader("Accept-Language", "*");
        // Named here, Qt leaves the body as it comes: Inflater reads it.
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setMaximumRedirectsAllowed(limits.maxRedirects);

        QNetworkReply* reply = manager_.get(request);
        Pending& pending = pending_[id];
        pending.reply = reply;
        pending.at = url;
        pending.done = std::move(done);
        pending.limits = limits;

        QObject::connect(reply, &QNetworkReply::redirected, reply,
                         [this, id](const QUrl& to) { Redirected(id, to); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, id] { Read(id); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, id] { Finish(id); });
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply,
                         [this, id] { Stop(id, Reply::Outcome::TimedOut); });
        timer->start(limits.timeoutMs);
        return id;
    }

    void Cancel(quint64 request) override {
        const auto found = pending_.find(request);
        if (found == pending_.end())
            return;
        QPointer<QNetworkReply> reply = found->reply;
        pending_.erase(found);
        if (reply) {
            // Its handlers find the request gone and do nothing; the reply is not disconnected
            // (ReleaseReply).
            reply->abort();
            ReleaseReply(reply);
        }
    }

  private:
    void Redirected(quint64 id, const QUrl& to) {
        Pending* pending = Find(id);
        if (!pending)
            return;
        // Qt has set out for `to` already: stopping now sends nothing there.
        if (!IsAllowedRedirect(pending->at, to)) {
            Stop(id, Reply::Outcome::InsecureRedirect);
            return;
        }
        if (++pending->redirects > pending->limits.maxRedirects) {
            Stop(id, Reply::Outcome::TooManyRedirects);
            return;
        }
        pending->at = to;
        pending->body.clear();
        pending->encoding.reset();
        pending->inflater.reset();
    }

    void Read(quint64 id) {
        Pending* pending = Find(id);
        if (!pending)
            return;
        const QByteArray more = pending->reply->readAll();
        // Only a 2xx answer's body is handed on: an error page is neither kept nor read.
        const int status =
            pending->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status >= 300)
            return;
        if (!pending->encoding) {
            pending->encoding = EncodingOf(*pending->reply);
            if (*pending->encoding == Encoding::Compressed)
                pending->inflater = std::make_shared<Inflater>();
        }
        if (*pending->encoding == Encoding::Unknown) {
            Stop(id, Reply::Outcome::Failed,
                 QStringLiteral("The answer came in an encoding Seekstrip did not ask for"));
            return;
        }
        if (pending->inflater) {
            bool tooLarge = false;
            if (!pending->inflater->Add(more, pending->body, pending->limits.maxBytes, tooLarge))
                Stop(id, tooLarge ? Reply::Outcome::TooLarge : Reply::Outcome::Failed,
                     DamagedText());
            return;
        }
        if (pending->body.size() + more.size() > pending->limits.maxBytes) {
            Stop(id, Reply::Outcome::TooLarge);
            return;
        }
        pending->body += more;
    }

    static QString DamagedText() {
        return QStringLiteral("The answer's compressed body is damaged or cut short");
    }

    // Aborts the transfer; its finished signal then delivers `outcome`.
    void Stop(quint64 id, Reply::Outcome outcome, const QString& error = {}) {
        Pending* pending = Find(id);
        if (!pending || pending->stopped)
            return;
        pending->stopped = true;
        pending->stoppedAs = outcome;
        pending->stoppedError = error;
        pending->reply->abort();
    }

    void Finish(quint64 id) {
        Pending* pending = Find(id);
        if (!pending)
            return;
        if (!pending->stopped)
            Read(id);
        QNetworkReply* network = pending->reply;
        Reply reply;
        reply.url = network->url();
        reply.httpStatus = network->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply.contentType = network->rawHeader("Content-Type");
        if (pending->stopped) {
            reply.outcome = pending->stoppedAs;
            reply.error = pending->stoppedError;
        } else if (network->error() == QNetworkReply::TooManyRedirectsError) {
            reply.outcome = Reply::Outcome::TooManyRedirects;
        } else if (network->error() == QNetworkReply::InsecureRedirectError ||
                   IsRefusedRedirect(*network)) {
            reply.outcome = Reply::Outcome::InsecureRedirect;
        } else if (reply.httpStatus >= 200 && reply.httpStatus < 300 &&
                   network->error() == QNetworkReply::NoError && pending->inflater &&
                   !pending->inflater->Ended()) {
            reply.outcome = Reply::Outcome::Failed;
            reply.error = DamagedText();
        } else if (reply.httpStatus >= 200 && reply.httpStatus < 300 &&
                   network->error() == QNetworkReply::NoError) {
            reply.outcome = Reply::Outcome::Received;
            reply.body = std::move(pending->body);
        } else if (reply.httpStatus != 0) {
            reply.outcome = Reply::Outcome::HttpError;
        } else {
            reply.outcome = Reply::Outcome::Failed;
            reply.error = network->errorString();
        }
        ReplyHandler done = std::move(pending->done);
        pending_.remove(id);
        ReleaseReply(network);
        done(reply);
    }

    // Lets the reply go. Not by disconnecting it: an aborted reply tells the network thread to
    // give its connection back by a signal of its own, sent after `finished`, and a reply cut
    // off from it keeps the connection busy for the rest of the run (six of them to one server
    // and that server gets no more requests). The handlers here find their request gone.
    static void ReleaseReply(QNetworkReply* reply) { reply->deleteLater(); }

    Pending* Find(quint64 id) {
        const auto found = pending_.find(id);
        return found == pending_.end() || !found->reply ? nullptr : &found.value();
    }

    QNetworkAccessManager manager_;
    QHash<quint64, Pending> pending_;
    quint64 lastId_ = 0;
};

} // namespace

bool IsAllowedRedirect(const QUrl& from, const QUrl& to) {
    const bool downgrade =
        from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https");
    return IsWebScheme(to) && !downgrade;
}

std::unique_ptr<Fetcher> CreateNetworkFetcher() {
    return std::make_unique<NetworkFetcher>();
}

} // namespace platform::net
