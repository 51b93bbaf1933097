// Which typed texts may be sent for suggestions, and which answers are kept.

#include "core/Suggestions.h"

#include <QTest>

using namespace modSearch;
using Kept = std::optional<QStringList>;

Q_DECLARE_METATYPE(Kept)

namespace {

QByteArray Answer(const QByteArray& echo, const QByteArray& list) {
    return "[\"" + echo + "\"," + list + "]";
}

// n entries "linux 0", "linux 1", ...
QByteArray Entries(int n) {
    QByteArray list = "[";
    for (int i = 0; i < n; ++i)
        list += (i ? ",\"linux " : "\"linux ") + QByteArray::number(i) + '"';
    return list + ']';
}

QStringList Numbered(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i)
        list.append(QStringLiteral("linux %1").arg(i));
    return list;
}

} // namespace

class tst_Suggestions : public QObject {
    Q_OBJECT

  private slots:
    void answers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<Kept>("expected");
        const QString linux = QStringLiteral("linux");
        const QStringList two{QStringLiteral("linux mint"), QStringLiteral("linux kernel")};

        QTest::newRow("the OpenSearch form")
            << Answer("linux", "[\"linux mint\",\"linux kernel\"]") << linux << Kept(two);
        QTest::newRow("descriptions and addresses after the list")
            << Answer("linux", "[\"linux mint\",\"linux kernel\"],[\"a\",\"b\"],[\"https://x/\"]")
            << linux << Kept(two);
        QTest::newRow("an empty list") << Answer("linux", "[]") << linux << Kept(QStringList());
        QTest::newRow("blanks around the JSON")
            << " \r\n" + Answer("linux", "[\"linux mint\",\"linux kernel\"]") + "\n"
            << linux << Kept(two);
        QTest::newRow("\\u escapes")
            << QByteArray("[\"caf\\u00e9\",[\"caf\\u00e9 au lait\"]]") << QStringLiteral("café")
            << Kept(QStringList{QStringLiteral("café au lait")});
        QTest::newRow("UTF-8 text")
            << QByteArray("[\"caf\xc3\xa9\",[\"caf\xc3\xa9 cr\xc3\xa8me\"]]")
            << QStringLiteral("café") << Kept(QStringList{QStringLiteral("café crème")});

        QTest::newRow("a wrong echo") << Answer("linus", "[\"linus torvalds\"]") << linux << Kept();
        QTest::newRow("an echo in other letter case")
            << Answer("Linux", "[\"linux mint\"]") << linux << Kept();
        QTest::newRow("the echo of an earlier text")
            << Answer("linu", "[\"linux mint\"]") << linux << Kept();
        QTest::newRow("an object instead of an array")
            << QByteArray("{\"q\":\"linux\",\"suggestions\":[\"linux mint\"]}") << linux << Kept();
        QTest::newRow("an object instead of the list")
            << Answer("linux", "{\"0\":\"linux mint\"}") << linux << Kept();
        QTest::newRow("no list") << QByteArray("[\"linux\"]") << linux << Kept();
        QTest::newRow("a number for the echo")
            << QByteArray("[5,[\"linux mint\"]]") << linux << Kept();
        QTest::newRow("invalid UTF-8")
            << QByteArray("[\"linux\",[\"linux \xff\xfe mint\"]]") << linux << Kept();
        QTest::newRow("Windows-1252 bytes") << QByteArray("[\"caf\xe9\",[\"caf\xe9 au lait\"]]")
                                            << QStringLiteral("café") << Kept();
        QTest::newRow("cut short") << QByteArray("[\"linux\",[\"linux mi") << linux << Kept();
        QTest::newRow("JSONP") << "cb(" + Answer("linux", "[]") + ")" << linux << Kept();
        QTest::newRow("HTML") << QByteArray("<html>linux</html>") << linux << Kept();
        QTest::newRow("empty") << QByteArray() << linux << Kept();

        QTest::newRow("1,000 entries: the first ten")
            << Answer("linux", Entries(1000)) << linux << Kept(Numbered(MaxSuggestions));
        const QByteArray longest(MaxSuggestionLength, 'x');
        QTest::newRow("long entries left out, the rest kept")
            << Answer("linux", "[\"" + longest + "x\",\"" + longest + "\",\"linux mint\"]") << linux
            << Kept(QStringList{QString::fromLatin1(longest), QStringLiteral("linux mint")});
        QTest::newRow("other values, blanks, control characters and repeats left out")
            << Answer("linux", "[1,null,[\"x\"],{\"a\":\"b\"},\"  \",\"\",\"linux\\nmint\",\"linux "
                               "mint\",\"linux mint\"]")
            << linux << Kept(QStringList{QStringLiteral("linux mint")});

        QTest::newRow("hidden and reordering characters left out, separators blanks")
            << Answer("linux", "[\"linux\\u202e tnim\",\"li\\u200bnux\\u2028lite\",\"\\u2066"
                               "linux \\u00admint\\u2069\",\"\\u200b\\ufeff\"]")
            << linux << Kept(QStringList{u"linux tnim"_qs, u"linux lite"_qs, u"linux mint"_qs});

        // Exactly the limit is read; a byte more is not, whatever it holds.
        QByteArray padded = Answer("linux", "[\"linux mint\"]");
        padded += QByteArray(MaxSuggestionAnswerBytes - padded.size(), ' ');
        QTest::newRow("64 KB") << padded << linux
                               << Kept(QStringList{QStringLiteral("linux mint")});
        QTest::newRow("over 64 KB") << padded + ' ' << linux << Kept();
    }
    void answers() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, sent);
        QFETCH(Kept, expected);
        QCOMPARE(ParseSuggestions(answer, sent), expected);
    }

    void addressesAndPaths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sentNever");
        const auto row = [](const char* text, bool never) {
            QTest::newRow(text) << QString::fromUtf8(text) << never;
        };
        row("https://example.org/a?b=c", true);
        row("HTTP://EXAMPLE.ORG", true);
        row("ftp://files.example", true);
        row("mailto:someone@example.org", true);
        row("file:///home/me/notes.txt", true);
        row("www.example", true);
        row("example.org", true);
        row("  example.org  ", true);
        row("example.org/path?q=1", true);
        row("sub.example.co.uk", true);
        row("localhost:8080", true);
        row("192.168.1.1:631/admin", true);
        row("notes.txt", true);
        row("/etc/fstab", true);
        row("~/Documents", true);
        row("./configure", true);
        row("../up", true);
        row("C:\\Windows", true);
        row("c:/temp", true);
        row("\\\\server\\share", true);

        row("linux", false);
        row("how to install linux", false);
        row("std::vector", false);
        row("c++: lambdas", false);
        row("error: file not found", false);
        row("3.14", false);
        row("pi 3.14159", false);
        row("e.g", false);
        row("example.org is down", false);
        row("1/2 cup", false);
        row("", false);
    }
    void addressesAndPaths() {
        QFETCH(QString, text);
        QFETCH(bool, sentNever);
        QCOMPARE(LooksLikeAddressOrPath(text), sentNever);
    }
};

QTEST_APPLESS_MAIN(tst_Suggestions)
#include "tst_Suggestions.moc"
