// The network fetcher against a server on the loopback that the test scripts: what comes
// back for a body, an oversized body, silence, redirects and errors, and what the fetcher
// sends and does not send.

#include "LoopbackServer.h"
#include "platform/WebAccess.h"
#include "platform/network/NetworkFetcher.h"

#include <QTest>
#include <memory>
#include <optional>
#include <zlib.h>

using platform::net::Limits;
using platform::net::Reply;
using Outcome = platform::net::Reply::Outcome;

Q_DECLARE_METATYPE(Outcome)

namespace {

// The gzip form of `data`: a header of ten bytes, the raw deflate stream, its CRC and size.
QByteArray Gzip(const QByteArray& data) {
    const QByteArray zlib = qCompress(data, 9).mid(4); // two bytes of header, four of Adler-32
    QByteArray gzip("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    gzip += zlib.mid(2, zlib.size() - 6);
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    const quint32 size = quint32(data.size());
    for (const quint32 word : {crc, size}) {
        for (int shift = 0; shift < 32; shift += 8)
            gzip += char((word >> shift) & 0xff);
    }
    return gzip;
}

} // namespace

class tst_WebAccess : public QObject {
    Q_OBJECT

    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<platform::net::Fetcher> fetcher;

    // One GET, waited for; nullopt when no answer came within the wait.
    std::optional<Reply> Fetch(const QUrl& url, const Limits& limits = {}) {
        std::optional<Reply> got;
        fetcher->Get(url, limits, [&got](const Reply& reply) { got = reply; });
        (void)QTest::qWaitFor([&got] { return got.has_value(); }, 15'000);
        return got;
    }

  private slots:
    void init() {
        server = std::make_unique<loopback::Server>();
        QVERIFY(server->IsListening());
        fetcher = platform::net::CreateNetworkFetcher();
    }
    void cleanup() {
        fetcher.reset();
        server.reset();
    }

    void outcomes_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("maxRedirects");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("finalPath");

        QTest::newRow("a body") << QByteArray("/page") << 5 << Outcome::Received << 200
                                << QByteArray("<p>hello</p>") << QStringLiteral("/page");
        QTest::newRow("a 404") << QByteArray("/missing") << 5 << Outcome::HttpError << 404
                               << QByteArray() << QStringLiteral("/missing");
        QTest::newRow("5 redirects are followed")
            << QByteArray("/hop1") << 5 << Outcome::Received << 200 << QByteArray("<p>hello</p>")
            << QStringLiteral("/page");
        QTest::newRow("6 redirects are too many")
            << QByteArray("/hop0") << 5 << Outcome::TooManyRedirects << -1 << QByteArray()
            << QString();
        QTest::newRow("a lower limit counts")
            << QByteArray("/hop4") << 1 << Outcome::TooManyRedirects << -1 << QByteArray()
            << QString();
        QTest::newRow("a redirect to ftp")
            << QByteArray("/to-ftp") << 5 << Outcome::InsecureRedirect << -1 << QByteArray()
            << QString();
        QTest::newRow("a redirect to file")
            << QByteArray("/to-file") << 5 << Outcome::InsecureRedirect << -1 << QByteArray()
            << QString();
    }
    void outcomes() {
        QFETCH(QByteArray, path);
        QFETCH(int, maxRedirects);
        QFETCH(Outcome, outcome);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(QString, finalPath);
        server->Serve("/page", loopback::Answer("<p>hello</p>", "text/html; charset=utf-8"));
        // /hop0 -> /hop1 -> ... -> /hop5 -> /page: six redirects from /hop0, five from /hop1.
        for (int hop = 0; hop < 5; ++hop)
            server->Serve("/hop" + QByteArray::number(hop),
                          loopback::Redirect("/hop" + QByteArray::number(hop + 1)));
        server->Serve("/hop5", loopback::Redirect("/page"));
        server->Serve("/to-ftp", loopback::Redirect("ftp://127.0.0.1/page"));
        server->Serve("/to-file", loopback::Redirect("file:///etc/passwd"));

        Limits limits;
        limits.maxRedirects = maxRedirects;
        const std::optional<Reply> reply = Fetch(server->Url(QString::fromLatin1(path)), limits);
        QVERIFY(reply);
        QCOMPARE(reply->outcome, outcome);
        if (httpStatus >= 0) // the status of a redirect not followed is the redirect's
            QCOMPARE(reply->httpStatus, httpStatus);
        QCOMPARE(reply->body, body);
        if (!finalPath.isEmpty())
            QCOMPARE(reply->url.path(), finalPath);
        if (outcome == Outcome::Received)
            QCOMPARE(reply->contentType, QByteArray("text/html; charset=utf-8"));
    }

