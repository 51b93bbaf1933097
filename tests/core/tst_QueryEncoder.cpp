#include "modSearch.h"

#include <QTest>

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
        QTest::newRow("marks form encoding keeps") << u"a-b_c.d~e"_qs << u"a%2Db%5Fc%2Ed%7Ee"_qs;
        QTest::newRow("e acute") << u"caf\u00e9"_qs << u"caf%E9"_qs;
        QTest::newRow("tab") << u"\ttab"_qs << u"%09tab"_qs;
        QTest::newRow("line feed") << u"a\nb"_qs << u"a%0Ab"_qs;
        QTest::newRow("blanks kept") << u" lead and trail "_qs << u"+lead+and+trail+"_qs;
        QTest::newRow("blanks only") << u"   "_qs << u"+++"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("digits and letters") << u"09AZaz"_qs << u"09AZaz"_qs;
        QTest::newRow("edges of the safe ranges") << u"/:@[`{"_qs << u"%2F%3A%40%5B%60%7B"_qs;
        QTest::newRow("control and DEL") << QString(QChar(1)) + QChar(0x7F) << u"%01%7F"_qs;
        QTest::newRow("NUL") << QString(QChar(0)) << u"%00"_qs;
        QTest::newRow("euro and typographic quotes") << u"\u20ac\u201c\u201d"_qs << u"%80%93%94"_qs;
        QTest::newRow("unassigned codes as C1 controls")
            << u"\u0081\u008d\u008f\u0090\u009d"_qs << u"%81%8D%8F%90%9D"_qs;
        QTest::newRow("no-break space and y diaeresis") << u"\u00a0\u00ff"_qs << u"%A0%FF"_qs;
        QTest::newRow("letter with diacritic") << u"\u00c0"_qs << u"%C0"_qs;
        QTest::newRow("outside the code page") << u"\u6771"_qs << u"%E6%9D%B1"_qs;
        QTest::newRow("C1 control the code page lacks") << u"\u0080"_qs << u"%C2%80"_qs;
        QTest::newRow("Greek") << u"\u03b1"_qs << u"%CE%B1"_qs;
        QTest::newRow("surrogate pair is one character") << u"\U0001F600"_qs << u"%F0%9F%98%80"_qs;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"a"_qs << u"%EF%BF%BDa"_qs;
    }
    void encodes() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(modSearch::EncodeQuery(input), expected);
        QCOMPARE(modSearch::EncodeQuery(input), expected);
    }

    void everyCodeOfTheTable() {
        // Each Windows-1252 code from 0 to 255, one at a time, against the table's ranges.
        for (int code = 0; code < 256; ++code) {
            if (code == ' ')
                continue;
            const bool safe = (code >= 48 && code <= 57) || (code >= 65 && code <= 90) ||
                              (code >= 97 && code <= 122);
            const QByteArray raw(1, static_cast<char>(code));
            const QString character = QString::fromLatin1(raw); // Latin-1 differs only in 80-9F
            if (code >= 0x80 && code <= 0x9F)
                continue; // covered by rows above
            const QString expected =
                safe ? character
                     : QStringLiteral("%%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(modSearch::EncodeQuery(character), expected);
        }
    }

    void tableFilledOnce() {
        modSearch::InitSafeChars();
        QVERIFY(modSearch::SafeCharsReady());
        modSearch::InitSafeChars();
        QCOMPARE(modSearch::EncodeQuery(u"a b"_qs), u"a+b"_qs);
    }
};

QTEST_APPLESS_MAIN(tst_QueryEncoder)
#include "tst_QueryEncoder.moc"
