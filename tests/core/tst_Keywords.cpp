// Keywords typed in front of the search words: how the search box's text is read, and
// which keywords an engine may carry.

#include "CoreFixture.h"

#include <memory>

using namespace modSearch;

namespace {

// Builds an engine with a made-up address from its name; an empty keyword stands for an engine
// without one.
SearchEngine WithKeyword(const QString& name, const QString& keyword) {
    SearchEngine engine{name, u"https://"_qs + name + u".example/?q="_qs, QString()};
    engine.Keyword = keyword;
    return engine;
}

} // namespace

// Both tables name engines by their index in the Engines list that init builds, so a change to
// that list's order or length changes the expected numbers too.
class tst_Keywords : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

  private slots:
    void init() {
        core = std::make_unique<CoreFixture>();
        SearchEngine unlisted = WithKeyword(u"  "_qs, u"hidden"_qs); // no name: not in the box
        Engines = {WithKeyword(u"Plain"_qs, QString()), WithKeyword(u"Google"_qs, u"gg"_qs),
                   WithKeyword(u"Wikipedia"_qs, u"!w"_qs),
                   WithKeyword(u"Caf\u00e9"_qs, u"\u00e9t\u00e9"_qs),
                   // Written into the file by hand: the editor refuses both.
                   WithKeyword(u"Scheme"_qs, u"http:"_qs), WithKeyword(u"Spaced"_qs, u"a b"_qs),
                   unlisted,
                   // A second engine with Google's keyword: the first one wins.
                   WithKeyword(u"Google 2"_qs, u"GG"_qs)};
    }
    void cleanup() { core.reset(); }

    // "-1" in engine: no keyword search, the text is searched as it stands.
    void findKeywordSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("words");

        QTest::newRow("keyword and words") << u"gg caf\u00e9"_qs << 1 << u"caf\u00e9"_qs;
        QTest::newRow("any letter case") << u"GG linux"_qs << 1 << u"linux"_qs;
        QTest::newRow("mixed case, punctuation")
            << u"!W linux kernel"_qs << 2 << u"linux kernel"_qs;
        // Letter case is ignored beyond ASCII too: the typed capitals with accents match the small
        // ones of engine 3.
        QTest::newRow("accented keyword, other case")
            << u"\u00c9T\u00c9 plage"_qs << 3 << u"plage"_qs;
        // Blanks before the keyword and between it and the words are dropped; those inside and
        // behind the words stay, so the result still ends in a blank.
        QTest::newRow("blanks in front and between")
            << u"   gg    two  words "_qs << 1 << u"two  words "_qs;
        // A keyword needs words behind it. Alone, or followed by blanks only, it is itself the
        // text to search for.
        QTest::newRow("keyword alone") << u"gg"_qs << -1 << QString();
        QTest::newRow("keyword and blanks only") << u"gg   "_qs << -1 << QString();
        QTest::newRow("keyword inside the words") << u"linux gg kernel"_qs << -1 << QString();
        QTest::newRow("keyword glued to the words") << u"gglinux"_qs << -1 << QString();
        QTest::newRow("keyword at the end") << u"linux gg"_qs << -1 << QString();
        QTest::newRow("unknown keyword") << u"xx linux"_qs << -1 << QString();
        QTest::newRow("a keyword's start") << u"g linux"_qs << -1 << QString();
        // Engine 4 carries exactly "http:" and a blank follows it, yet a keyword ending in a colon
        // is not honoured.
        QTest::newRow("a scheme written as a keyword")
            << u"http: //example.org"_qs << -1 << QString();
        QTest::newRow("an address") << u"http://example.org/ gg"_qs << -1 << QString();
        // The typed keyword ends at the first blank, so "a" is looked up and the stored "a b" can
        // never match.
        QTest::newRow("a keyword with a blank in the file") << u"a b c"_qs << -1 << QString();
        QTest::newRow("an engine the box does not list") << u"hidden x"_qs << -1 << QString();
        // Only a blank ends the keyword; with a tab the whole text is one word that no engine
        // carries.
        QTest::newRow("a tab is no blank") << u"gg\tlinux"_qs << -1 << QString();
        QTest::newRow("empty") << QString() << -1 << QString();
        QTest::newRow("blanks only") << u"   "_qs << -1 << QString();
    }

    void findKeywordSearch() {
        QFETCH(QString, typed);
        QFETCH(int, engine);
        QFETCH(QString, words);

        const std::optional<KeywordSearch> found = FindKeywordSearch(typed);
        // Whether there is a result is compared first; the words column means nothing in the rows
        // with -1.
        QCOMPARE(found.has_value(), engine >= 0);
        if (found)
            QCOMPARE(*found, (KeywordSearch{static_cast<qint16>(engine), words}));
    }

    void noKeywordsNoKeywordSearch() {
        // The default engines replace the list from init. They carry no keywords, and an engine's
        // name typed in front does not act as one.
        LoadDefaultEngines();
        for (const QString& typed : {u"Google linux"_qs, u"  x y"_qs, u"Yahoo Yahoo"_qs})
            QVERIFY(!FindKeywordSearch(typed));
    }

    // "-" in takenBy: the check names no engine.
    void checkKeyword_data() {
        QTest::addColumn<QString>("keyword");
        // The index of the engine being edited, which is left out when looking for another holder
        // of the keyword; -1 leaves none out.
        QTest::addColumn<int>("ownIndex");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("takenBy");

        const int none = int(KeywordFault::None);
        QTest::newRow("no keyword") << QString() << -1 << none << -1;
        QTest::newRow("a free one") << u"ddg"_qs << -1 << none << -1;
        QTest::newRow("signs and letters") << u"!wikt.fr"_qs << -1 << none << -1;
        QTest::newRow("a colon inside") << u"a:b"_qs << -1 << none << -1;
        QTest::newRow("32 characters") << QString(32, u'k') << -1 << none << -1;
        // The limit counts characters, not bytes: these 32 letters take 64 bytes in UTF-8 and
        // still pass.
        QTest::newRow("32 accented characters") << QString(32, u'\u00e9') << -1 << none << -1;
        QTest::newRow("33 characters")
            << QString(33, u'k') << -1 << int(KeywordFault::TooLong) << -1;
        QTest::newRow("a blank inside") << u"g g"_qs << -1 << int(KeywordFault::Blank) << -1;
        // The keyword is not trimmed before the check, so a blank at its end is a fault as well.
        QTest::newRow("a blank behind") << u"gx "_qs << -1 << int(KeywordFault::Blank) << -1;
        QTest::newRow("a tab") << u"g\tg"_qs << -1 << int(KeywordFault::Blank) << -1;
        QTest::newRow("a bar") << u"g|g"_qs << -1 << int(KeywordFault::Bar) << -1;
        QTest::newRow("a scheme") << u"http:"_qs << -1 << int(KeywordFault::EndsInColon) << -1;
        QTest::newRow("only a colon") << u":"_qs << -1 << int(KeywordFault::EndsInColon) << -1;
        // Engine 7 holds the same keyword in capitals, but the first holder is the one named.
        QTest::newRow("taken") << u"gg"_qs << -1 << int(KeywordFault::Taken) << 1;
        QTest::newRow("taken in another case") << u"!W"_qs << -1 << int(KeywordFault::Taken) << 2;
        QTest::newRow("taken, accented, other case")
            << u"\u00c9t\u00c9"_qs << -1 << int(KeywordFault::Taken) << 3;
        QTest::newRow("the engine's own") << u"!w"_qs << 2 << none << -1;
        // Engine 1 is passed over as the keyword's owner, so the check goes on and finds "GG" at
        // index 7.
        QTest::newRow("its own, and another's in another case")
            << u"gg"_qs << 1 << int(KeywordFault::Taken) << 7;
        // FindKeywordSearch passes over engine 6, but here its keyword still counts as taken.
        QTest::newRow("taken by an engine the box does not list")
            << u"HIDDEN"_qs << 0 << int(KeywordFault::Taken) << 6;
    }

    void checkKeyword() {
        QFETCH(QString, keyword);
        QFETCH(int, ownIndex);
        QFETCH(int, fault);
        QFETCH(int, takenBy);

        const KeywordCheck check = CheckKeyword(keyword, static_cast<qint16>(ownIndex));
        QCOMPARE(int(check.Fault), fault);
        QCOMPARE(int(check.TakenBy), takenBy);
    }
};

QTEST_GUILESS_MAIN(tst_Keywords)
#include "tst_Keywords.moc"
