/*
 * Checks how typed words become part of an address. By default a text is written as Windows-1252
 * bytes if all its characters have a code there, and otherwise wholly as UTF-8; an engine can also
 * ask for UTF-8 outright. ASCII digits and letters stay as they are, a blank becomes a plus, and
 * other bytes become a percent sign with two capital hex digits. The later tests put the encoded
 * words into whole search and suggestion addresses, where the engine also chooses the form of the
 * blank.
 */
#include "core/modSearch.h"
#include "platform/CodePage.h"

#include <QTest>

using modSearch::QueryCharset;

class tst_QueryEncoder : public QObject {
    Q_OBJECT

  private slots:
    void encodes_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("sentence") << u"Tom & Jerry's 2nd film."_qs
                                  << u"Tom+%26+Jerry%27s+2nd+film%2E"_qs;
        QTest::newRow("percent") << u"100%"_qs << u"100%25"_qs;
        QTest::newRow("plus and equals") << u"x=1+1"_qs << u"x%3D1%2B1"_qs;
        // These four marks are often left alone in addresses, but here only ASCII digits and
        // letters are.
        QTest::newRow("marks form encoding keeps") << u"a-b_c.d~e"_qs << u"a%2Db%5Fc%2Ed%7Ee"_qs;
        QTest::newRow("e acute") << u"caf\u00e9"_qs << u"caf%E9"_qs;
        QTest::newRow("tab") << u"\ttab"_qs << u"%09tab"_qs;
        QTest::newRow("line feed") << u"a\nb"_qs << u"a%0Ab"_qs;
        QTest::newRow("blanks kept") << u" lead and trail "_qs << u"+lead+and+trail+"_qs;
        QTest::newRow("blanks only") << u"   "_qs << u"+++"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("digits and letters") << u"09AZaz"_qs << u"09AZaz"_qs;
        // These are the direct neighbours of 0-9, A-Z and a-z, so a range that is one too wide at
        // either end fails here.
        QTest::newRow("edges of the safe ranges") << u"/:@[`{"_qs << u"%2F%3A%40%5B%60%7B"_qs;
        QTest::newRow("control and DEL") << QString(QChar(1)) + QChar(0x7F) << u"%01%7F"_qs;
        QTest::newRow("NUL") << QString(QChar(0)) << u"%00"_qs;
        // The byte is the code page's, not the character's number: the euro sign is U+20AC but has
        // code 80.
        QTest::newRow("euro and typographic quotes") << u"\u20ac\u201c\u201d"_qs << u"%80%93%94"_qs;
        // Windows-1252 gives these five codes no character, so the control characters with the
        // same numbers stand in for them.
        QTest::newRow("unassigned codes as C1 controls")
            << u"\u0081\u008d\u008f\u0090\u009d"_qs << u"%81%8D%8F%90%9D"_qs;
        QTest::newRow("no-break space and y diaeresis") << u"\u00a0\u00ff"_qs << u"%A0%FF"_qs;
        QTest::newRow("letter with diacritic") << u"\u00c0"_qs << u"%C0"_qs;
        QTest::newRow("outside the code page") << u"\u6771"_qs << u"%E6%9D%B1"_qs;
        // Byte 80 is already the euro sign's, so U+0080 has no code of its own and goes out as its
        // two UTF-8 bytes.
        QTest::newRow("C1 control the code page lacks") << u"\u0080"_qs << u"%C2%80"_qs;
        QTest::newRow("Greek") << u"\u03b1"_qs << u"%CE%B1"_qs;
        // Both halves must be joined before encoding, which gives one character of four bytes.
        QTest::newRow("surrogate pair is one character") << u"\U0001F600"_qs << u"%F0%9F%98%80"_qs;
        // Half a pair has no valid UTF-8 form, so it is written as the replacement character
        // U+FFFD, the bytes EF BF BD.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"a"_qs << u"%EF%BF%BDa"_qs;
    }
    void encodes() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(modSearch::EncodeQuery(input), expected);
        // The second call must give the same text: a result may not depend on what an earlier call
        // left behind.
        QCOMPARE(modSearch::EncodeQuery(input), expected);
    }

    // The same words for a classic engine and for one that reads UTF-8.
    void bothCharsets_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("windows1252");
        QTest::addColumn<QString>("utf8");

        QTest::newRow("ASCII is the same")
            << u"Tom & Jerry's 2nd film."_qs << u"Tom+%26+Jerry%27s+2nd+film%2E"_qs
            << u"Tom+%26+Jerry%27s+2nd+film%2E"_qs;
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("Latin-1 letters")
            << u"caf\u00e9 cr\u00e8me \u00fc\u00df"_qs << u"caf%E9+cr%E8me+%FC%DF"_qs
            << u"caf%C3%A9+cr%C3%A8me+%C3%BC%C3%9F"_qs;
        // Only U+0020 turns into a plus; the no-break space keeps its own byte or bytes.
        QTest::newRow("no-break space is no blank")
            << u"a\u00a0b"_qs << u"a%A0b"_qs << u"a%C2%A0b"_qs;
        QTest::newRow("euro") << u"5 \u20ac"_qs << u"5+%80"_qs << u"5+%E2%82%AC"_qs;
        QTest::newRow("other Windows-1252 specials")
            << u"\u201chi\u201d \u2013 \u0153\u2122\u0178"_qs << u"%93hi%94+%96+%9C%99%9F"_qs
            << u"%E2%80%9Chi%E2%80%9D+%E2%80%93+%C5%93%E2%84%A2%C5%B8"_qs;
        QTest::newRow("naive euro")
            << u"na\u00efve \u20ac"_qs << u"na%EFve+%80"_qs << u"na%C3%AFve+%E2%82%AC"_qs;
        QTest::newRow("Greek") << u"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"_qs
                               << u"%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1"_qs
                               << u"%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1"_qs;
        QTest::newRow("CJK") << u"\u6771\u4eac"_qs << u"%E6%9D%B1%E4%BA%AC"_qs
                             << u"%E6%9D%B1%E4%BA%AC"_qs;
        QTest::newRow("emoji") << u"I \U0001F600"_qs << u"I+%F0%9F%98%80"_qs
                               << u"I+%F0%9F%98%80"_qs;
        // The accented letter has the code E9, but the Greek ones have none, so it too is written
        // in UTF-8, as C3 A9.
        QTest::newRow("mix goes wholly as UTF-8")
            << u"caf\u00e9 \u0395\u03bb\u03bb\u03ac\u03b4\u03b1"_qs
            << u"caf%C3%A9+%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1"_qs
            << u"caf%C3%A9+%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1"_qs;
        QTest::newRow("mix, the foreign character first")
            << u"\u6771 \u00e9\u20ac"_qs << u"%E6%9D%B1+%C3%A9%E2%82%AC"_qs
            << u"%E6%9D%B1+%C3%A9%E2%82%AC"_qs;
        // U+0081 alone would be %81; U+0080 beside it has no code and takes the whole text to
        // UTF-8.
        QTest::newRow("C1 control")
            << u"\u0081\u0080"_qs << u"%C2%81%C2%80"_qs << u"%C2%81%C2%80"_qs;
        QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) + u"\u00e9"_qs
                                        << u"%EF%BF%BD%C3%A9"_qs << u"%EF%BF%BD%C3%A9"_qs;
    }
    void bothCharsets() {
        QFETCH(QString, input);
        QFETCH(QString, windows1252);
        QFETCH(QString, utf8);
        QCOMPARE(modSearch::EncodeQuery(input, QueryCharset::Windows1252), windows1252);
        // Without a charset argument the call must act as for Windows-1252.
        QCOMPARE(modSearch::EncodeQuery(input), windows1252);
        QCOMPARE(modSearch::EncodeQuery(input, QueryCharset::Utf8), utf8);
    }

    // Whatever the place of a character Windows-1252 lacks, a classic engine's address
    // holds the query in one encoding only: its bytes decode to the whole query in
    // Windows-1252, or to the whole query in UTF-8.
    void neverTwoEncodingsInOneAddress() {
        const QString foreign = u"\u6771"_qs;
        const QString classic = u"\u00e9\u20ac \u00ff"_qs;
        // The last position equals the size, so the foreign character is tried in front, in each
        // gap and at the very end.
        for (qsizetype at = 0; at <= classic.size(); ++at) {
            for (const QString& input : {classic, QString(classic).insert(at, foreign)}) {
                QString plus = modSearch::EncodeQuery(input);
                // Each plus is turned back into a blank before the percent signs are decoded. A
                // typed plus would still be %2B at that point; after decoding, the two could not
                // be told apart.
                const QByteArray bytes = QByteArray::fromPercentEncoding(
                    plus.replace(QLatin1Char('+'), QLatin1Char(' ')).toLatin1());
                QByteArray inCodePage;
                for (char32_t cp : platform::CodePoints(input)) {
                    // A character without a code adds nothing, which leaves the byte string
                    // shorter than the text.
                    if (const auto code = platform::ToWindows1252(cp))
                        inCodePage.append(static_cast<char>(*code));
                }
                // The characters used here take one UTF-16 unit each, so equal sizes mean that
                // each had a code: 4 of 4 for the classic text, 4 of 5 with the foreign one added.
                const bool whole = inCodePage.size() == input.size();
                QCOMPARE(bytes, whole ? inCodePage : input.toUtf8());
            }
        }
    }

    void everyCodeOfTheTable() {
        // Each Windows-1252 code from 0 to 255, one at a time, against the table's ranges.
        for (int code = 0; code < 256; ++code) {
            // A blank becomes a plus, not a percent code, and would not fit the rule below.
            if (code == ' ')
                continue;
            const bool safe = (code >= 48 && code <= 57) || (code >= 65 && code <= 90) ||
                              (code >= 97 && code <= 122);
            const QByteArray raw(1, static_cast<char>(code));
            const QString character = QString::fromLatin1(raw); // Latin-1 differs only in 80-9F
            if (code >= 0x80 && code <= 0x9F)
                continue; // covered by rows above
            // The first percent sign is literal and "%1" is the place for the number, padded to
            // two hex digits: code 10 gives "%0a", then "%0A" in capitals.
            const QString expected =
                safe ? character
                     : QStringLiteral("%%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(modSearch::EncodeQuery(character), expected);
        }
    }

    // The whole address of a search and of a suggestion request: the words in the engine's
    // character set and blank form.
    void addresses_data() {
        QTest::addColumn<modSearch::QueryCharset>("charset");
        QTest::addColumn<modSearch::BlankForm>("blank");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("suggest");
        using modSearch::BlankForm;
        using modSearch::QueryCharset;
        QTest::newRow("Windows-1252, plus")
            << QueryCharset::Windows1252 << BlankForm::Plus << u"http://e/?q=caf%E9+au+lait&x=1"_qs
            << u"http://e/s?q=caf%E9+au+lait&n=5"_qs;
        // The blank form changes the blanks only; the accented letter follows the charset.
        QTest::newRow("UTF-8, %20") << QueryCharset::Utf8 << BlankForm::Percent20
                                    << u"http://e/?q=caf%C3%A9%20au%20lait&x=1"_qs
                                    << u"http://e/s?q=caf%C3%A9%20au%20lait&n=5"_qs;
    }
    void addresses() {
        QFETCH(modSearch::QueryCharset, charset);
        QFETCH(modSearch::BlankForm, blank);
        QFETCH(QString, search);
        QFETCH(QString, suggest);
        // The two fixed parts of the search address go around the encoded words unchanged, so
        // their own "?", "=" and "&" are not encoded.
        modSearch::SearchEngine engine{u"E"_qs, u"http://e/?q="_qs, u"&x=1"_qs, charset};
        engine.Blank = blank;
        engine.SuggestUrl = u"http://e/s?q={searchTerms}&n=5"_qs;
        const QString words = u"caf\u00e9 au lait"_qs;
        QCOMPARE(modSearch::SearchAddress(engine, words), search);
        QCOMPARE(modSearch::SuggestAddress(engine, words), suggest);
        // Without the {searchTerms} mark the words have no place in the address, and the result is
        // an empty text instead of a request that lacks them.
        engine.SuggestUrl = u"http://e/s?q=x"_qs;
        QCOMPARE(modSearch::SuggestAddress(engine, words), QString());
    }

    void tableFilledOnce() {
        modSearch::InitSafeChars();
        QVERIFY(modSearch::SafeCharsReady());
        // Filling the table again must do no harm: blanks and letters are still encoded as before.
        modSearch::InitSafeChars();
        QCOMPARE(modSearch::EncodeQuery(u"a b"_qs), u"a+b"_qs);
    }
};

QTEST_APPLESS_MAIN(tst_QueryEncoder)
#include "tst_QueryEncoder.moc"
