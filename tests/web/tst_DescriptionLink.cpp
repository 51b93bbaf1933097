/*
 * Feeds whole pages and small XML bodies, built in memory, to two functions and compares what they
 * give back. web::FindDescriptionLink gets a page and that page's own address, and returns the
 * absolute address of its search description or nothing. web::IsDescription tells from the bytes
 * of a body whether it is such a description. Each table function fills rows that the test of the
 * same name then fetches one at a time. The limit on how far a page is searched has a test of its
 * own, since it needs a body sized to the byte.
 */
#include "web/DescriptionLink.h"

#include <QTest>

// Pages as sites write them, and the description address the program must take from
// each (empty: none).
class tst_DescriptionLink : public QObject {
    Q_OBJECT

  private slots:
    void findsTheLink_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("expected");

        // Joined into a row, this QByteArray makes the whole expression a QByteArray, as the page
        // column demands. Rows that do without it wrap their text in QByteArray(...), because Qt
        // Test stores a bare literal as a QString.
        const QByteArray type = "type=\"application/opensearchdescription+xml\"";
        QTest::newRow("absolute href")
            << "<html><head><link rel=\"search\" " + type +
                   " href=\"https://example.org/os.xml\" title=\"Example\"></head></html>"
            << u"https://example.org/os.xml"_qs;
        // Resolved against the page address in findsTheLink: from /dir/page.html, "../" climbs out
        // of /dir/ to the root.
        QTest::newRow("relative href")
            << "<head><link rel=\"search\" " + type + " href=\"../opensearch.xml\"></head>"
            << u"https://example.com/opensearch.xml"_qs;
        QTest::newRow("root-relative href")
            << "<link rel=search " + type + " href=/os.xml>" << u"https://example.com/os.xml"_qs;
        QTest::newRow("base before the link")
            << "<head><base href=\"https://cdn.example.net/static/\"><link rel=\"search\" " + type +
                   " href=\"os.xml\"></head>"
            << u"https://cdn.example.net/static/os.xml"_qs;
        // The base counts for links that stand before it too, so a link can't be resolved until
        // the search for a base is done.
        QTest::newRow("relative base after the link")
            << "<link rel=\"search\" " + type + " href=\"os.xml\"><base href=\"/other/\">"
            << u"https://example.com/other/os.xml"_qs;
        QTest::newRow("second base ignored")
            << "<base href=\"/one/\"><base href=\"/two/\"><link rel=search " + type +
                   " href=os.xml>"
            << u"https://example.com/one/os.xml"_qs;
        // With the base dropped, os.xml resolves against the page itself, hence /dir/ in the
        // expected address.
        QTest::newRow("base of another scheme ignored")
            << "<base href=\"javascript:alert(1)\"><link rel=search " + type + " href=os.xml>"
            << u"https://example.com/dir/os.xml"_qs;
        QTest::newRow("two links: the first wins")
            << "<link rel=\"search\" " + type +
                   " href=\"/first.xml\" title=\"A\">\n"
                   "<link rel=\"search\" " +
                   type + " href=\"/second.xml\" title=\"B\">"
            << u"https://example.com/first.xml"_qs;
        QTest::newRow("attributes in another order, single quotes")
            << QByteArray(
                   "<link href='/os.xml' title='x' type='application/opensearchdescription+xml' "
                   "rel='search'/>")
            << u"https://example.com/os.xml"_qs;
        QTest::newRow("upper case tag, rel and type")
            << QByteArray("<LINK REL=\"Search\" TYPE=\"Application/OpenSearchDescription+XML\" "
                          "HREF=\"/os.xml\">")
            << u"https://example.com/os.xml"_qs;
        // rel is split at any run of blanks, tabs included, and one token equal to "search" is
        // enough. The "searcher" row below shows that the whole token must match, not its start.
        QTest::newRow("rel as a token list")
            << "<link rel=\"alternate  search\tnext\" " + type + " href=\"/os.xml\">"
            << u"https://example.com/os.xml"_qs;
        QTest::newRow("type with a parameter")
            << QByteArray("<link rel=search type=\"application/opensearchdescription+xml; "
                          "charset=utf-8\" href=/os.xml>")
            << u"https://example.com/os.xml"_qs;
        // Both spellings of the ampersand, named and numeric, are decoded before the address is
        // resolved; otherwise the query would carry "amp;b=2".
        QTest::newRow("&amp; in href")
            << "<link rel=search " + type + " href=\"/os.xml?a=1&amp;b=2&#38;c=3\">"
            << u"https://example.com/os.xml?a=1&b=2&c=3"_qs;
        QTest::newRow("blanks around href")
            << "<link rel=search " + type + " href=\"  /os.xml \n\">"
            << u"https://example.com/os.xml"_qs;
        QTest::newRow("link in the body")
            << "<body>" + QByteArray(5000, 'x') + "<p><link rel=search " + type +
                   " href=/late.xml></body>"
            << u"https://example.com/late.xml"_qs;
        QTest::newRow("alternate link is not search")
            << QByteArray("<link rel=\"alternate\" type=\"application/opensearchdescription+xml\" "
                          "href=\"/os.xml\">")
            << QString();
        QTest::newRow("rel searcher is not search")
            << "<link rel=\"searcher\" " + type + " href=\"/os.xml\">" << QString();
        QTest::newRow("other type")
            << QByteArray("<link rel=search type=\"application/rss+xml\" href=\"/feed\">")
            << QString();
        QTest::newRow("link inside a comment")
            << "<!-- <link rel=search " + type + " href=/old.xml> --><link rel=search " + type +
                   " href=/new.xml>"
            << u"https://example.com/new.xml"_qs;
        QTest::newRow("link written by a script")
            << "<script>document.write('<link rel=search " + type +
                   " href=/js.xml>')</script><link rel=search " + type + " href=/real.xml>"
            << u"https://example.com/real.xml"_qs;
        // An href with a scheme that can't be fetched doesn't end the search: the next matching
        // link is tried. When no other follows, as in the ftp row, there is no address.
        QTest::newRow("javascript href passed over")
            << "<link rel=search " + type + " href=\"javascript:void(0)\"><link rel=search " +
                   type + " href=/os.xml>"
            << u"https://example.com/os.xml"_qs;
        QTest::newRow("ftp only") << "<link rel=search " + type + " href=\"ftp://example.com/os\">"
                                  << QString();
        QTest::newRow("empty href") << "<link rel=search " + type + " href=\"\">" << QString();
        // Without its closing ">" the tag doesn't count, though its href looks complete.
        // looksOnlyAtTheFirstMegabyte relies on this.
        QTest::newRow("tag cut off by the end of the page")
            << "<link rel=search " + type + " href=/os.xml" << QString();
        // 512 * 1024 bytes stay inside the first megabyte, so the link must still be found after a
        // long value in which no ampersand starts a character reference.
        QTest::newRow("half a megabyte of ampersands before the link")
            << "<a title=\"" + QByteArray(512 * 1024, '&') + "\">x</a><link rel=search " + type +
                   " href=/os.xml>"
            << u"https://example.com/os.xml"_qs;
        QTest::newRow("no links") << QByteArray("<html><body>Hello</body></html>") << QString();
        QTest::newRow("empty page") << QByteArray() << QString();
    }
    void findsTheLink() {
        QFETCH(QByteArray, page);
        QFETCH(QString, expected);
        const std::optional<QUrl> found =
            web::FindDescriptionLink(page, QUrl(u"https://example.com/dir/page.html"_qs));
        // An empty expected string stands for "no address". QCOMPARE leaves the function when it
        // fails, so a link found where none was expected stops here and isn't compared as text.
        QCOMPARE(found.has_value(), !expected.isEmpty());
        if (found)
            QCOMPARE(found->toString(), expected);
    }

    // The first megabyte is searched, not the rest: a page never sends more.
    void looksOnlyAtTheFirstMegabyte() {
        const QByteArray link = "<link rel=search type=application/opensearchdescription+xml "
                                "href=/os.xml>";
        const QUrl page(u"http://example.com/"_qs);
        // Exactly 1,048,576 bytes: the blanks fill what the link leaves over, so its ">" is the
        // last byte searched.
        QByteArray body = QByteArray(1024 * 1024 - link.size(), ' ') + link;
        QCOMPARE(web::FindDescriptionLink(body, page), QUrl(u"http://example.com/os.xml"_qs));
        // One blank more pushes that ">" to byte 1,048,577, out of reach. The tag is then cut off
        // and there is no link.
        body.prepend(' ');
        QCOMPARE(web::FindDescriptionLink(body, page), std::nullopt);
    }

    void recognisesADescription_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isDescription");

        QTest::newRow("1.1") << QByteArray("<?xml version=\"1.0\"?>\n<OpenSearchDescription "
                                           "xmlns=\"http://a9.com/-/spec/opensearch/1.1/\"/>")
                             << true;
        QTest::newRow("1.0 namespace, blank lines first")
            << QByteArray(
                   "\n\n<OpenSearchDescription "
                   "xmlns=\"http://a9.com/-/spec/opensearchrss/1.0/\"></OpenSearchDescription>")
            << true;
        // The prefix doesn't matter: the root counts by its local name and the namespace the
        // prefix stands for. The next row has the right name but no namespace and is refused.
        QTest::newRow("prefixed root")
            << QByteArray("<os:OpenSearchDescription "
                          "xmlns:os=\"http://a9.com/-/spec/opensearch/1.1/\"/>")
            << true;
        QTest::newRow("root without the namespace")
            << QByteArray("<OpenSearchDescription/>") << false;
        QTest::newRow("an HTML page")
            << QByteArray("<!DOCTYPE html><html><head></head></html>") << false;
        QTest::newRow("text") << QByteArray("OpenSearchDescription") << false;
    }
    void recognisesADescription() {
        QFETCH(QByteArray, body);
        QFETCH(bool, isDescription);
        QCOMPARE(web::IsDescription(body), isDescription);
    }
};

QTEST_GUILESS_MAIN(tst_DescriptionLink)
#include "tst_DescriptionLink.moc"
