// The cut of a sample address around the search words, and the "Advanced..." answer.

#include "core/modSearch.h"
#include "dialogs/EngineByExample.h"

#include <QTest>

using dialogs::AdvancedVerdict;
using modSearch::QueryCharset;

// The tests are driven by tables: each function ending in _data gives the rows, and the test of
// the same name runs once for each row. No window is opened; the functions under test take and
// return plain text and small structures.
class tst_EngineByExample : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls this once ahead of all tests, so modSearch is prepared before the first row has
    // its words encoded.
    void initTestCase() { modSearch::InitSafeChars(); }

    void cutAroundWords_data() {
        QTest::addColumn<QString>("address");
        // The test encodes these itself before it calls CutAroundWords, so a row shows what a user
        // types and not what the address holds.
        QTest::addColumn<QString>("words"); // as typed
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");

        // The address has 32 characters: 23 before the words, 5 for the words and 4 behind them.
        // The last check of the test adds up the same three lengths.
        QTest::newRow("query in the middle") << "http://example.org/s?q=hello&x=1"
                                             << "hello" << true << "http://example.org/s?q="
                                             << "&x=1";
        // Letter case is ignored in both directions, as this row and the next show. Prefix and
        // suffix are taken from the address as it is written.
        QTest::newRow("capital words, small address")
            << "http://example.org/s?q=hello"
            << "Hello" << true << "http://example.org/s?q="
            << "";
        QTest::newRow("small words, capital address")
            << "http://example.org/s?q=HELLO&y"
            << "hello" << true << "http://example.org/s?q="
            << "&y";
        // The first occurrence is cut out, and the second stays in the suffix as ordinary text.
        QTest::newRow("first of two occurrences") << "http://x.org/?q=abc&again=abc"
                                                  << "abc" << true << "http://x.org/?q="
                                                  << "&again=abc";
        QTest::newRow("words inside the host name") << "http://seekstrip.example/?q=seekstrip"
                                                    << "Seekstrip" << true << "http://"
                                                    << ".example/?q=seekstrip";
        // A single blank counts as words: it is encoded to "+" and matches the plus sign in the
        // address. It is not treated like the empty words further down.
        QTest::newRow("one blank is a plus") << "http://x.org/?q=a+b"
                                             << " " << true << "http://x.org/?q=a"
                                             << "b";
        // With no character set given, EncodeQuery writes é as the one Windows-1252 byte %E9 and
        // each blank as "+".
        QTest::newRow("encoded words") << "http://x.org/?q=caf%E9+au+lait&z"
                                       << "café au lait" << true << "http://x.org/?q="
                                       << "&z";
        // CutAroundWords looks for exactly the text it is given, here "a+b". Trying "%20" as well
        // is the work of FindWordsInAddress, tested further down.
        QTest::newRow("blank written as %20 is not found") << "http://x.org/?q=a%20b"
                                                           << "a b" << false << ""
                                                           << "";
        QTest::newRow("not in the address") << "http://x.org/?q=abc"
                                            << "xyz" << false << ""
                                            << "";
        QTest::newRow("empty address") << ""
                                       << "abc" << false << ""
                                       << "";
        // An empty text can be found at the start of every string, so empty words must be turned
        // down explicitly or the cut would fall at position 0.
        QTest::newRow("empty words") << "http://x.org/?q=abc"
                                     << "" << false << ""
                                     << "";
        // Both parts may be empty in a successful cut, so a caller has to ask the optional whether
        // there is a result and not look at the parts.
        QTest::newRow("whole address") << "Seekstrip"
                                       << "seekstrip" << true << ""
                                       << "";
    }

    void cutAroundWords() {
        QFETCH(QString, address);
        QFETCH(QString, words);
        QFETCH(bool, found);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);

        const QString encoded = modSearch::EncodeQuery(words);
        const std::optional<dialogs::UrlCut> cut = dialogs::CutAroundWords(address, encoded);
        QCOMPARE(cut.has_value(), found);
        // The rows that find nothing end here, because reading an empty optional is undefined.
        if (!found)
            return;
        QCOMPARE(cut->Prefix, prefix);
        QCOMPARE(cut->Suffix, suffix);
        // The matched stretch has the encoded words' length wherever it lies.
        QCOMPARE(cut->Prefix.size() + encoded.size() + cut->Suffix.size(), address.size());
    }

    // The words' Windows-1252 form first, then their UTF-8 form; a form proves its
    // character set only where the two differ. "-" stands for no proof, "x" for not found.
    void findWordsInAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("proven");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");

        // The Windows-1252 form would be "caf%E9+cr%E8me", which the address does not hold. The
        // UTF-8 form, with two bytes for each accented letter, is found and so proves UTF-8.
        QTest::newRow("accented words in UTF-8")
            << "https://d.example/?q=caf%C3%A9+cr%C3%A8me&ia=web" << u"caf\u00e9 cr\u00e8me"_qs
            << "utf-8"
            << "https://d.example/?q="
            << "&ia=web";
        QTest::newRow("accented words in Windows-1252")
            << "http://x.org/?q=caf%E9&z" << u"caf\u00e9"_qs << "windows-1252"
            << "http://x.org/?q="
            << "&z";
        // Case is ignored for the hex digits too, so "%c3%a9" matches "%C3%A9" just as "caf"
        // matches "Caf".
        QTest::newRow("UTF-8 in small hex letters, words in capitals")
            << "https://x.org/?q=caf%c3%a9" << u"Caf\u00e9"_qs << "utf-8"
            << "https://x.org/?q="
            << "";
        // The euro sign is %80 in Windows-1252 and %E2%82%AC in UTF-8. The whole address is
        // searched for the first form before the second is tried, so %80 wins although it stands
        // further back.
        QTest::newRow("Windows-1252 form first, though UTF-8 comes earlier")
            << "http://x.org/?a=%E2%82%AC&q=%80" << u"\u20ac"_qs << "windows-1252"
            << "http://x.org/?a=%E2%82%AC&q="
            << "";
        // The Windows-1252 form of a sign from U+00A0 to U+00BF is the tail of its UTF-8
        // form: found inside it, it must not cut the address there.
        QTest::newRow("degree sign in UTF-8")
            << "https://x.org/?q=%C2%B0C&t=1" << u"\u00b0C"_qs << "utf-8"
            << "https://x.org/?q="
            << "&t=1";
        // The Windows-1252 form "%A3100" occurs inside "%c2%a3100". Cutting there would leave a
        // stray "%c2" at the end of the prefix, so the expected prefix ends before it.
        QTest::newRow("pound sign in UTF-8, small hex letters")
            << "https://x.org/s?q=%c2%a3100" << u"\u00a3100"_qs << "utf-8"
            << "https://x.org/s?q="
            << "";
        // The same trap with more text behind the sign: %A1 is the tail of %C2%A1. The "!" is
        // written as %21 and the blank as "+" in both forms.
        QTest::newRow("inverted exclamation mark in UTF-8, two words")
            << "https://x.org/?q=%C2%A1Hola%21+amigo" << u"\u00a1Hola! amigo"_qs << "utf-8"
            << "https://x.org/?q="
            << "";
        // The counterpart of the degree sign in UTF-8: no %C2 stands before %B0 here, so the match
        // is a real Windows-1252 one and must not be thrown away.
        QTest::newRow("degree sign in Windows-1252 only")
            << "http://x.org/?q=%B0C&t=1" << u"\u00b0C"_qs << "windows-1252"
            << "http://x.org/?q="
            << "&t=1";
        // ASCII letters and the plus sign are the same bytes in both character sets, so the words
        // are found but the character set stays open.
        QTest::newRow("ASCII words prove nothing") << "https://x.org/?q=hello+world"
                                                   << "hello world"
                                                   << "-"
                                                   << "https://x.org/?q="
                                                   << "";
        // Windows-1252 has no codes for these two characters, so EncodeQuery writes them as UTF-8
        // whichever set is asked for. The two forms are equal and neither is proven.
        QTest::newRow("words Windows-1252 lacks prove nothing")
            << "https://x.org/?q=%E6%9D%B1%E4%BA%AC" << u"\u6771\u4eac"_qs << "-"
            << "https://x.org/?q="
            << "";
        // One character that Windows-1252 lacks turns the whole text to UTF-8, the é included, so
        // "caf%E9" is not tried for these words.
        QTest::newRow("a mix goes as UTF-8 either way")
            << "https://x.org/?q=caf%C3%A9+%E6%9D%B1" << u"caf\u00e9 \u6771"_qs << "-"
            << "https://x.org/?q="
            << "";
        // An accented letter does not match its plain letter: "cafe" in the address is no match
        // for "café".
        QTest::newRow("in neither form") << "https://x.org/?q=cafe" << u"caf\u00e9"_qs << "x"
                                         << ""
                                         << "";
        QTest::newRow("no words") << "https://x.org/?q=a"
                                  << ""
                                  << "x"
                                  << ""
                                  << "";
    }

    void findWordsInAddress() {
        QFETCH(QString, address);
        QFETCH(QString, words);
        QFETCH(QString, proven);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);

        const auto found = dialogs::FindWordsInAddress(address, words);
        // "x" stands for an empty result; the other marks all expect one.
        QCOMPARE(found.has_value(), proven != u"x"_qs);
        if (!found)
            return;
        // The parentheses keep the comma inside the braces from being read as a separator of macro
        // arguments.
        QCOMPARE(found->Parts, (dialogs::UrlCut{prefix, suffix}));
        // Proven is itself optional, so there are three outcomes. It is tested for emptiness
        // before its value is read.
        const QString seen = !found->Proven                         ? u"-"_qs
                             : *found->Proven == QueryCharset::Utf8 ? u"utf-8"_qs
                                                                    : u"windows-1252"_qs;
        QCOMPARE(seen, proven);
        // The form found is the words in that character set (UTF-8 when nothing is proven,
        // where both forms are the same).
        QCOMPARE(found->EncodedWords,
                 modSearch::EncodeQuery(words, found->Proven.value_or(QueryCharset::Utf8)));
        QCOMPARE(found->EncodedWords.size(), address.size() - prefix.size() - suffix.size());
    }

    // The blank form a sample teaches: "+" or "%20" as the sample wrote the blanks between
    // the words, "%20" for words in the path (before the "?"), and "-" for none proven.
    void findsTheBlankForm_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("prefix");
        // The encoded words take the place of a suffix column here. The test checks the suffix
        // through the sum of the lengths alone.
        QTest::addColumn<QString>("encoded");

        QTest::newRow("plus between the words") << "https://x.org/?q=hello+world&a=1"
                                                << "hello world"
                                                << "+"
                                                << "https://x.org/?q="
                                                << "hello+world";
        QTest::newRow("%20 between the words") << "https://x.org/?q=hello%20world&a=1"
                                               << "hello world"
                                               << "%20"
                                               << "https://x.org/?q="
                                               << "hello%20world";
        // Blank form and character set are found independently: here both are proven by one
        // sample, and the next row pairs "%20" with the other character set.
        QTest::newRow("%20 and accents in UTF-8")
            << "https://x.org/?q=caf%C3%A9%20cr%C3%A8me" << u"caf\u00e9 cr\u00e8me"_qs << "%20"
            << "https://x.org/?q="
            << "caf%C3%A9%20cr%C3%A8me";
        QTest::newRow("%20 and accents in Windows-1252")
            << "http://x.org/?q=caf%E9%20cr%E8me" << u"caf\u00e9 cr\u00e8me"_qs << "%20"
            << "http://x.org/?q="
            << "caf%E9%20cr%E8me";
        // EncodedWords is made from the typed words and not copied from the address, so it keeps
        // the capitals that the address lacks.
        QTest::newRow("%20 in small letters, words in capitals") << "https://x.org/?q=hello%20world"
                                                                 << "HELLO World"
                                                                 << "%20"
                                                                 << "https://x.org/?q="
                                                                 << "HELLO%20World";
        // Without a blank between the words, and with the words behind the "?", the sample shows
        // nothing about how blanks are written.
        QTest::newRow("one word after the ?") << "https://x.org/?q=hello"
                                              << "hello"
                                              << "-"
                                              << "https://x.org/?q="
                                              << "hello";
        // The same single word before any "?" does give an answer: the place in the path alone
        // decides for "%20".
        QTest::newRow("one word in the path") << "https://x.org/wiki/hello"
                                              << "hello"
                                              << "%20"
                                              << "https://x.org/wiki/"
                                              << "hello";
        // What counts is where the words lie. A "?" further on does not turn words in the path
        // into words of the query.
        QTest::newRow("one word in the path, a query behind")
            << "https://x.org/search/hello?lang=en"
            << "hello"
            << "%20"
            << "https://x.org/search/"
            << "hello";
        QTest::newRow("words in the path with %20") << "https://x.org/tag/hello%20world/"
                                                    << "hello world"
                                                    << "%20"
                                                    << "https://x.org/tag/"
                                                    << "hello%20world";
        // A blank the sample really wrote outranks the rule for the path, so "+" is kept here.
        QTest::newRow("words in the path with plus: the sample's own")
            << "https://x.org/tag/hello+world"
            << "hello world"
            << "+"
            << "https://x.org/tag/"
            << "hello+world";
        // The order of trying decides, not the order in the address: the plus form is looked for
        // in the whole address first, so the earlier "%20" occurrence stays in the prefix.
        QTest::newRow("the first form that occurs: plus before %20")
            << "https://x.org/?a=hello%20world&q=hello+world"
            << "hello world"
            << "+"
            << "https://x.org/?a=hello%20world&q="
            << "hello+world";
        // With "+" absent from the address, the blank is tried as "%20" and cut out as those three
        // characters.
        QTest::newRow("a blank alone as %20") << "https://x.org/?q=%20&b"
                                              << " "
                                              << "%20"
                                              << "https://x.org/?q="
                                              << "%20";
        // "+" and "%20" are the two blank forms tried; an underscore matches neither, so no cut is
        // made.
        QTest::newRow("blanks in another form are not found") << "https://x.org/?q=hello_world"
                                                              << "hello world"
                                                              << "x"
                                                              << ""
                                                              << "";
    }

    void findsTheBlankForm() {
        QFETCH(QString, address);
        QFETCH(QString, words);
        QFETCH(QString, blank);
        QFETCH(QString, prefix);
        QFETCH(QString, encoded);

        const auto found = dialogs::FindWordsInAddress(address, words);
        QCOMPARE(found.has_value(), blank != u"x"_qs);
        if (!found)
            return;
        QCOMPARE(found->Parts.Prefix, prefix);
        QCOMPARE(found->EncodedWords, encoded);
        QCOMPARE(found->Parts.Prefix.size() + encoded.size() + found->Parts.Suffix.size(),
                 address.size());
        // An empty ProvenBlank means that the sample left the question open, which differs from a
        // proven "+".
        const QString seen = !found->ProvenBlank                                      ? u"-"_qs
                             : *found->ProvenBlank == modSearch::BlankForm::Percent20 ? u"%20"_qs
                                                                                      : u"+"_qs;
        QCOMPARE(seen, blank);
    }

    void readAdvancedAnswer_data() {
        QTest::addColumn<QString>("answer");
        // The verdict travels as an int, so the table needs no meta type for the enum.
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");

        const int blank = int(AdvancedVerdict::Blank);
        const int malformed = int(AdvancedVerdict::Malformed);
        const int cut = int(AdvancedVerdict::Cut);
        QTest::newRow("one bar") << "http://x.org/?q=|&y=2" << cut << "http://x.org/?q="
                                 << "&y=2";
        // A bar alone is a valid answer with two empty parts. The number of bars decides the
        // verdict, not the text around them.
        QTest::newRow("only a bar") << "|" << cut << ""
                                    << "";
        // Nothing is trimmed: the two spaces in front stay in the prefix, and the one behind the
        // bar becomes the whole suffix.
        QTest::newRow("spaces stay part of it")
            << "  http://x.org/?q=| " << cut << "  http://x.org/?q="
            << " ";
        // With two bars the place of the words would be ambiguous, so the answer is malformed and
        // no cut is given.
        QTest::newRow("two bars") << "http://x.org/?q=|&r=|" << malformed << ""
                                  << "";
        QTest::newRow("no bar") << "http://x.org/?q=hello" << malformed << ""
                                << "";
        // The empty text is also what a cancelled box gives, so it must be told apart from a
        // malformed answer.
        QTest::newRow("cancelled (empty)") << "" << blank << ""
                                           << "";
        QTest::newRow("only spaces") << "    " << blank << ""
                                     << "";
        // Only the space character counts as blank here, so a tab is text without a bar.
        QTest::newRow("a tab is no blank") << "\t" << malformed << ""
                                           << "";
    }

    void readAdvancedAnswer() {
        QFETCH(QString, answer);
        QFETCH(int, verdict);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);

        const dialogs::AdvancedResult result = dialogs::ReadAdvancedAnswer(answer);
        QCOMPARE(int(result.Verdict), verdict);
        // The parts are compared for a cut alone. In the other rows the empty texts merely fill
        // the columns.
        if (result.Verdict == AdvancedVerdict::Cut) {
            QCOMPARE(result.Parts.Prefix, prefix);
            QCOMPARE(result.Parts.Suffix, suffix);
        }
    }

    void instructionTextNamesTheHelpAddressWithoutTrailingBreak() {
        const QString address = QStringLiteral("file:///opt/seekstrip/help.html#add-engine");
        const QString text = dialogs::InstructionText(address);
        QVERIFY(text.startsWith(QStringLiteral("How to add a new search engine:\r\n\r\n1. Type")));
        QVERIFY(text.contains(QStringLiteral("visit the Help page of the website at ") + address +
                              QStringLiteral(" or try the click the Advanced button")));
        QVERIFY(text.endsWith(QStringLiteral("to try the advanced technique.")));
        // Fixes the number of line breaks as a whole: two of the eight follow the heading, and the
        // check above shows that none closes the text.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 8);
    }

    void advancedPromptEndsWithALineBreakAndHoldsNoAddress() {
        const QString prompt = dialogs::AdvancedPrompt();
        QVERIFY(prompt.startsWith(
            QStringLiteral("Please enter the formatted URL that you received.\r\n\r\nOR\r\n\r\n")));
        QVERIFY(prompt.contains(QStringLiteral("This may require knowledge")));
        QVERIFY(prompt.contains(QStringLiteral("like \"yeah\" or \"hello\" work best")));
        QVERIFY(prompt.contains(QStringLiteral("with a \"|\" character and click OK.\r\n")));
        QVERIFY(prompt.endsWith(QStringLiteral("visit the Help page of the website.\r\n")));
        QVERIFY(!prompt.contains(QStringLiteral("://")));
    }
};

// Runs with a QCoreApplication and so without a display. A test that opens a widget does not
// belong in this class.
QTEST_GUILESS_MAIN(tst_EngineByExample)
#include "tst_EngineByExample.moc"
