#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_TextFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString PathOf(const char* name) { return dir.filePath(QLatin1String(name)); }
    static void WriteRaw(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray ReadRaw(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

  private slots:
    void lineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
        QTest::newRow("LF") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("one line end") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("CR not before LF stays") << QByteArray("a\rb\r\n") << QStringList{"a\rb"};
    }
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        WriteRaw(PathOf("read.txt"), bytes);
        QStringList read{"old"};
        QString error;
        QVERIFY(platform::ReadTextLines(PathOf("read.txt"), read, error));
        QCOMPARE(read, lines);
    }

    // Each line in its own code page, byte for byte, both ways.
    void codePageRule_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << u"plain|text"_qs << QByteArray("plain|text");
        QTest::newRow("Windows-1252")
            << u"caf\u00e9 \u20ac \u201cq\u201d"_qs << QByteArray("caf\xe9 \x80 \x93q\x94");
        QTest::newRow("unassigned codes")
            << u"\u0081\u008d\u008f\u0090\u009d"_qs << QByteArray("\x81\x8d\x8f\x90\x9d");
        QTest::newRow("other character makes the line UTF-8")
            << u"caf\u00e9 \u6771"_qs << QByteArray("caf\xc3\xa9 \xe6\x9d\xb1");
        // Their Windows-1252 bytes (C3 A9, E6 9D B1) would read back as UTF-8 "é" and "東".
        QTest::newRow("1252 text whose bytes look like UTF-8")
            << u"\u00c3\u00a9"_qs << QByteArray("\xc3\x83\xc2\xa9");
        QTest::newRow("1252 text whose bytes look like a CJK character")
            << u"\u00e6\u009d\u00b1"_qs << QByteArray("\xc3\xa6\xc2\x9d\xc2\xb1");
        QTest::newRow("C1 control the code page lacks") << u"\u0080"_qs << QByteArray("\xc2\x80");
        QTest::newRow("beyond the basic plane")
            << u"\U0001F600"_qs << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("all 1252 high codes") <<
            [] {
                QString s;
                for (int c = 0xA0; c <= 0xFF; ++c)
                    s.append(QChar(c));
                return s;
            }()
                                             << [] {
                                                    QByteArray b;
                                                    for (int c = 0xA0; c <= 0xFF; ++c)
                                                        b.append(static_cast<char>(c));
                                                    return b;
                                                }();
    }
    void codePageRule() {
        QFETCH(QString, line);
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(platform::WriteTextLines(PathOf("cp.txt"), {line, line}, error));
        QCOMPARE(ReadRaw(PathOf("cp.txt")), bytes + "\r\n" + bytes + "\r\n");
        QStringList read;
        QVERIFY(platform::ReadTextLines(PathOf("cp.txt"), read, error));
        QCOMPARE(read, (QStringList{line, line}));
    }

    void invalidUtf8ReadsAsWindows1252() {
        // A lone lead byte, an overlong form and an encoded surrogate are not UTF-8.
        WriteRaw(PathOf("bad.txt"), QByteArray("\xc3\r\n\xc0\xaf\r\n\xed\xa0\x80\r\n"));
        QStringList read;
        QString error;
        QVERIFY(platform::ReadTextLines(PathOf("bad.txt"), read, error));
        QCOMPARE(read, (QStringList{u"\u00c3"_qs, u"\u00c0\u00af"_qs, u"\u00ed\u00a0\u20ac"_qs}));
    }

    void breaksInsideALineBecomeBlanks() {
        QString error;
        QVERIFY(platform::WriteTextLines(PathOf("br.txt"), {u"a\r\nb\nc\rd"_qs}, error));
        QCOMPARE(ReadRaw(PathOf("br.txt")), QByteArray("a  b c d\r\n"));
    }

    void noLinesWritesAnEmptyFile() {
        WriteRaw(PathOf("e.txt"), "old\r\n");
        QString error;
        QVERIFY(platform::WriteTextLines(PathOf("e.txt"), {}, error));
        QCOMPARE(ReadRaw(PathOf("e.txt")), QByteArray());
    }

    void fileExistsOnlyForFiles() {
        WriteRaw(PathOf("f.txt"), "x");
        QVERIFY(platform::FileExists(PathOf("f.txt")));
        QVERIFY(!platform::FileExists(PathOf("none.txt")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(!platform::FileExists(PathOf("sub")));
    }

    void failuresSayWhyAndChangeNothing() {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.txt")));
        QStringList lines{"kept"};
        QString error;
        QVERIFY(!platform::ReadTextLines(PathOf("folder.txt"), lines, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(lines, QStringList{"kept"});

        error.clear();
        QVERIFY(!platform::ReadTextLines(PathOf("missing.txt"), lines, error));
        QVERIFY(!error.isEmpty());

        error.clear();
        QVERIFY(!platform::WriteTextLines(PathOf("folder.txt"), {"x"}, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(PathOf("folder.txt")).isDir());
        // No temporary file of the failed save is left behind.
        QCOMPARE(
            QDir(dir.path()).entryList({QStringLiteral("folder.txt*")}, QDir::Files | QDir::Hidden),
            QStringList{});
    }
};

QTEST_APPLESS_MAIN(tst_TextFile)
#include "tst_TextFile.moc"
