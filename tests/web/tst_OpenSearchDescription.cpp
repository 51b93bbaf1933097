/*
 * Feeds web::ReadDescription XML built in memory and compares the engine it returns, or the exact
 * refusal text, with a table; then checks the images it lists and the one web::ChooseImage takes
 * from such a list. The small builders wrap a row's elements in a complete document, so a row
 * shows just what sets it apart. All descriptions are read as if they came from one fixed address,
 * which supplies the base for relative addresses and the host used as a fallback name.
 */
#include "web/OpenSearchDescription.h"

#include <QTest>

using modSearch::QueryCharset;

namespace {

// The folder and the host both matter to the expected values: "../find" leaves /tools/, "/suggest"
// starts at the root, and a description without a usable name is called search.example.com.
const QUrl DescriptionAddress(u"https://search.example.com/tools/opensearch.xml"_qs);

QByteArray Description(const QByteArray& children,
                       const QByteArray& ns = "http://a9.com/-/spec/opensearch/1.1/") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OpenSearchDescription xmlns=\"" + ns +
           "\">\n" + children + "\n</OpenSearchDescription>\n";
}

// `more` is put straight after the closing quote of the template, so it has to begin with its own
// blank.
QByteArray HtmlUrl(const QByteArray& templateText, const QByteArray& more = {}) {
    return "<Url type=\"text/html\" template=\"" + templateText + "\"" + more + "/>";
}

// The blanks at both ends are there to be trimmed: rows using this expect "Example Search".
const QByteArray Named = "<ShortName> Example Search </ShortName>";

} // namespace

// Holds no state: each row carries its whole document, so rows can be run alone or in another
// order.
class tst_OpenSearchDescription : public QObject {
    Q_OBJECT

  private slots:
    // Each row: the description, and the engine it gives (name, prefix, suffix, character
    // set, suggestion address) or the refusal.
    void reads_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("engine"); // name, prefix, suffix, charset, suggest
        QTest::addColumn<QString>("refusal");

