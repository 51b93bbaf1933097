// The icon fetch against sites on the loopback: the description's image, else the site's
// /favicon.ico, each asked for once, each answer checked before it is taken.

#include "IconSites.h"
#include "platform/network/NetworkFetcher.h"
#include "web/IconFetch.h"

#include <QSignalSpy>

using namespace icon_sites;

// Each row gets a new fetcher and new sites, so the paths a server has recorded come from that row
// alone and can be compared as a whole list.
class tst_IconFetch : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::net::Fetcher> network;
    std::unique_ptr<IconSites> sites;

  private slots:
    void init() {
        network = platform::net::CreateNetworkFetcher();
        sites = std::make_unique<IconSites>();
    }
    // Runs after failed rows too. The IconFetch is a local of the test, so it is gone before the
    // fetcher it refers to.
    void cleanup() {
        sites.reset();
        network.reset();
    }

    void fetch_data() {
        QTest::addColumn<int>("site");      // of IconSites::All()
        QTest::addColumn<QString>("image"); // the description's image: a path, data: or none
        QTest::addColumn<QColor>("color");  // invalid: no icon
        QTest::addColumn<QByteArrayList>("requests");
        QTest::newRow("description's image")
            << 0 << u"/icon.png"_qs << QColor(Qt::red) << QByteArrayList{"/icon.png"};
        QTest::newRow("no image: favicon")
            << 0 << QString() << QColor(Qt::blue) << QByteArrayList{"/favicon.ico"};
        QTest::newRow("only a favicon")
            << 1 << QString() << QColor(Qt::green) << QByteArrayList{"/favicon.ico"};
        QTest::newRow("nothing") << 2 << QString() << QColor() << QByteArrayList{"/favicon.ico"};
        QTest::newRow("image missing, then favicon") << 1 << u"/none.png"_qs << QColor(Qt::green)
                                                     << QByteArrayList{"/none.png", "/favicon.ico"};
        QTest::newRow("broken image, then favicon") << 3 << u"/bad.png"_qs << QColor(Qt::yellow)
                                                    << QByteArrayList{"/bad.png", "/favicon.ico"};
        // The image and the fallback are the same address here; after the first failure it must
        // not be asked for again.
        QTest::newRow("the favicon as the image: asked once")
            << 2 << u"/favicon.ico"_qs << QColor() << QByteArrayList{"/favicon.ico"};
        QTest::newRow("data: image, no request")
            << 4 << u"data:"_qs << QColor(Qt::cyan) << QByteArrayList{};
    }

    void fetch() {
        QFETCH(int, site);
        QFETCH(QString, image);
        QFETCH(QColor, color);
        QFETCH(QByteArrayList, requests);
        loopback::Server& server = *sites->All()[site];
        QList<web::DescriptionImage> images;
        // The bare word from the table becomes a full address around a cyan PNG, which the
        // expected colour then identifies.
        if (image == u"data:"_qs) {
            images.append({QUrl(QStringLiteral("data:image/png;base64,") +
                                QString::fromLatin1(Png(Qt::cyan).toBase64())),
                           16, 16});
        } else if (!image.isEmpty()) {
            // A square 16 x 16 claim, so that the image's size is no reason to pass it over.
            images.append({server.Url(image), 16, 16});
        }
        web::IconFetch fetch(*network);
        QSignalSpy done(&fetch, &web::IconFetch::Done);
        fetch.Start(server.Url(u"/search?q=x"_qs), images);
        QCOMPARE(done.size(), 0); // never within Start
        // The time covers up to two requests in a row, the image and then the favicon.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
        QCOMPARE(PictureColor(done[0][0].toByteArray()), color);
        QCOMPARE(done[0][0].toByteArray().isEmpty(), !color.isValid());
        // Compares order and number as well, so a repeated or needless request fails the row.
        QCOMPARE(server.Paths(), requests);
        // Keeps the event loop running a little longer, so that a second Done would be caught by
        // the next line.
        QTest::qWait(50);
        QCOMPARE(done.size(), 1);
    }

    // Cancelled while the site keeps it waiting, it says nothing more.
    void cancelled() {
        // Must be set before Start, or the site could answer first.
        sites->bare->NeverAnswer("/favicon.ico");
        web::IconFetch fetch(*network);
        QSignalSpy done(&fetch, &web::IconFetch::Done);
        fetch.Start(sites->bare->Url(), {});
        // Waits until the request has reached the site, so that Cancel meets a fetch under way and
        // not one still to be sent.
        QTRY_COMPARE(sites->bare->Requests().size(), 1);
        fetch.Cancel();
        // Gives a late Done time to arrive before the count is checked.
        QTest::qWait(200);
        QCOMPARE(done.size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_IconFetch)
#include "tst_IconFetch.moc"
