/*
 * Checks how lists of lines become bytes in a file and come back: a read splits at LF or CR LF and
 * decodes each line as UTF-8 or Windows-1252, and a save encodes each line and ends it with CR LF.
 * Files are prepared and inspected with plain QFile calls, so a mistake made alike in reading and
 * writing still shows. Later tests follow a save through its temporary .new file, links,
 * permissions and failures. Most tests share one folder under file names of their own and so need
 * no order. Backend, umask, signal action and size limit belong to the whole process, and the
 * tests that set them put them back.
 */
#include "platform/CodePage.h"
#include "platform/FileBackend.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

class tst_TextFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString PathOf(const char* name) { return dir.filePath(QLatin1String(name)); }
    // Replaces what the file held; the bytes are flushed when the QFile goes out of scope. A
    // failed QVERIFY here leaves only this helper: the failure is recorded, but the calling test
    // runs on.
    static void WriteRaw(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The marker keeps a file that cannot be opened apart from an empty one, which gives no bytes.
    static QByteArray ReadRaw(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Asks about the name itself without following a link. The mask drops the file type and keeps
    // the permission bits with setuid, setgid and sticky; a failed lstat gives 0.
    static mode_t ModeOf(const QString& path) {
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    // Everything in a folder, hidden names too.
    static QStringList NamesIn(const QString& folder) {
        // QDir::System is needed for links that lead nowhere, which QDir otherwise leaves out. The
        // names come back sorted, so tests can compare whole lists.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

  private slots:
    void lineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("a\r\n\r\nb\r\n")
                               << QStringList{QStringLiteral("a"), QStringLiteral(""),
                                              QStringLiteral("b")};
        QTest::newRow("LF") << QByteArray("a\n\nb\n")
                            << QStringList{QStringLiteral("a"), QStringLiteral(""),
                                           QStringLiteral("b")};
        QTest::newRow("mixed") << QByteArray("a\r\n\nb\n")
                               << QStringList{QStringLiteral("a"), QStringLiteral(""),
                                              QStringLiteral("b")};
        QTest::newRow("last line without end")
            << QByteArray("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // A line end closes a line rather than separating two: no bytes are no lines, while a
        // single CR LF in the next row is one empty line.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("one line end") << QByteArray("\r\n") << QStringList{QStringLiteral("")};
        QTest::newRow("CR not before LF stays")
            << QByteArray("a\rb\r\n") << QStringList{QStringLiteral("a\rb")};
        // No LF follows, so the CR is text even as the very last byte of the file.
        QTest::newRow("last line only a CR")
            << QByteArray("a\n\r") << QStringList{QStringLiteral("a"), QStringLiteral("\r")};

        // Lines and line ends around the size a read grows by.
        const qsizetype chunk = platform::ReadChunkBytes;
        // Two bytes short of a chunk: the "a" of the next row takes the last place but one, the CR
        // the last, and the LF opens the next chunk. A reader that judged each chunk alone would
        // keep that CR as text.
        const QByteArray filler(chunk - 2, 'x');
        QTest::newRow("CR LF split by the chunk end")
            << filler + "a\r\nb\r\n"
            << QStringList{QString::fromUtf8(filler) + QStringLiteral("a"), QStringLiteral("b")};
        // Here the CR and LF fill the chunk's last two places, and "b" begins the next one.
        QTest::newRow("CR last in the chunk")
            << filler + "\r\nb" << QStringList{QString::fromUtf8(filler), QStringLiteral("b")};
        // The split falls between CR and LF again, now followed by an empty line, so a wrongly
        // handled LF would change the number of lines.
        QTest::newRow("LF first in the next chunk")
            << QByteArray(chunk - 1, 'y') + "\r\n\r\n"
            << QStringList{QString::fromUtf8(QByteArray(chunk - 1, 'y')), QStringLiteral("")};
        // With the three bytes before it, this line begins in the first chunk and ends in the
        // third, so the reader has to grow more than once before it finds the end. The short line
        // after it shows that reading goes on at the right place.
        const QByteArray longLine(2 * chunk + 7, 'z');
        QTest::newRow("a line over three chunks")
            << "a\r\n" + longLine + "\r\n\u00e9\r\n"
            << QStringList{QStringLiteral("a"), QString::fromUtf8(longLine),
                           QString::fromUtf8("\u00e9")};
        QTest::newRow("a last line over a chunk without end")
            << "a\n" + longLine << QStringList{QStringLiteral("a"), QString::fromUtf8(longLine)};
    }
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        WriteRaw(PathOf("read.txt"), bytes);
        // Filled beforehand to show that a successful read replaces the list and does not append
        // to it, even when the file has no lines.
        QStringList read{QStringLiteral("old")};
        QString error;
        QVERIFY(platform::ReadTextLines(PathOf("read.txt"), read, error));
        QCOMPARE(read, lines);
    }

    // The one splitter every reader uses: each line's bytes and whether CR LF ended it (the
    // history keeps a file as it is only when every line did).
    void fileLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<QList<bool>>("crlf");
        QTest::newRow("no bytes") << QByteArray() << QList<QByteArray>{} << QList<bool>{};
        QTest::newRow("CR LF, LF, none")
            << QByteArray("a\r\nb\nc") << QList<QByteArray>{"a", "b", "c"}
            << QList<bool>{true, false, false};
        QTest::newRow("empty lines") << QByteArray("\r\n\n\r\n") << QList<QByteArray>{"", "", ""}
                                     << QList<bool>{true, false, true};
        // Three cases in one: "a\r\r\n" loses one CR and keeps the other, the CR before "b" stays,
        // and the last CR has no LF after it, so it is text and its line counts as not ended by CR
        // LF.
        QTest::newRow("only the CR before the LF goes")
            << QByteArray("a\r\r\n\rb\n\r") << QList<QByteArray>{"a\r", "\rb", "\r"}
            << QList<bool>{true, false, false};
        // The lengths are given because a NUL would otherwise end the literal after "a".
        QTest::newRow("NUL is text")
            << QByteArray("a\0b\r\n", 5) << QList<QByteArray>{QByteArray("a\0b", 3)}
            << QList<bool>{true};
    }
    void fileLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(QList<bool>, crlf);
        QList<QByteArray> readTexts;
        QList<bool> readCrlf;
        platform::FileLines lines(bytes);
        platform::FileLine line;
        while (lines.Next(line)) {
            // Views into the bytes given, never a copy.
            QVERIFY(line.text.data() >= bytes.constData() &&
                    line.text.data() + line.text.size() <= bytes.constData() + bytes.size());
            // The text is only a view into the given bytes, so it is copied here to be kept past
            // the loop.
            readTexts.append(line.text.toByteArray());
            readCrlf.append(line.crlf);
        }
        QVERIFY(lines.AtEnd());
        QCOMPARE(readTexts, texts);
        QCOMPARE(readCrlf, crlf);
    }

    // Each line in its own code page, byte for byte, both ways.
    void codePageRule_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("bytes");
        // The rule behind these rows: a line is saved as Windows-1252 if every character has a
        // code there and the resulting bytes would not read back as UTF-8; otherwise the whole
        // line is saved as UTF-8. ASCII is the same in both.
        QTest::newRow("ASCII") << u"plain|text"_qs << QByteArray("plain|text");
        QTest::newRow("Windows-1252")
            << u"caf\u00e9 \u20ac \u201cq\u201d"_qs << QByteArray("caf\xe9 \x80 \x93q\x94");
        // Windows-1252 assigns nothing to these five codes; they must pass as the control
        // characters of the same number, so that such bytes survive a read and a save.
        QTest::newRow("unassigned codes")
            << u"\u0081\u008d\u008f\u0090\u009d"_qs << QByteArray("\x81\x8d\x8f\x90\x9d");
        // One character without a code decides for the whole line: é is written as C3 A9 here,
        // though alone it would be the single byte E9.
        QTest::newRow("other character makes the line UTF-8")
            << u"caf\u00e9 \u6771"_qs << QByteArray("caf\xc3\xa9 \xe6\x9d\xb1");
        // Their Windows-1252 bytes (C3 A9, E6 9D B1) would read back as UTF-8 "é" and "東".
        QTest::newRow("1252 text whose bytes look like UTF-8")
            << u"\u00c3\u00a9"_qs << QByteArray("\xc3\x83\xc2\xa9");
        QTest::newRow("the same within a longer line")
            << u"searching \u00c3\u00a9 again"_qs << QByteArray("searching \xc3\x83\xc2\xa9 again");
        // E9 and EF would open a three-byte UTF-8 character, but a blank or a plain letter
        // follows, so the line cannot be taken for UTF-8 and one byte per letter is enough.
        QTest::newRow("Latin-1 letters in a longer line")
            << u"caf\u00e9 na\u00efve r\u00e9sum\u00e9"_qs
            << QByteArray("caf\xe9 na\xefve r\xe9sum\xe9");
        QTest::newRow("1252 text whose bytes look like a CJK character")
            << u"\u00e6\u009d\u00b1"_qs << QByteArray("\xc3\xa6\xc2\x9d\xc2\xb1");
        // Byte 80 is the euro sign in Windows-1252, so U+0080 has no byte of its own and would
        // come back as a euro sign if it were written as one.
        QTest::newRow("C1 control the code page lacks") << u"\u0080"_qs << QByteArray("\xc2\x80");
        QTest::newRow("beyond the basic plane")
            << u"\U0001F600"_qs << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("all 1252 high codes") <<
            [] {
                QString s;
                // From A0 to FF a Windows-1252 code equals the character's number, so both loops
                // count alike. A0 cannot begin a UTF-8 character, which keeps the line in the code
                // page.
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
        // Written twice, so that a choice or a state carried over from the first line would show
        // in the second.
        QVERIFY(platform::WriteTextLines(PathOf("cp.txt"), {line, line}, error));
        QCOMPARE(ReadRaw(PathOf("cp.txt")), bytes + "\r\n" + bytes + "\r\n");
        QStringList read;
        QVERIFY(platform::ReadTextLines(PathOf("cp.txt"), read, error));
        QCOMPARE(read, (QStringList{line, line}));
    }

    // Plain ASCII lines are copied eight characters at a time: a character that needs
    // encoding (or a break) is found wherever it stands, among ASCII lines around it.
    void everyPlaceInALineIsLookedAt_data() {
        QTest::addColumn<QChar>("odd");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Latin-1 letter") << QChar(0x00E9) << QByteArray("\xe9");
        QTest::newRow("Windows-1252 high control") << QChar(0x20AC) << QByteArray("\x80");
        // The low byte of U+0100 is zero, so a test for ASCII that looked at low bytes alone would
        // let it through. U+0180 below has 80 as its low byte and must not be taken for a one-byte
        // code.
        QTest::newRow("outside the code page") << QChar(0x0100) << QByteArray("\xc4\x80");
        QTest::newRow("just above a byte") << QChar(0x0180) << QByteArray("\xc6\x80");
        QTest::newRow("CR") << QChar(u'\r') << QByteArray(" ");
        QTest::newRow("LF") << QChar(u'\n') << QByteArray(" ");
    }
    void everyPlaceInALineIsLookedAt() {
        QFETCH(QChar, odd);
        QFETCH(QByteArray, bytes);
        // Shorter than one block of eight, exactly one, one and a rest of one, exactly two, and
        // two with a rest of five. With length 9 and place 8, for instance, the odd character is
        // the one left over after the full block.
        for (const int length : {1, 7, 8, 9, 16, 21}) {
            for (int at = 0; at < length; ++at) {
                QString line(length, QLatin1Char('a'));
                line[at] = odd;
                QByteArray expected(length, 'a');
                // One character is replaced by one or two bytes, so everything after it may move
                // by one place.
                expected.replace(at, 1, bytes);
                QString error;
                QVERIFY(platform::WriteTextLines(
                    PathOf("at.txt"), {QStringLiteral("plain"), line, QStringLiteral("x")}, error));
                QCOMPARE(ReadRaw(PathOf("at.txt")), "plain\r\n" + expected + "\r\nx\r\n");
            }
        }
    }

    void invalidUtf8ReadsAsWindows1252() {
        // A lone lead byte, an overlong form and an encoded surrogate are not UTF-8.
        WriteRaw(PathOf("bad.txt"), QByteArray("\xc3\r\n\xc0\xaf\r\n\xed\xa0\x80\r\n"));
        QStringList read;
        QString error;
        QVERIFY(platform::ReadTextLines(PathOf("bad.txt"), read, error));
        // Each line falls back by itself and byte by byte: ED A0 80 becomes í, a no-break space
        // and the euro sign.
        QCOMPARE(read, (QStringList{u"\u00c3"_qs, u"\u00c0\u00af"_qs, u"\u00ed\u00a0\u20ac"_qs}));
    }

    void breaksInsideALineBecomeBlanks() {
        QString error;
        QVERIFY(platform::WriteTextLines(PathOf("br.txt"), {u"a\r\nb\nc\rd"_qs}, error));
        // CR and LF each turn into a blank of their own, so "\r\n" leaves two and the line keeps
        // its length. A break written as it is would read back as an additional line.
        QCOMPARE(ReadRaw(PathOf("br.txt")), QByteArray("a  b c d\r\n"));
    }

    void noLinesWritesAnEmptyFile() {
        WriteRaw(PathOf("e.txt"), "old\r\n");
        QString error;
        // The old content must go, and no CR LF may be written, since that would read back as one
        // empty line.
        QVERIFY(platform::WriteTextLines(PathOf("e.txt"), {}, error));
        QCOMPARE(ReadRaw(PathOf("e.txt")), QByteArray());
    }

    void fileExistsOnlyForFiles() {
        WriteRaw(PathOf("f.txt"), "x");
        QVERIFY(platform::FileExists(PathOf("f.txt")));
        QVERIFY(!platform::FileExists(PathOf("none.txt")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        // A folder of that name exists, but it does not count as a file.
        QVERIFY(!platform::FileExists(PathOf("sub")));
    }

    // The same functions over files held in memory: the bytes a save would put on disk,
    // and lines read from bytes as they would be from a file; the disk is left alone.
    void memoryBackend() {
        platform::MemoryFiles memory;
        platform::SetFileBackend(&memory);
        // Declared after the memory files, so it runs before they are destroyed and no pointer to
        // them stays set. It also runs when a failed check leaves the test early; otherwise the
        // following tests would not reach the disk.
        const auto toDisk = qScopeGuard([] { platform::SetFileBackend(nullptr); });
        const QString path = PathOf("memory.txt");
        QString error;
        QVERIFY(!platform::FileExists(path));
        QVERIFY(platform::WriteTextLines(
            path, {QStringLiteral("caf\u00e9"), QStringLiteral("a\rb")}, error));
        QCOMPARE(memory.Get(path), QByteArray("caf\xe9\r\na b\r\n"));
        memory.Put(path, "one\r\ntwo\nthree");
        QStringList lines;
        QVERIFY(platform::FileExists(path));
        QVERIFY(platform::ReadTextLines(path, lines, error));
        QCOMPARE(lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"),
                                     QStringLiteral("three")}));
        // From here on the file still exists but cannot be read; the given reason must arrive word
        // for word, and the lines of the earlier read must stay as they were.
        memory.FailReads(path, QStringLiteral("Permission denied"));
        QVERIFY(platform::FileExists(path));
        QVERIFY(!platform::ReadTextLines(path, lines, error));
        QCOMPARE(error, QStringLiteral("Permission denied"));
        QCOMPARE(lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"),
                                     QStringLiteral("three")}));
        QVERIFY(!platform::ReadTextLines(PathOf("none.txt"), lines, error));
        // Checked on the real disk: neither the file nor a temporary one beside it was made.
        QCOMPARE(NamesIn(dir.path()).filter(QStringLiteral("memory")), QStringList{});
    }

    void failuresSayWhyAndChangeNothing() {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.txt")));
        QStringList lines{QStringLiteral("kept")};
        QString error;
        QVERIFY(!platform::ReadTextLines(PathOf("folder.txt"), lines, error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(lines, QStringList{QStringLiteral("kept")});

        // Emptied before each attempt, so that a reason left from the one before cannot pass for a
        // new one.
        error.clear();
        QVERIFY(!platform::ReadTextLines(PathOf("missing.txt"), lines, error));
        QVERIFY(!error.isEmpty());

        error.clear();
        QVERIFY(!platform::WriteTextLines(PathOf("folder.txt"), {QStringLiteral("x")}, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(PathOf("folder.txt")).isDir());
        // No temporary file of the failed save is left behind.
        QCOMPARE(
            QDir(dir.path()).entryList({QStringLiteral("folder.txt*")}, QDir::Files | QDir::Hidden),
            QStringList{});

        // A folder where the save's temporary file goes is named in the reason.
        WriteRaw(PathOf("blocked.txt"), "old\r\n");
        // The inner folder matters: a folder with something in it cannot be removed by unlink or
        // rmdir, so the temporary name stays blocked.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("blocked.txt.new/inside")));
        error.clear();
        QVERIFY(!platform::WriteTextLines(PathOf("blocked.txt"), {QStringLiteral("x")}, error));
        // The reason begins with the temporary file's path because the caller knows only the name
        // it asked for, and that one is not the obstacle.
        QVERIFY2(error.startsWith(PathOf("blocked.txt.new: ")), qPrintable(error));
        QCOMPARE(ReadRaw(PathOf("blocked.txt")), QByteArray("old\r\n"));
    }

    // A file kept elsewhere through a link stays there: the link's final target gets the new
    // lines, the link stays a link, and nothing is left beside either.
    void saveThroughLinks_data() {
        QTest::addColumn<QString>("link");    // saved through, in the folder "here"
        QTest::addColumn<QString>("target");  // where the link leads, from "here"
        QTest::addColumn<QString>("written"); // the file that must get the lines
        QTest::addColumn<bool>("targetExists");
        // A link's relative target counts from the folder the link is in, hence the "../" here,
        // while the written path counts from the root of both folders.
        QTest::newRow("link to a file elsewhere") << "h.dat"
                                                  << "../there/h.dat"
                                                  << "there/h.dat" << true;
        QTest::newRow("chain of links") << "h.dat"
                                        << "h2.dat"
                                        << "there/h.dat" << true;
        // The link leads nowhere yet. The save must create the file at its end and not put a plain
        // file in the link's place.
        QTest::newRow("link to a file not there yet") << "h.dat"
                                                      << "../there/new.dat"
                                                      << "there/new.dat" << false;
    }
    void saveThroughLinks() {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, written);
        QFETCH(bool, targetExists);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(u"here"_qs) && QDir(root.path()).mkpath(u"there"_qs));
        const QString here = root.filePath(u"here"_qs);
        if (targetExists)
            WriteRaw(root.filePath(u"there/h.dat"_qs), "old\r\n");
        // In this row h.dat leads to h2.dat and that leads to the real file, so following a single
        // link would replace h2.dat.
        if (target == u"h2.dat"_qs)
            QVERIFY(QFile::link(u"../there/h.dat"_qs, here + u"/h2.dat"_qs));
        QVERIFY(QFile::link(target, here + u"/"_qs + link));

        QString error;
        QVERIFY2(platform::WriteTextLines(here + u"/"_qs + link, {u"new"_qs}, error),
                 qPrintable(error));
        QCOMPARE(ReadRaw(root.filePath(written)), QByteArray("new\r\n"));
        QVERIFY(QFileInfo(here + u"/"_qs + link).isSymLink());
        QStringList expectedHere{link};
        if (target == u"h2.dat"_qs)
            expectedHere << target;
        expectedHere.sort();
        // Only the links may be here. A temporary file made beside the link instead of beside its
        // target, or left behind, would show as an additional name.
        QCOMPARE(NamesIn(here), expectedHere);
        QCOMPARE(NamesIn(root.filePath(u"there"_qs)), QStringList{QFileInfo(written).fileName()});
    }

    // A replaced file keeps its mode, whatever the umask; a new one gets 0666 less the umask.
    void permissionBits_data() {
        QTest::addColumn<int>("oldMode"); // 0: no file yet
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");
        QTest::newRow("private file") << 0600 << 022 << 0600;
        // Creating a file under umask 077 leaves at most 0600, so the old mode has to be set
        // explicitly to get 0640 back.
        QTest::newRow("group may read, umask would drop it") << 0640 << 077 << 0640;
        // The file does not permit writing, so an ordinary user can save only by putting a new
        // file in its place, which the folder's permissions decide.
        QTest::newRow("read-only file") << 0444 << 022 << 0444;
        QTest::newRow("new file, umask 022") << 0 << 022 << 0644;
        // 0666 less 027 leaves 0640: the group loses writing and others lose everything.
        QTest::newRow("new file, umask 027") << 0 << 027 << 0640;
    }
    void permissionBits() {
        QFETCH(int, oldMode);
        QFETCH(int, mask);
        QFETCH(int, mode);
        const QString path = PathOf("mode.dat");
        // The rows share one name, and a file from the row before would pass its mode on to the
        // rows that need a new file.
        QFile::remove(path);
        if (oldMode) {
            WriteRaw(path, "old\r\n");
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), oldMode), 0);
        }
        // The umask holds for the whole process, so it is put back right after the save, before a
        // failed check can leave the test.
        const mode_t before = ::umask(mask);
        QString error;
        const bool saved = platform::WriteTextLines(path, {u"new"_qs}, error);
        ::umask(before);
        QVERIFY2(saved, qPrintable(error));
        QCOMPARE(ReadRaw(path), QByteArray("new\r\n"));
        QCOMPARE(int(ModeOf(path)), mode);
    }

    // Whatever a killed save or someone else left at the temporary name is replaced, never
    // written through: a link planted there must not send the lines into another file.
    void temporaryNameIsTakenOver_data() {
        QTest::addColumn<QString>("planted"); // "file", "link", "dangling link"
        QTest::newRow("copy left by a killed save") << u"file"_qs;
        QTest::newRow("link to another file") << u"link"_qs;
        QTest::newRow("link to nowhere") << u"dangling link"_qs;
    }
    void temporaryNameIsTakenOver() {
        QFETCH(QString, planted);
        QTemporaryDir root;
        const QString path = root.filePath(u"t.dat"_qs);
        const QString temporary = path + u".new"_qs;
        const QString victim = root.filePath(u"victim"_qs);
        WriteRaw(path, "old\r\n");
        if (planted == u"file"_qs) {
            // Longer than the new content and cut off in the middle of a line, so anything kept
            // from it would show in the saved file.
            WriteRaw(temporary, "old\r\ncut");
        } else {
            // The dangling row leaves the victim out, and the last check then makes sure that the
            // save did not create it through the link.
            if (planted == u"link"_qs)
                WriteRaw(victim, "victim\n");
            QVERIFY(QFile::link(victim, temporary));
        }
        QString error;
        QVERIFY2(platform::WriteTextLines(path, {u"new"_qs}, error), qPrintable(error));
        QCOMPARE(ReadRaw(path), QByteArray("new\r\n"));
        // exists() follows links and is false for a dangling one, so only isSymLink() shows that
        // the link itself is gone.
        QVERIFY(!QFileInfo(temporary).exists() && !QFileInfo(temporary).isSymLink());
        if (planted == u"link"_qs)
            QCOMPARE(ReadRaw(victim), QByteArray("victim\n"));
        else
            QVERIFY(!QFileInfo::exists(victim));
    }

    // A write cut short by a file-size limit (as by a full disk) fails the save with the
    // system's reason; the old file stays whole and the temporary file is gone.
    void failedWriteKeepsTheOldFile() {
        const QString path = PathOf("limit.dat");
        WriteRaw(path, "old\r\n");
        QStringList lines;
        // These lines come to 9890 bytes with their ends, far over the limit of 1000 set below.
        for (int i = 0; i < 1000; ++i)
            lines << u"line %1"_qs.arg(i);

        struct rlimit old = {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Only the soft limit is lowered, since a process without privileges could not raise the
        // hard limit again.
        struct rlimit limited = old;
        limited.rlim_cur = 1000; // part of the file fits: a short write comes first
        // By default this signal ends the process. Ignored, it lets the write fail with EFBIG,
        // which the save can report.
        const auto oldAction = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString error;
        const bool saved = platform::WriteTextLines(path, lines, error);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldAction);

        QVERIFY(!saved);
        // Here the system's reason stands alone, without a path in front, unlike the blocked
        // temporary name above.
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(ReadRaw(path), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList({u"limit.dat*"_qs}, QDir::Files | QDir::Hidden),
                 QStringList{u"limit.dat"_qs});
    }
};

// No application object is made: these tests call the file functions directly and wait for no
// events.
QTEST_APPLESS_MAIN(tst_TextFile)
#include "tst_TextFile.moc"