        const QString utf8 = u"utf-8"_qs;
        const QString cp1252 = u"windows-1252"_qs;
        // The template is split at {searchTerms}: what stands before it is the prefix, what
        // follows the suffix, with &amp; already decoded to &.
        QTest::newRow("plain 1.1")
            << Description(Named + HtmlUrl("https://example.com/search?q={searchTerms}&amp;src=os"))
            << QStringList{u"Example Search"_qs, u"https://example.com/search?q="_qs, u"&src=os"_qs,
                           utf8, QString()}
            << QString();
        QTest::newRow("1.0 namespace")
            << Description(Named + HtmlUrl("http://example.com/s?q={searchTerms}"),
                           "http://a9.com/-/spec/opensearchdescription/1.0/")
            << QStringList{u"Example Search"_qs, u"http://example.com/s?q="_qs, QString(), utf8,
                           QString()}
            << QString();
        QTest::newRow("1.0 results namespace on the description")
            << Description(Named + HtmlUrl("http://example.com/s?q={searchTerms}"),
                           "http://a9.com/-/spec/opensearchrss/1.0/")
            << QStringList{u"Example Search"_qs, u"http://example.com/s?q="_qs, QString(), utf8,
                           QString()}
            << QString();
        // The fallback is the host the description came from, search.example.com, not the
        // template's example.com.
        QTest::newRow("no ShortName: the host")
            << Description(HtmlUrl("https://example.com/?q={searchTerms}"))
            << QStringList{u"search.example.com"_qs, u"https://example.com/?q="_qs, QString(), utf8,
                           QString()}
            << QString();
        // A site's name as a reader sees it: nothing hidden or reordered, one line, no page.
        const QByteArray plain = HtmlUrl("https://example.com/?q={searchTerms}");
        // The four fields after the name, shared by the rows below, which differ in the name
        // alone.
        const QStringList rest{u"https://example.com/?q="_qs, QString(), utf8, QString()};
        // Covers a zero-width space, a soft hyphen, a right-to-left override and a pair of isolate
        // marks. One of them is written as a character reference, so the clean-up has to work on
        // the decoded text, not on the raw XML.
        QTest::newRow("hidden and reordering characters left out")
            << Description("<ShortName>Ex\u200bam\u00adple\u202e Se&#x2066;arch\u2069"
                           "</ShortName>" +
                           plain)
            << QStringList{u"Example Search"_qs} + rest << QString();
        // Line feed, tab, line separator and blank follow one another and become a single blank;
        // the paragraph separator at the end goes altogether. A line feed in a name is thus
        // smoothed out, while one in the template is refused further down.
        QTest::newRow("line breaks, tabs and separators one blank")
            << Description("<ShortName>Example&#10;\t\u2028 Search\u2029</ShortName>" + plain)
            << QStringList{u"Example Search"_qs} + rest << QString();
        // The cut adds no dots or other mark: 10,000 letters become exactly 64.
        QTest::newRow("a long name cut at 64")
            << Description("<ShortName>" + QByteArray(10'000, 'n') + "</ShortName>" + plain)
            << QStringList{QString(64, u'n')} + rest << QString();
        // The last character takes two UTF-16 units, so the name has 65. A cut at 64 would leave
        // half of the pair, hence 63 letters are expected.
        QTest::newRow("not cut inside a character that takes two")
            << Description("<ShortName>" + QByteArray(63, 'n') + "\U0001f50d</ShortName>" + plain)
            << QStringList{QString(63, u'n')} + rest << QString();
        // Once the hidden characters are gone the name is empty, and the result is the same as
        // with no ShortName at all.
        QTest::newRow("nothing visible: the host")
            << Description("<ShortName>\u200b\u202e</ShortName>" + plain)
            << QStringList{u"search.example.com"_qs} + rest << QString();
        // Resolved against /tools/opensearch.xml, "../find" gives /find on the description's host.
        // The {searchTerms} mark has to come through the resolving intact for the split to work.
        QTest::newRow("relative template")
            << Description(Named + HtmlUrl("../find?q={searchTerms}&amp;x=1"))
            << QStringList{u"Example Search"_qs, u"https://search.example.com/find?q="_qs,
                           u"&x=1"_qs, utf8, QString()}
            << QString();
        QTest::newRow("words in the path")
            << Description(Named + HtmlUrl("https://example.com/wiki/{searchTerms}"))
            << QStringList{u"Example Search"_qs, u"https://example.com/wiki/"_qs, QString(), utf8,
                           QString()}
            << QString();
        // Required parameters are filled with fixed values: 20 results, first index and page 1,
        // language *. {inputEncoding} repeats the spelling of the InputEncoding element.
        QTest::newRow("other parameters get their defaults")
            << Description(Named + "<InputEncoding>UTF-8</InputEncoding>" +
                           HtmlUrl("https://example.com/?q={searchTerms}&amp;n={count}&amp;"
                                   "i={startIndex}&amp;p={startPage}&amp;l={language}&amp;"
                                   "ie={inputEncoding}&amp;oe={outputEncoding}"))
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs,
                           u"&n=20&i=1&p=1&l=*&ie=UTF-8&oe=UTF-8"_qs, utf8, QString()}
            << QString();
        // The attributes of the Url element replace the usual 1 for the first index and the first
        // page.
        QTest::newRow("offsets from the Url")
            << Description(Named + HtmlUrl("https://example.com/?q={searchTerms}&amp;i={startIndex}"
                                           "&amp;p={startPage}",
                                           " indexOffset=\"0\" pageOffset=\"3\""))
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs, u"&i=0&p=3"_qs,
                           utf8, QString()}
            << QString();
        // The question mark makes a parameter optional. It is emptied even where a default exists,
        // as for count, and even where the name is unknown, as for geo:box; the same unknown name
        // without the mark would be a reason to refuse.
        QTest::newRow("optional parameters become empty")
            << Description(Named +
                           HtmlUrl("https://example.com/?q={searchTerms}&amp;lang={language?}"
                                   "&amp;c={count?}&amp;g={geo:box?}"))
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs, u"&lang=&c=&g="_qs,
                           utf8, QString()}
            << QString();
        // The POST address comes first and lacks {searchTerms}, yet neither fact may lead to a
        // refusal, since a usable GET address follows. "GET" in capitals must count as get.
        QTest::newRow("method get in capitals, POST Url first")
            << Description(Named + HtmlUrl("https://example.com/post", " method=\"post\"") +
                           HtmlUrl("https://example.com/get?q={searchTerms}", " method=\"GET\""))
            << QStringList{u"Example Search"_qs, u"https://example.com/get?q="_qs, QString(), utf8,
                           QString()}
            << QString();
        // Searches are sent as windows-1252, which has the same printable characters as ISO-8859-1
        // and some more, while the address goes on naming the character set the site declared.
        QTest::newRow("InputEncoding ISO-8859-1")
            << Description(Named + "<InputEncoding>ISO-8859-1</InputEncoding>" +
                           HtmlUrl("https://example.com/?q={searchTerms}&amp;ie={inputEncoding}"))
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs,
                           u"&ie=ISO-8859-1"_qs, cp1252, QString()}
            << QString();
        QTest::newRow("InputEncoding windows-1252")
            << Description(Named + "<InputEncoding>Windows-1252</InputEncoding>" +
                           HtmlUrl("https://example.com/?q={searchTerms}"))
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs, QString(), cp1252,
                           QString()}
            << QString();
        // Order does not decide: UTF-8 is taken though it comes last, after one set that cannot be
        // sent and one that can. {inputEncoding} then names the set taken, not the first in the
        // list.
        QTest::newRow("UTF-8 among others wins")
            << Description(Named +
                           "<InputEncoding>Shift_JIS</InputEncoding>"
                           "<InputEncoding>ISO-8859-1</InputEncoding>"
                           "<InputEncoding>utf-8</InputEncoding>" +
                           HtmlUrl("https://example.com/?q={searchTerms}&amp;ie={inputEncoding}"))
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs, u"&ie=utf-8"_qs,
                           utf8, QString()}
            << QString();
        // Unlike the search address, the suggestion address stays in one piece and keeps its
        // {searchTerms} mark. Its other parameters are filled in the same way: count becomes 20
        // and the optional language becomes empty.
        QTest::newRow("suggestions")
            << Description(
                   Named + HtmlUrl("https://example.com/?q={searchTerms}") +
                   "<Url type=\"application/x-suggestions+json\" "
                   "template=\"/suggest?q={searchTerms}&amp;n={count}&amp;hl={language?}\"/>")
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs, QString(), utf8,
                           u"https://search.example.com/suggest?q={searchTerms}&n=20&hl="_qs}
            << QString();
        // Lacking {searchTerms}, this address is useless, but that costs the engine just its
        // suggestions; the same lack in the search address refuses the whole description.
        QTest::newRow("a broken suggestion address is left out")
            << Description(Named + HtmlUrl("https://example.com/?q={searchTerms}") +
                           "<Url type=\"application/x-suggestions+json\" "
                           "template=\"https://example.com/suggest\"/>")
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs, QString(), utf8,
                           QString()}
            << QString();
        // The foreign element stands before the name and the address, so reading has to go on past
        // it and its text.
        QTest::newRow("elements of other namespaces skipped")
            << Description(
                   "<moz:SearchForm xmlns:moz=\"http://www.mozilla.org/2006/browser/search/\">"
                   "x</moz:SearchForm>" +
                   Named + HtmlUrl("https://example.com/?q={searchTerms}"))
            << QStringList{u"Example Search"_qs, u"https://example.com/?q="_qs, QString(), utf8,
                           QString()}
            << QString();

        // Refused rows share this empty list; reads() returns before it compares an engine when
        // there is no description.
        const QStringList refused;
        // The address lacks {searchTerms} as well, so the row also fixes which reason is given:
        // the method.
        QTest::newRow("POST only")
            << Description(Named + HtmlUrl("https://example.com/search", " method=\"POST\""))
            << refused
            << u"The site's search form sends its searches by POST, which Seekstrip cannot do: "
               "it opens a search as an address in the web browser."_qs;
        // The template is complete, but its type is a feed and not a page, so it does not count as
        // a search address.
        QTest::newRow("no page of results")
            << Description(Named + "<Url type=\"application/rss+xml\" "
                                   "template=\"https://example.com/rss?q={searchTerms}\"/>")
            << refused
            << u"The site's search description has no address for a page of search results."_qs;
        QTest::newRow("searchTerms missing")
            << Description(Named + HtmlUrl("https://example.com/search")) << refused
            << u"The site's search address has no place for the search words ({searchTerms})."_qs;
        QTest::newRow("searchTerms twice")
            << Description(Named +
                           HtmlUrl("https://example.com/?q={searchTerms}&amp;again={searchTerms}"))
            << refused
            << u"The site's search address holds the search words ({searchTerms}) more than once."_qs;
        QTest::newRow("unknown required parameter")
            << Description(Named + HtmlUrl("https://example.com/?q={searchTerms}&amp;key={apiKey}"))
            << refused
            << u"The site's search address needs a value Seekstrip does not know: {apiKey}."_qs;
        // Here the unsupported set stands alone; beside UTF-8, as in the row further up, it does
        // no harm.
        QTest::newRow("InputEncoding Shift_JIS")
            << Description(Named + "<InputEncoding>Shift_JIS</InputEncoding>" +
                           HtmlUrl("https://example.jp/?q={searchTerms}"))
            << refused
            << u"The site reads searches in the character set \"Shift_JIS\", which Seekstrip "
               "cannot send: it sends searches in UTF-8 or Windows-1252."_qs;
        // At 200 KB the document stays under the size limit, so the braces do reach the template
        // reader. A search for the closing brace that ran to the end again from each opening one
        // would take about 20 billion steps.
        QTest::newRow("braces without end")
            << Description(Named + HtmlUrl(QByteArray(200 * 1024, '{'))) << refused
            << u"The site's search address has no place for the search words ({searchTerms})."_qs;
        // One closing brace at the very end must not turn the whole run into a parameter name: the
        // expected reason is still the missing place for the words.
        QTest::newRow("braces closed only at the end")
            << Description(Named + HtmlUrl(QByteArray(200 * 1024, '{') + "}")) << refused
            << u"The site's search address has no place for the search words ({searchTerms})."_qs;
        // {searchTerms} is present once, so the scheme is what is left to refuse.
        QTest::newRow("template of another scheme")
            << Description(Named + HtmlUrl("javascript:search('{searchTerms}')")) << refused
            << u"The site's search address is not a web address (http or https) with the search "
               "words after the site's name."_qs;
        // The scheme is right this time, but the words would choose the host that is asked, so the
        // same refusal is expected.
        QTest::newRow("words in the host name")
            << Description(Named + HtmlUrl("https://{searchTerms}.example.com/")) << refused
            << u"The site's search address is not a web address (http or https) with the search "
               "words after the site's name."_qs;
        QTest::newRow("bar in the name")
            << Description("<ShortName>A | B</ShortName>" +
                           HtmlUrl("https://example.com/?q={searchTerms}"))
            << refused
            << u"The site's name for its search holds a character an engine cannot keep (| or a "
               "line break)."_qs;
        // Written as a reference on purpose: an XML parser turns a plain line break in an
        // attribute into a blank, while &#10; arrives as a real line feed.
        QTest::newRow("line feed in the template")
            << Description(Named + HtmlUrl("https://example.com/?q={searchTerms}&#10;x")) << refused
            << u"The site's search address holds a character an engine cannot keep (| or a line "
               "break)."_qs;
        // Each entity from b to f repeats the one before it ten times, so &f; would stand for
        // 100,000 copies of a. The expected reason is the document type itself, not the size of
        // the text.
        QTest::newRow("entity bomb")
            << QByteArray(
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE OpenSearchDescription [\n"
                   "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                   "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
                   "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
                   "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n]>\n"
                   "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">"
                   "<ShortName>&f;</ShortName>"
                   "<Url type=\"text/html\" template=\"https://example.com/?q={searchTerms}\"/>"
                   "</OpenSearchDescription>")
            << refused
            << u"The site's search description declares a document type (DTD), which Seekstrip "
               "does not read."_qs;
        // The entity points at a local file, but the reason given is again the declaration and not
        // anything about that file.
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE OpenSearchDescription [\n"
                          "<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                          "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">"
                          "<ShortName>&x;</ShortName></OpenSearchDescription>")
            << refused
            << u"The site's search description declares a document type (DTD), which Seekstrip "
               "does not read."_qs;
        // This page has a DOCTYPE too, yet the expected text is the one for a wrong kind of
        // document, so a bare DOCTYPE must not bring up the DTD refusal.
        QTest::newRow("an HTML page")
            << QByteArray("<!DOCTYPE html><html><body>Not here</body></html>") << refused
            << u"The site did not give an OpenSearch search description."_qs;
        // The element's name is right, but without one of the known namespaces the root is not
        // accepted.
        QTest::newRow("root without the namespace")
            << QByteArray(
                   "<OpenSearchDescription><Url type=\"text/html\" "
                   "template=\"https://example.com/?q={searchTerms}\"/></OpenSearchDescription>")
            << refused << u"The site did not give an OpenSearch search description."_qs;
        QTest::newRow("cut short")
            << Description(Named + HtmlUrl("https://example.com/?q={searchTerms}")).chopped(10)
            << refused << u"The site's search description is not valid XML (line 4)."_qs;
        // The padding is an XML comment, so the document is well-formed and complete, and its size
        // is the sole reason to refuse it.
        QTest::newRow("larger than 256 KB")
            << Description(Named + HtmlUrl("https://example.com/?q={searchTerms}") + "<!--" +
                           QByteArray(256 * 1024, 'x') + "-->")
            << refused << u"The site's search description is larger than 256 KB."_qs;
    }
    void reads() {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, engine);
        QFETCH(QString, refusal);

        const web::DescriptionResult result = web::ReadDescription(xml, DescriptionAddress);
        QCOMPARE(result.refusal, refusal);
        // Exactly one of the two is set: a description without a refusal, or a refusal without a
        // description.
        QCOMPARE(result.description.has_value(), refusal.isEmpty());
        if (!result.description)
            return;
        const modSearch::SearchEngine& read = result.description->engine;
        // Turns the character set into a word so that it fits the string list; any value other
        // than Utf8 shows as windows-1252.
        const QString charset =
            read.Charset == QueryCharset::Utf8 ? u"utf-8"_qs : u"windows-1252"_qs;
        // The inner parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into extra macro arguments.
        QCOMPARE((QStringList{read.Name, read.UrlPrefix, read.UrlSuffix, charset, read.SuggestUrl}),
                 engine);
        // The reader leaves the keyword and the icon file empty, whatever the description says.
        QCOMPARE(read.Keyword, QString());
        QCOMPARE(read.IconFile, QString());
    }

    // The images must come back in document order. The second has its attributes the other way
    // round, blanks about its address and a path relative to the site; the third gives no size,
    // which is read as 0 x 0.
    void readsImages() {
        const QByteArray xml = Description(
            Named + HtmlUrl("https://example.com/?q={searchTerms}") +
            "<Image width=\"64\" height=\"32\">https://example.com/wide.png</Image>\n"
            "<Image height=\"16\" width=\"16\" type=\"image/x-icon\"> /favicon.ico </Image>\n"
            "<Image>data:image/png;base64,iVBORw0KGgo=</Image>");
        const web::DescriptionResult result = web::ReadDescription(xml, DescriptionAddress);
        // Ends the test with the refusal as its message, before the optional is dereferenced.
        QVERIFY2(result.description, qPrintable(result.refusal));
        // A reference into `result`, which therefore has to live as long as `images` is used.
        const QList<web::DescriptionImage>& images = result.description->images;
        QCOMPARE(images.size(), 3);
        QCOMPARE(images[0].url, QUrl(u"https://example.com/wide.png"_qs));
        QCOMPARE((QList<int>{images[0].width, images[0].height}), (QList<int>{64, 32}));
        QCOMPARE(images[1].url, QUrl(u"https://search.example.com/favicon.ico"_qs));
        QCOMPARE((QList<int>{images[1].width, images[1].height}), (QList<int>{16, 16}));
        QCOMPARE(images[2].url.scheme(), u"data"_qs);
        QCOMPARE((QList<int>{images[2].width, images[2].height}), (QList<int>{0, 0}));
    }

    // An empty `chosen` means that no image may be taken. Where several images compete on shape or
    // size, the expected one is listed last, so taking the first would fail.
    void choosesAnImage_data() {
        QTest::addColumn<QList<web::DescriptionImage>>("images");
        QTest::addColumn<QString>("chosen");

        auto image = [](const char* url, int width, int height) {
            return web::DescriptionImage{QUrl(QString::fromLatin1(url)), width, height};
        };
        QTest::newRow("square icon size before a wide one")
            << QList{image("https://a.example/wide.png", 32, 16),
                     image("https://a.example/square.png", 32, 32)}
            << u"https://a.example/square.png"_qs;
        QTest::newRow("square and icon sized before a larger square")
            << QList{image("https://a.example/big.png", 128, 128),
                     image("https://a.example/icon.png", 16, 16)}
            << u"https://a.example/icon.png"_qs;
        // Shape outranks size: the 128 x 128 square wins although the wide image is the smaller
        // one.
        QTest::newRow("a larger square before a wide one")
            << QList{image("https://a.example/wide.png", 64, 32),
                     image("https://a.example/big.png", 128, 128)}
            << u"https://a.example/big.png"_qs;
        // 16 and 64 rank as equals, so both lie within icon size, and the larger gets no
        // preference; the order in the list decides.
        QTest::newRow("the first of equals") << QList{image("https://a.example/one.png", 16, 16),
                                                      image("https://a.example/two.png", 64, 64)}
                                             << u"https://a.example/one.png"_qs;
        QTest::newRow("data address") << QList{image("data:image/png;base64,AAAA", 16, 16)}
                                      << u"data:image/png;base64,AAAA"_qs;
        // 0 x 0 stands for an unknown size and must not be taken for a reason to drop the image.
        QTest::newRow("no size given still counts")
            << QList{image("http://a.example/i.png", 0, 0)} << u"http://a.example/i.png"_qs;
        // The first three have the better shape and size, but their schemes rule them out before
        // that counts, which leaves the wide https image.
        QTest::newRow("other schemes passed over")
            << QList{image("ftp://a.example/i.png", 16, 16), image("file:///etc/i.png", 16, 16),
                     image("javascript:x", 16, 16), image("https://a.example/wide.png", 40, 20)}
            << u"https://a.example/wide.png"_qs;
        // Too large an image is not taken even when there is no other.
        QTest::newRow("larger than an icon may be")
            << QList{image("https://a.example/huge.png", 512, 512)} << QString();
        QTest::newRow("none") << QList<web::DescriptionImage>() << QString();
    }
    void choosesAnImage() {
        QFETCH(QList<web::DescriptionImage>, images);
        QFETCH(QString, chosen);
        const std::optional<QUrl> url = web::ChooseImage(images);
        // Checked before the address is compared, so a missing or an unexpected choice fails here.
        QCOMPARE(url.has_value(), !chosen.isEmpty());
        if (url)
            QCOMPARE(url->toString(), chosen);
    }
};

// A core application is enough, as nothing in these tests opens a window.
QTEST_GUILESS_MAIN(tst_OpenSearchDescription)
#include "tst_OpenSearchDescription.moc"