    void aLargerBodyIsStoppedAtTheLimit() {
        server->Serve("/big", loopback::Answer(QByteArray(2 * 1024 * 1024, 'x')));
        Limits limits;
        limits.maxBytes = 1024 * 1024;
        const std::optional<Reply> reply = Fetch(server->Url(QStringLiteral("/big")), limits);
        QVERIFY(reply);
        QCOMPARE(reply->outcome, Outcome::TooLarge);
        QVERIFY(reply->body.isEmpty());

        // A body of exactly the limit is whole.
        server->Serve("/exact", loopback::Answer(QByteArray(1024 * 1024, 'y')));
        const std::optional<Reply> exact = Fetch(server->Url(QStringLiteral("/exact")), limits);
        QVERIFY(exact);
        QCOMPARE(exact->outcome, Outcome::Received);
        QCOMPARE(exact->body.size(), 1024 * 1024);
    }

    // A compressed body is read inflated, and the limit counts what it inflates to: one that
    // inflates past it (a "zip bomb") is too large however small it came, never an HTTP
    // error of its 200; a damaged one fails.
    void compressedBodies_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("outcome");
        const QByteArray page(300 * 1024, 'p');
        // qCompress gives the zlib stream that HTTP's "deflate" is, after four bytes of size.
        const QByteArray deflated = qCompress(page, 9).mid(4);
        QTest::newRow("deflate") << QByteArray("deflate") << deflated << Outcome::Received;
        QTest::newRow("gzip") << QByteArray("gzip") << Gzip(page) << Outcome::Received;
        QTest::newRow("64 MiB inflated")
            << QByteArray("gzip") << Gzip(QByteArray(64 << 20, ' ')) << Outcome::TooLarge;
        QTest::newRow("2 MiB inflated")
            << QByteArray("deflate") << qCompress(QByteArray(2 << 20, ' '), 9).mid(4)
            << Outcome::TooLarge;
        QByteArray damaged = deflated; // its check sum wrong
        damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x55);
        QTest::newRow("damaged") << QByteArray("deflate") << damaged << Outcome::Failed;
        QTest::newRow("cut short")
            << QByteArray("deflate") << deflated.first(deflated.size() / 2) << Outcome::Failed;
        QTest::newRow("an encoding not asked for")
            << QByteArray("br") << QByteArray("xyz") << Outcome::Failed;
    }
    void compressedBodies() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(Outcome, outcome);
        server->Serve("/packed", loopback::Answer(body, "text/html", "200 OK",
                                                  "Content-Encoding: " + encoding + "\r\n"));
        const std::optional<Reply> reply = Fetch(server->Url(QStringLiteral("/packed")));
        QVERIFY(reply);
        QCOMPARE(reply->outcome, outcome);
        QCOMPARE(reply->body,
                 outcome == Outcome::Received ? QByteArray(300 * 1024, 'p') : QByteArray());
        if (outcome == Outcome::Failed)
            QVERIFY(!reply->error.isEmpty());
    }

    void aServerThatNeverAnswersTimesOut() {
        server->NeverAnswer("/silent");
        Limits limits;
        limits.timeoutMs = 300;
        const std::optional<Reply> reply = Fetch(server->Url(QStringLiteral("/silent")), limits);
        QVERIFY(reply);
        QCOMPARE(reply->outcome, Outcome::TimedOut);
        QCOMPARE(server->Requests().size(), 1);
    }

    void aRefusedConnectionFails() {
        const QUrl closed = server->Url(QStringLiteral("/page"));
        server.reset(); // nothing listens on that port any more
        const std::optional<Reply> reply = Fetch(closed);
        QVERIFY(reply);
        QCOMPARE(reply->outcome, Outcome::Failed);
        QVERIFY(!reply->error.isEmpty());
    }

    void otherSchemesAreNotFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x");
        QTest::newRow("no scheme") << QStringLiteral("example.org");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
    }
    void otherSchemesAreNotFetched() {
        QFETCH(QString, address);
        bool ranAtOnce = false;
        std::optional<Reply> got;
        fetcher->Get(QUrl(address), {}, [&](const Reply& reply) { got = reply; });
        ranAtOnce = got.has_value();
        QVERIFY(!ranAtOnce); // later, never inside Get
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->outcome, Outcome::Failed);
        QVERIFY(!got->error.isEmpty());
    }

    // Both redirect rules as the fetcher decides them; a local TLS server would need a
    // certificate the fetcher trusts, so https -> http is proven on the decision itself.
    void redirectRule_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http to http")
            << QStringLiteral("http://a.example/") << QStringLiteral("http://b.example/") << true;
        QTest::newRow("http to https")
            << QStringLiteral("http://a.example/") << QStringLiteral("https://a.example/") << true;
        QTest::newRow("https to https") << QStringLiteral("https://a.example/")
                                        << QStringLiteral("https://b.example/x") << true;
        QTest::newRow("https to http")
            << QStringLiteral("https://a.example/") << QStringLiteral("http://a.example/") << false;
        QTest::newRow("HTTPS to http")
            << QStringLiteral("HTTPS://a.example/") << QStringLiteral("http://a.example/") << false;
        QTest::newRow("https to ftp")
            << QStringLiteral("https://a.example/") << QStringLiteral("ftp://a.example/") << false;
        QTest::newRow("http to data")
            << QStringLiteral("http://a.example/") << QStringLiteral("data:text/html,hi") << false;
    }
    void redirectRule() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(platform::net::IsAllowedRedirect(QUrl(from), QUrl(to)), allowed);
    }

    void noCookieIsKeptOrSent() {
        server->Serve("/login", loopback::Redirect("/after", "Set-Cookie: id=secret; Path=/\r\n"));
        server->Serve("/after", loopback::Answer("ok", "text/plain", "200 OK",
                                                 "Set-Cookie: id2=secret2; Path=/\r\n"));
        server->Serve("/again", loopback::Answer("ok"));
        QVERIFY(Fetch(server->Url(QStringLiteral("/login"))));
        QVERIFY(Fetch(server->Url(QStringLiteral("/again"))));
        QCOMPARE(server->Requests().size(), 3);
        for (const loopback::Request& request : server->Requests())
            QVERIFY2(request.Header("cookie").isEmpty(), request.path.constData());
    }

    // Host, the User-Agent naming the program and what HTTP itself needs; nothing that tells
    // the site about the user (language, referrer, cookies).
    void theHeadersSent() {
        server->Serve("/page", loopback::Answer("ok"));
        QVERIFY(Fetch(server->Url(QStringLiteral("/page"))));
        QCOMPARE(server->Requests().size(), 1);
        const loopback::Request& request = server->Requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.Header("user-agent"), QByteArray("Seekstrip/1.10"));
        QCOMPARE(request.Header("host"), "127.0.0.1:" + QByteArray::number(server->Port()));
        QCOMPARE(request.Header("accept-language"), QByteArray("*"));
        const QList<QByteArray> allowed = {
            "host", "user-agent", "connection", "accept-encoding", "accept", "accept-language"};
        for (const auto& [name, value] : request.headers)
            QVERIFY2(allowed.contains(name), (name + ": " + value).constData());
    }

    void aCancelledRequestNeverAnswers() {
        server->NeverAnswer("/silent");
        bool answered = false;
        const quint64 id = fetcher->Get(server->Url(QStringLiteral("/silent")), {},
                                        [&answered](const Reply&) { answered = true; });
        QTRY_COMPARE(server->Requests().size(), 1);
        fetcher->Cancel(id);
        fetcher->Cancel(id); // twice, and an unknown one, are ignored
        fetcher->Cancel(id + 100);
        QTest::qWait(200);
        QVERIFY(!answered);
    }

    // A request stopped by its caller or by its time limit gives its connection back: after
    // more of them than the library keeps to one server (six), the next is still sent and
    // answered.
    void stoppedRequestsGiveTheirConnectionsBack_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancelled") << true;
        QTest::newRow("timed out") << false;
    }
    void stoppedRequestsGiveTheirConnectionsBack() {
        QFETCH(bool, cancelled);
        server->NeverAnswer("/silent");
        server->Serve("/page", loopback::Answer("<p>hello</p>"));
        Limits slow;
        slow.timeoutMs = cancelled ? 60'000 : 200;
        int timedOut = 0;
        for (int i = 0; i < 8; ++i) {
            const quint64 id =
                fetcher->Get(server->Url(QStringLiteral("/silent")), slow, [&](const Reply& reply) {
                    timedOut += reply.outcome == Outcome::TimedOut;
                });
            QTRY_COMPARE(server->Requests().size(), i + 1);
            if (cancelled)
                fetcher->Cancel(id);
            else
                QTRY_COMPARE(timedOut, i + 1);
        }
        Limits quick;
        quick.timeoutMs = 5'000;
        const std::optional<Reply> reply = Fetch(server->Url(QStringLiteral("/page")), quick);
        QVERIFY(reply);
        QCOMPARE(reply->outcome, Outcome::Received);
    }

    // A handler may start the next request at once, as a flow of several fetches does.
    void aHandlerMayStartTheNextRequest() {
        server->Serve("/one", loopback::Answer("1"));
        server->Serve("/two", loopback::Answer("2"));
        QByteArray second;
        fetcher->Get(server->Url(QStringLiteral("/one")), {}, [&](const Reply&) {
            fetcher->Get(server->Url(QStringLiteral("/two")), {},
                         [&](const Reply& reply) { second = reply.body; });
        });
        QTRY_COMPARE(second, QByteArray("2"));
    }
};

QTEST_GUILESS_MAIN(tst_WebAccess)
#include "tst_WebAccess.moc"
