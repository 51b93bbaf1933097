#pragma once

// The program's only way onto the network: one GET at a time per caller, asked for by the
// user (an engine from a website, engine icons, suggestions while typing). Nothing else in
// the program opens a connection, and nothing here runs unless called.
//
// Qt's network library is not linked into the program: the fetcher lives in a module of
// its own (libseekstrip-network.so) that Network() loads on its first call, so a start,
// a search or a dialog never loads it.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <functional>

namespace platform::net {

// What one request may take.
struct Limits {
    int timeoutMs = 10'000;        // the whole request, redirects included
    qint64 maxBytes = 1024 * 1024; // of the body; a larger answer is stopped there
    int maxRedirects = 5;          // none of them from https to http, none to another scheme
};

struct Reply {
    enum class Outcome {
        Received,         // a body came with a 2xx status
        HttpError,        // the server answered with another status (httpStatus)
        Failed,           // no answer: refused, unknown host, TLS, a broken transfer (error)
        TimedOut,         // not done within Limits::timeoutMs
        TooLarge,         // the body passed Limits::maxBytes
        InsecureRedirect, // a redirect from https to http, or to a scheme other than http(s)
        TooManyRedirects,
    };
    Outcome outcome = Outcome::Failed;
    QUrl url;               // the address that answered, after redirects
    int httpStatus = 0;     // 0 when no status line came
    QByteArray contentType; // the Content-Type header as sent, parameters included
    QByteArray body;        // empty unless Received
    QString error;          // the network library's words for Failed
};

using ReplyHandler = std::function<void(const Reply&)>;

class Fetcher {
  public:
    virtual ~Fetcher() = default;
    // Starts a GET of an http or https address (any other scheme is answered at once with
    // Failed). Sends no cookie and keeps none, caches nothing on disk, and sends no header
    // beyond what HTTP needs and a User-Agent naming the program. `done` runs exactly once,
    // later, on the calling thread, unless Cancel comes first. The result names the request.
    virtual quint64 Get(const QUrl& url, const Limits& limits, ReplyHandler done) = 0;
    // Stops the request; its handler never runs. An unknown or finished request is ignored.
    virtual void Cancel(quint64 request) = 0;
};

// The fetcher, the module loaded on the first call and kept loaded. Null when the module
// cannot be loaded, with `whyNot` saying why. The program installs it as its network
// (modSearch::Services); tests and benchmarks install a fetcher they link
// (CreateNetworkFetcher) or a fake there instead.
Fetcher* Network(QString* whyNot = nullptr);

} // namespace platform::net

// The module's one entry point, looked up by name after it is loaded.
extern "C" platform::net::Fetcher* seekstrip_create_network_fetcher();
