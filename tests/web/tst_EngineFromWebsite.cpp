// An engine from a website, fetched from a server on the loopback that serves the fixtures
// of tests/web/fixtures: each row names what the user typed and asserts the engine line the
// engine file gets, or the one message the user sees. The requests the server saw prove
// which links were followed and which image was taken for the icon.

#include "CoreFixture.h"
#include "LoopbackServer.h"
#include "platform/network/NetworkFetcher.h"
#include "web/EngineFromWebsite.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Sent as the Content-Type of the descriptions; page answers keep the text/html default of
// loopback::Answer.
const QByteArray DescriptionType = "application/opensearchdescription+xml";

// The folder is a macro set by the build. It must be a plain string literal, since QStringLiteral
// works on it at compile time. A missing file ends the whole test program through qFatal.
QByteArray Fixture(const QString& name) {
    return loopback::Fixture(QStringLiteral(SEEKSTRIP_WEB_FIXTURES), name);
}

} // namespace

// Every test function and every table row gets a new server, fetcher and core from init. engines()
// sends the typed address through Run, turns the engine found into its file line with LineOf, then
// checks the server's log of requests.
class tst_EngineFromWebsite : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;
    // New for each row, so its request log starts empty and holds only what that row caused.
    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<platform::net::Fetcher> fetcher;
    QByteArray origin;

    // A fixture with the server's own address in place of @ORIGIN@.
    QByteArray Served(const QString& name, const QByteArray& image = {}) {
        // An image left out erases the @IMAGE@ mark. Callers put the origin into the image address
        // themselves, since the @ORIGIN@ pass is over by the time the image goes in.
        return Fixture(name).replace("@ORIGIN@", origin).replace("@IMAGE@", image);
    }

    // Fills in the answers once for each server; the bodies are built here, not when a request
    // comes. A path not listed gets the server's 404, which some rows rely on.
    void ServeSite() {
        const auto page = [this](const char* path, const char* fixture) {
            server->Serve(path, loopback::Answer(Served(QString::fromLatin1(fixture))));
        };
        const auto description = [this](const char* path, const char* fixture) {
            server->Serve(path,
                          loopback::Answer(Served(QString::fromLatin1(fixture)), DescriptionType));
        };
        page("/pages/relative.html", "relative-href.html");
        page("/pages/base.html", "base-href.html");
        page("/pages/two.html", "two-links.html");
        page("/pages/none.html", "no-link.html");
        description("/os/basic.xml", "basic.xml");
        description("/os/second.xml", "second.xml");
        description("/os/ns10.xml", "ns10.xml");
        description("/os/no-shortname.xml", "no-shortname.xml");
        description("/os/post-only.xml", "post-only.xml");
        description("/os/terms-twice.xml", "terms-twice.xml");
        description("/os/terms-missing.xml", "terms-missing.xml");
        description("/os/optional.xml", "optional-params.xml");
        description("/os/iso-8859-1.xml", "enc-ISO-8859-1.xml");
        description("/os/windows-1252.xml", "enc-windows-1252.xml");
        description("/os/shift_jis.xml", "enc-Shift_JIS.xml");
        description("/os/bomb.xml", "entity-bomb.xml");
        // Many sites send descriptions as plain XML or text: the bytes decide.
        server->Serve("/os/as-text.xml",
                      loopback::Answer(Served(QStringLiteral("basic.xml")), "text/plain"));
        // A page that its server calls an image.
        server->Serve("/pages/picture",
                      loopback::Answer(Served(QStringLiteral("two-links.html")), "image/png"));
        // Twice the 1 MB a page may have; the blanks make sure that size is the only thing to
        // refuse.
        server->Serve("/pages/big.html", loopback::Answer(QByteArray(2 * 1024 * 1024, ' ')));
        // A short page that passes the page limit and leads to the oversized description, so the
        // smaller limit for descriptions is what stops the flow.
        server->Serve("/pages/big-description.html",
                      loopback::Answer("<link rel=search type=application/opensearchdescription+xml"
                                       " href=/os/big.xml>"));
        // The 300 * 1024 dashes alone make 307,200 bytes, over the 262,144 of the 256 KB limit and
        // well under the 1 MB of a page.
        server->Serve("/os/big.xml", loopback::Answer(Served(QStringLiteral("basic.xml")) + "<!--" +
                                                          QByteArray(300 * 1024, '-') + "-->",
                                                      DescriptionType));
        // /os/gone.xml is deliberately not served: the link is found, and fetching it gives the
        // 404 the row expects.
        server->Serve("/pages/missing-description.html",
                      loopback::Answer("<link rel=search type=application/opensearchdescription+xml"
                                       " href=/os/gone.xml>"));
        server->NeverAnswer("/pages/silent.html");
        // The target path exists on this site, so the change of scheme is the reason the redirect
        // isn't followed.
        server->Serve("/pages/to-ftp", loopback::Redirect("ftp://127.0.0.1/pages/two.html"));

        // Icons: the description's Image, else /favicon.ico, which this site lacks.
        const QByteArray square = origin + "/img/square.png";
        server->Serve("/img/square.png", loopback::Answer(loopback::Png(16, 16), "image/png"));
        server->Serve("/img/wide.png", loopback::Answer(loopback::Png(32, 16), "image/png"));
        // Text with a GIF signature under a PNG type: the download succeeds and decoding it can't.
        server->Serve("/img/broken.png", loopback::Answer("GIF89a not really", "image/png"));
        server->Serve("/img/huge.png", loopback::Answer(loopback::Png(300, 300), "image/png"));
        server->Serve(
            "/os/img-square.xml",
            loopback::Answer(Served(QStringLiteral("images.xml"), square), DescriptionType));
        server->Serve("/os/img-broken.xml", loopback::Answer(Served(QStringLiteral("images.xml"),
                                                                    origin + "/img/broken.png"),
                                                             DescriptionType));
        server->Serve("/os/img-huge.xml", loopback::Answer(Served(QStringLiteral("images.xml"),
                                                                  origin + "/img/huge.png"),
                                                           DescriptionType));
        // The picture travels inside the description as base64, so no request for an image may
        // show up in the server's log.
        server->Serve(
            "/os/img-data.xml",
            loopback::Answer(Served(QStringLiteral("images.xml"),
                                    "data:image/png;base64," + loopback::Png(16, 16).toBase64()),
                             DescriptionType));
        // A wide image first and a square one after it: the square one is taken.
        QByteArray both = Served(QStringLiteral("images.xml"), square);
        // Puts a complete wide Image element in front of the fixture's own one. The new text ends
        // in "<Image " to give back the opening that the search consumed; replace doesn't look
        // again at what it has inserted.
        both.replace("<Image ", "<Image width=\"32\" height=\"16\">" + origin +
                                    "/img/wide.png</Image>\n  <Image ");
        server->Serve("/os/img-both.xml", loopback::Answer(both, DescriptionType));
    }

    // What one run of the flow reported: engine and png from Found, message from Failed. The
    // engine stays empty unless Found came.
    struct Outcome {
        std::optional<modSearch::SearchEngine> engine;
        QByteArray png;
        QString message;
    };

    // Runs one flow to its end and collects its signals. The handlers write to locals of this
    // function by reference, which works because the flow, and its connections with it, ends here
    // as well.
    Outcome Run(const QString& typed, int timeoutMs = 5'000) {
        web::EngineFromWebsite flow(*fetcher);
        flow.SetTimeoutForTesting(timeoutMs);
        Outcome outcome;
        int answers = 0;
        connect(&flow, &web::EngineFromWebsite::Found, this,
                [&](const modSearch::SearchEngine& engine, const QByteArray& png) {
                    outcome.engine = engine;
                    outcome.png = png;
                    ++answers;
                });
        connect(&flow, &web::EngineFromWebsite::Failed, this, [&](const QString& message) {
            outcome.message = message;
            ++answers;
        });
        // Started only after both signals are connected, so an answer given at once is counted
        // too. Server and flow share this thread, so the wait below has to run the event loop for
        // either to get on. Its 20 seconds lie far above the flow's own timeout, which should end
        // a silent fetch first.
        flow.Start(typed);
        (void)QTest::qWaitFor([&] { return answers > 0; }, 20'000);
        QTest::qWait(50); // nothing comes after the one answer
        // No answer, or more than one, is reported in the message, as in "<0 answers>", which
        // engines() prints when it misses an engine.
        if (answers != 1)
            outcome.message = QStringLiteral("<%1 answers>").arg(answers);
        return outcome;
    }

    // The line the engine file gets for the engine alone.
    QByteArray LineOf(const modSearch::SearchEngine& engine) {
        // Replaces the global engine list, so the saved file holds this one line and can be
        // compared whole, CR LF included.
        modSearch::Engines = {engine};
        modSearch::SaveEngines();
        return CoreFixture::Read(QDir(core->dir.path()).filePath(QStringLiteral("engines.dat")));
    }

  private slots:
    // The order matters: the server must listen before its port is known, the port goes into
    // origin, and ServeSite copies origin into the bodies.
    void init() {
        core = std::make_unique<CoreFixture>();
        modSearch::InitSafeChars();
        server = std::make_unique<loopback::Server>();
        QVERIFY(server->IsListening());
        origin = "http://127.0.0.1:" + QByteArray::number(server->Port());
        fetcher = platform::net::CreateNetworkFetcher();
        ServeSite();
    }
    // Takes things down in the reverse order of init, the fetcher before the server it talks to.
    // Qt Test calls this after a failed row as well.
    void cleanup() {
        fetcher.reset();
        server.reset();
        core.reset();
    }

    // Qt Test builds the table before it calls init for the first row, and each row gets a server
    // on a port of its own. The address is therefore unknown here, and @ORIGIN@ stands in for it
    // until engines() runs.
    void engines_data() {
        QTest::addColumn<QString>("typed");   // @ORIGIN@ is the server
        QTest::addColumn<QByteArray>("line"); // the engine line, CR LF included; empty: none
        QTest::addColumn<QString>("message"); // a part of the one message; empty: none
        QTest::addColumn<QByteArrayList>("requested"); // the paths asked for, in order

        // The fields are parted by "|": name, address up to the search words, address after them,
        // encoding, then extras as key=value. Here the words go between "q=" and "&src=os".
        const QByteArray basic = "Loop Search|@ORIGIN@/search?q=|&src=os|utf-8|"
                                 "suggest=@ORIGIN@/suggest?q={searchTerms}\r\n";
        // Three fetches: the page, the description it links to, then /favicon.ico as the last
        // resort for an icon. That one gets a 404, and the engine still comes, without an icon=
        // field.
        QTest::newRow("a relative href")
            << QStringLiteral("@ORIGIN@/pages/relative.html") << basic << QString()
            << QByteArrayList{"/pages/relative.html", "/os/basic.xml", "/favicon.ico"};
        QTest::newRow("the page's <base>")
            << QStringLiteral("@ORIGIN@/pages/base.html") << basic << QString()
            << QByteArrayList{"/pages/base.html", "/os/basic.xml", "/favicon.ico"};
        // The list of paths is compared whole, so a fetch of the second link's description would
        // fail the row.
        QTest::newRow("two links: the first")
            << QStringLiteral("@ORIGIN@/pages/two.html") << basic << QString()
            << QByteArrayList{"/pages/two.html", "/os/basic.xml", "/favicon.ico"};
        // The first answer is itself a description, so it is used as it is and not fetched again.
        QTest::newRow("an address that is a description")
            << QStringLiteral("@ORIGIN@/os/second.xml")
            << QByteArray("Second|@ORIGIN@/second?q=||utf-8\r\n") << QString()
            << QByteArrayList{"/os/second.xml", "/favicon.ico"};
        QTest::newRow("a description sent as text/plain")
            << QStringLiteral("@ORIGIN@/os/as-text.xml") << basic << QString()
            << QByteArrayList{"/os/as-text.xml", "/favicon.ico"};
        QTest::newRow("the 1.0 namespace")
            << QStringLiteral("@ORIGIN@/os/ns10.xml")
            << QByteArray("Old Style|@ORIGIN@/old?q=||utf-8\r\n") << QString()
            << QByteArrayList{"/os/ns10.xml", "/favicon.ico"};
        // The name falls back to the host alone, without the port that the address carries.
        QTest::newRow("no ShortName: the host")
            << QStringLiteral("@ORIGIN@/os/no-shortname.xml")
            << QByteArray("127.0.0.1|@ORIGIN@/nameless?q=||utf-8\r\n") << QString()
            << QByteArrayList{"/os/no-shortname.xml", "/favicon.ico"};
        QTest::newRow("optional parameters are empty")
            << QStringLiteral("@ORIGIN@/os/optional.xml")
            << QByteArray("Optional|@ORIGIN@/opt?q=|&page=&lang=|utf-8\r\n") << QString()
            << QByteArrayList{"/os/optional.xml", "/favicon.ico"};
        // No encoding field follows the empty part after the words, unlike the utf-8 lines. The
        // windows-1252 row expects the same short form.
        QTest::newRow("ISO-8859-1")
            << QStringLiteral("@ORIGIN@/os/iso-8859-1.xml")
            << QByteArray("Encoded ISO-8859-1|@ORIGIN@/enc?q=|\r\n") << QString()
            << QByteArrayList{"/os/iso-8859-1.xml", "/favicon.ico"};
        QTest::newRow("windows-1252")
            << QStringLiteral("@ORIGIN@/os/windows-1252.xml")
            << QByteArray("Encoded windows-1252|@ORIGIN@/enc?q=|\r\n") << QString()
            << QByteArrayList{"/os/windows-1252.xml", "/favicon.ico"};

        // The icon.
        QTest::newRow("a square image")
            << QStringLiteral("@ORIGIN@/os/img-square.xml")
            << QByteArray("Pictured|@ORIGIN@/pictured?q=||utf-8|icon=127.0.0.1.png\r\n")
            << QString() << QByteArrayList{"/os/img-square.xml", "/img/square.png"};
        // The wide image comes first in the description, yet /img/wide.png is never asked for: the
        // choice is made before any image is loaded.
        QTest::newRow("square before non-square")
            << QStringLiteral("@ORIGIN@/os/img-both.xml")
            << QByteArray("Pictured|@ORIGIN@/pictured?q=||utf-8|icon=127.0.0.1.png\r\n")
            << QString() << QByteArrayList{"/os/img-both.xml", "/img/square.png"};
        QTest::newRow("a data: image")
            << QStringLiteral("@ORIGIN@/os/img-data.xml")
            << QByteArray("Pictured|@ORIGIN@/pictured?q=||utf-8|icon=127.0.0.1.png\r\n")
            << QString() << QByteArrayList{"/os/img-data.xml"};
        // The empty list means that the paths aren't compared for this row; the line without icon=
        // and the empty PNG are what it proves.
        QTest::newRow("a broken image: no icon, no error")
            << QStringLiteral("@ORIGIN@/os/img-broken.xml")
            << QByteArray("Pictured|@ORIGIN@/pictured?q=||utf-8\r\n") << QString()
            << QByteArrayList{};
        QTest::newRow("an oversized image: no icon, no error")
            << QStringLiteral("@ORIGIN@/os/img-huge.xml")
            << QByteArray("Pictured|@ORIGIN@/pictured?q=||utf-8\r\n") << QString()
            << QByteArrayList{};

        // Refusals: one message, no engine.
        QTest::newRow("no description: the example way")
            << QStringLiteral("@ORIGIN@/pages/none.html") << QByteArray()
            << QStringLiteral("Add the engine by example instead")
            << QByteArrayList{"/pages/none.html"};
        // A refused description ends the flow: no request for an icon follows, here and in the
        // refusals below.
        QTest::newRow("POST only") << QStringLiteral("@ORIGIN@/os/post-only.xml") << QByteArray()
                                   << QStringLiteral("POST") << QByteArrayList{"/os/post-only.xml"};
        QTest::newRow("{searchTerms} twice")
            << QStringLiteral("@ORIGIN@/os/terms-twice.xml") << QByteArray()
            << QStringLiteral("{searchTerms}") << QByteArrayList{"/os/terms-twice.xml"};
        QTest::newRow("{searchTerms} missing")
            << QStringLiteral("@ORIGIN@/os/terms-missing.xml") << QByteArray()
            << QStringLiteral("{searchTerms}") << QByteArrayList{"/os/terms-missing.xml"};
        QTest::newRow("Shift_JIS")
            << QStringLiteral("@ORIGIN@/os/shift_jis.xml") << QByteArray()
            << QStringLiteral("Shift_JIS") << QByteArrayList{"/os/shift_jis.xml"};
        // An empty part is contained in every message, so the row leaves the wording open.
        QTest::newRow("an entity bomb") << QStringLiteral("@ORIGIN@/os/bomb.xml") << QByteArray()
                                        << QString() << QByteArrayList{"/os/bomb.xml"};
        QTest::newRow("a 2 MB page")
            << QStringLiteral("@ORIGIN@/pages/big.html") << QByteArray()
            << QStringLiteral("larger than 1 MB") << QByteArrayList{"/pages/big.html"};
        QTest::newRow("a 300 KB description")
            << QStringLiteral("@ORIGIN@/pages/big-description.html") << QByteArray()
            << QStringLiteral("larger than 256 KB")
            << QByteArrayList{"/pages/big-description.html", "/os/big.xml"};
        QTest::newRow("a linked description that is not there")
            << QStringLiteral("@ORIGIN@/pages/missing-description.html") << QByteArray()
            << QStringLiteral("with error 404")
            << QByteArrayList{"/pages/missing-description.html", "/os/gone.xml"};
        // The body is a page with good links, but its type alone gets it refused. Compare the
        // description sent as text/plain, which is accepted.
        QTest::newRow("a page its server calls an image")
            << QStringLiteral("@ORIGIN@/pages/picture") << QByteArray()
            << QStringLiteral("is no web page (its server calls it image/png)")
            << QByteArrayList{"/pages/picture"};
        // The server logs the request and keeps the connection open, so only the flow's timeout,
        // 1,500 ms in engines(), can end this row.
        QTest::newRow("a server that never answers")
            << QStringLiteral("@ORIGIN@/pages/silent.html") << QByteArray()
            << QStringLiteral("did not answer in time") << QByteArrayList{"/pages/silent.html"};
        // https -> http needs a TLS server; the fetcher's own test proves that rule.
        QTest::newRow("a redirect to another scheme")
            << QStringLiteral("@ORIGIN@/pages/to-ftp") << QByteArray()
            << QStringLiteral("which Seekstrip does not follow") << QByteArrayList{"/pages/to-ftp"};
        QTest::newRow("another scheme typed")
            << QStringLiteral("ftp://127.0.0.1/os/basic.xml") << QByteArray()
            << QStringLiteral("only from http and https addresses") << QByteArrayList{};
        QTest::newRow("no address")
            << QStringLiteral("http://") << QByteArray()
            << QStringLiteral("is not the address of a website") << QByteArrayList{};
    }
    void engines() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        QFETCH(QByteArrayList, requested);
        line.replace("@ORIGIN@", origin);

        const Outcome outcome =
            Run(typed.replace(QStringLiteral("@ORIGIN@"), QString::fromLatin1(origin)), 1'500);
        if (!line.isEmpty()) {
            // Has to come before the engine is read: QVERIFY2 leaves the function when there is
            // none, and prints the flow's message as the reason.
            QVERIFY2(outcome.engine, qPrintable(outcome.message));
            QCOMPARE(LineOf(*outcome.engine), line);
            // The icon's file name and its PNG bytes come together or not at all; a name alone
            // would leave the engine line pointing to a picture nobody has.
            QCOMPARE(outcome.engine->IconFile.isEmpty(), outcome.png.isEmpty());
            if (!outcome.png.isEmpty())
                QVERIFY(outcome.png.startsWith("\x89PNG"));
        } else {
            QVERIFY(!outcome.engine);
            QVERIFY(!outcome.message.isEmpty());
            QVERIFY2(outcome.message.contains(message), qPrintable(outcome.message));
        }
        // An empty list here: icon fetches whose path the icon fetcher decides.
        if (!requested.isEmpty() || typed.startsWith(QLatin1String("ftp")) ||
            typed == QLatin1String("http://"))
            QCOMPARE(server->Paths(), requested);
        // Nothing but plain GETs.
        for (const loopback::Request& request : server->Requests())
            QCOMPARE(request.method, QByteArray("GET"));
    }

    void cancelStopsEverything() {
        web::EngineFromWebsite flow(*fetcher);
        QSignalSpy found(&flow, &web::EngineFromWebsite::Found);
        QSignalSpy failed(&flow, &web::EngineFromWebsite::Failed);
        flow.Start(QString::fromLatin1(origin + "/pages/silent.html"));
        // Waits until the server has read the request, so that Cancel hits a fetch under way and
        // not one still to start.
        QTRY_COMPARE(server->Requests().size(), 1);
        QVERIFY(flow.IsRunning());
        flow.Cancel();
        // Checked with no event loop in between: the flow must count as stopped as soon as Cancel
        // returns.
        QVERIFY(!flow.IsRunning());
        // Gives a late signal time to arrive; the spies were set up before Start, so they would
        // have caught one at any point.
        QTest::qWait(300);
        QCOMPARE(found.size() + failed.size(), 0);
    }

    void typedAddresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address"); // empty: none
        QTest::newRow("a host") << QStringLiteral(" example.org ")
                                << QStringLiteral("https://example.org");
        // Read as a plain URL, "example.org" would be the scheme and "8080/find" the path, so a
        // host with a port needs to be told apart from a real scheme.
        QTest::newRow("a host and port") << QStringLiteral("example.org:8080/find")
                                         << QStringLiteral("https://example.org:8080/find");
        QTest::newRow("http kept") << QStringLiteral("http://example.org/a?b=c")
                                   << QStringLiteral("http://example.org/a?b=c");
        // Turning a typed text into an address doesn't judge the scheme; the flow refuses ftp
        // later, as a row of engines_data shows.
        QTest::newRow("another scheme kept")
            << QStringLiteral("ftp://example.org/") << QStringLiteral("ftp://example.org/");
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
        // Three slashes leave the host empty, and an address without a host counts as none.
        QTest::newRow("no host") << QStringLiteral("https:///x") << QString();
    }
    void typedAddresses() {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        const std::optional<QUrl> url = web::AddressFromTyped(typed);
        QCOMPARE(url.has_value(), !address.isEmpty());
        if (url)
            QCOMPARE(url->toString(), address);
    }
};

// No GUI application is needed: QImage draws and writes the icons without one, and the sockets and
// timers need only the core event loop.
QTEST_GUILESS_MAIN(tst_EngineFromWebsite)
#include "tst_EngineFromWebsite.moc"
