#pragma once

// A stand-in for the program's network fetcher (platform/WebAccess.h): it records every
// request and cancel, and answers a request only when the test says so. Installed as the
// program's network (InstallNetwork) for as long as it lives.

#include "core/modSearch.h"
#include "platform/WebAccess.h"

#include <QList>
#include <QUrl>

namespace fakes {

// Makes `fetcher` the network of the installed services (null: none), the other services
// as they are. modSearch::ResetState removes it with the rest.
inline void InstallNetwork(platform::net::Fetcher* fetcher) {
    modSearch::Services services = modSearch::CurrentServices();
    services.network = nullptr;
    if (fetcher)
        services.network = [fetcher](QString*) { return fetcher; };
    modSearch::InstallServices(std::move(services));
}

class FakeFetcher final : public platform::net::Fetcher {
  public:
    struct Request {
        quint64 id;
        QUrl url;
        platform::net::Limits limits;
        platform::net::ReplyHandler done;
        bool cancelled = false;
    };

    FakeFetcher() { InstallNetwork(this); }
    ~FakeFetcher() override { InstallNetwork(nullptr); }
    FakeFetcher(const FakeFetcher&) = delete;
    FakeFetcher& operator=(const FakeFetcher&) = delete;

    quint64 Get(const QUrl& url, const platform::net::Limits& limits,
                platform::net::ReplyHandler done) override {
        requests.append({++lastId_, url, limits, std::move(done)});
        return lastId_;
    }
    void Cancel(quint64 request) override {
        for (Request& r : requests) {
            if (r.id == request)
                r.cancelled = true;
        }
    }

    // Runs the handler of request `index` with a body received, as the fetcher does for
    // a request that was not cancelled (`evenIfCancelled`: as a reply already on its way
    // when the cancel came would, if the fetcher let it through).
    void Answer(qsizetype index, const QByteArray& body, bool evenIfCancelled = false) {
        Request& r = requests[index];
        if (r.cancelled && !evenIfCancelled)
            return;
        platform::net::Reply reply;
        reply.outcome = platform::net::Reply::Outcome::Received;
        reply.url = r.url;
        reply.httpStatus = 200;
        reply.body = body;
        r.done(reply);
    }
    void Fail(qsizetype index, platform::net::Reply::Outcome outcome) {
        platform::net::Reply reply;
        reply.outcome = outcome;
        reply.url = requests[index].url;
        requests[index].done(reply);
    }

    QList<Request> requests;

  private:
    quint64 lastId_ = 0;
};

} // namespace fakes
