// The history kept as the file's bytes (HistoryList) against the line reader and writer that
// the engine and settings files use: the same entries from the same bytes, and a save that
// writes the same bytes as encoding every entry anew would.

#include "core/HistoryList.h"
#include "core/Text.h"
#include "core/modSearch.h"
#include "platform/TextFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using modSearch::HistoryList;

namespace {

// What the line writer saves for a list: the entries that are not blank.
QByteArray LineWriterBytes(const QStringList& entries) {
    QStringList saved;
    for (const QString& entry : entries) {
        // HistoryList keeps blank entries in memory but leaves them out of the bytes it saves, so
        // they go here too: "a", "   ", "", "b" is written as two lines.
        if (!modSearch::IsBlank(entry))
            saved.append(entry);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.dat"));
    QString error;
    // A helper that returns a value can't use QVERIFY, so the failure comes back as text that no
    // expected save equals, and the caller's QCOMPARE prints it.
    if (!platform::WriteTextLines(path, saved, error))
        return "<write failed: " + error.toUtf8() + ">";
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What the line reader makes of the bytes.
QStringList LineReaderEntries(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.dat"));
    QFile file(path);
    // A short write counts as a failure; otherwise the reader would be judged on a file that lacks
    // some of the bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {QStringLiteral("<write failed>")};
    // QFile buffers what it writes, so the file is closed before ReadTextLines opens the same
    // path.
    file.close();
    QStringList lines;
    QString error;
    if (!platform::ReadTextLines(path, lines, error))
        return {QStringLiteral("<read failed>")};
    return lines;
}

// Asks the list about each entry by index, to set against BlanksOf, which runs IsBlank on the
// decoded texts: both ways of telling a blank must agree.
QList<bool> Blanks(const HistoryList& list) {
    QList<bool> blanks;
    for (qsizetype i = 0; i < list.size(); ++i)
        blanks.append(list.IsBlankAt(i));
    return blanks;
}

QList<bool> BlanksOf(const QStringList& texts) {
    QList<bool> blanks;
    for (const QString& text : texts)
        blanks.append(modSearch::IsBlank(text));
    return blanks;
}

// Checks one file against both: its entries, which of them are blank, and its save.
void CheckFile(const QByteArray& file, qsizetype maxEntries = modSearch::MaxListEntries) {
    QStringList expected = LineReaderEntries(file);
    // ReadTextLines is given no limit, so its result is cut here. The size check matters: resize
    // on a shorter list would pad it with empty entries.
    if (expected.size() > maxEntries)
        expected.resize(maxEntries);
    // A failed QCOMPARE returns from this helper only. Callers that loop must ask
    // QTest::currentTestFailed() themselves, or they would go on to the next file.
    const HistoryList list = HistoryList::FromFileBytes(file, maxEntries);
    QCOMPARE(list.toStringList(), expected);
    QCOMPARE(Blanks(list), BlanksOf(expected));
    QCOMPARE(list.BlankCount(), BlanksOf(expected).count(true));
    QCOMPARE(list.FileBytes(), LineWriterBytes(expected));
}

} // namespace

// Most slots build a HistoryList, from file bytes or from texts, beside a plain QStringList that
// gets the same changes. After each change the entries are compared with that list and the saved
// bytes with LineWriterBytes, so the line reader and writer serve as the reference. Slots ending
// in _data supply the rows for the slot of the same name. A change to how lines are decoded or
// saved has to be made on both sides, or these comparisons fail.
class tst_HistoryBytes : public QObject {
    Q_OBJECT

  private slots:
    void lines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("no bytes") << QByteArray() << QStringList{};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n")
                               << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("LF") << QByteArray("a\nb\n")
                            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("mixed ends")
            << QByteArray("a\nb\r\nc\n")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("last line without end")
            << QByteArray("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("one line without end")
            << QByteArray("only") << QStringList{QStringLiteral("only")};
        // Three line ends, CR LF, LF and CR LF, give three empty entries. The last end closes the
        // third line and starts no fourth.
        QTest::newRow("empty lines")
            << QByteArray("\r\n\n\r\n")
            << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
        QTest::newRow("blank lines kept") << QByteArray("a\r\n   \r\n\r\nb\r\n")
                                          << QStringList{QStringLiteral("a"), QStringLiteral("   "),
                                                         QStringLiteral(""), QStringLiteral("b")};
        // Only the CR right before the LF belongs to the line end; the one before it is part of
        // the entry.
        QTest::newRow("only CR LF dropped")
            << QByteArray("a\r\r\n") << QStringList{QStringLiteral("a\r")};
        QTest::newRow("CR inside") << QByteArray("a\rb\r\n") << QStringList{QStringLiteral("a\rb")};
        QTest::newRow("CR at the end of the file")
            << QByteArray("a\r\nb\r") << QStringList{QStringLiteral("a"), QStringLiteral("b\r")};
        QTest::newRow("lone CR") << QByteArray("\r") << QStringList{QStringLiteral("\r")};
        // The length 9 is passed because the constructor would otherwise stop at the NUL, after
        // five bytes.
        QTest::newRow("tab and NUL")
            << QByteArray("a\tb\r\n\0x\r\n", 9)
            << QStringList{QStringLiteral("a\tb"), QString(QChar(0)) + QStringLiteral("x")};
        // A lone E9 is not valid UTF-8, so the line is read as Windows-1252. There 80 is the euro
        // sign and 9F is U+0178, while 81 has no character assigned and comes out as U+0081.
        QTest::newRow("Windows-1252") << QByteArray("caf\xe9\r\n\x80 \x81\x9f\r\n")
                                      << QStringList{u"caf\u00e9"_qs, u"\u20ac \u0081\u0178"_qs};
        QTest::newRow("UTF-8 beyond Windows-1252")
            << QByteArray("\xe6\x9d\xb1 caf\xc3\xa9\r\n") << QStringList{u"\u6771 caf\u00e9"_qs};
        QTest::newRow("UTF-8 within Windows-1252, saved as Windows-1252")
            << QByteArray("caf\xc3\xa9\r\n") << QStringList{u"caf\u00e9"_qs};
        // The four bytes are UTF-8 for two characters. Those two as Windows-1252 would be C3 A9,
        // which the row above reads as a single U+00E9, so the choice of code page on saving
        // matters here.
        QTest::newRow("Windows-1252 that reads as UTF-8")
            << QByteArray("\xc3\x83\xc2\xa9\r\n") << QStringList{u"\u00c3\u00a9"_qs};
        // The code page is chosen line by line: the first line is no valid UTF-8, the second is,
        // and both give the same text.
        QTest::newRow("each line its own code page")
            << QByteArray("\xe9t\xe9\r\n\xc3\xa9t\xc3\xa9\r\nascii\r\n")
            << QStringList{u"\u00e9t\u00e9"_qs, u"\u00e9t\u00e9"_qs, u"ascii"_qs};
        // E6 opens a three-byte UTF-8 sequence but only one byte follows, so the line falls back
        // to Windows-1252 and gives one character per byte.
        QTest::newRow("cut UTF-8 read as Windows-1252")
            << QByteArray("\xe6\x9d\r\n") << QStringList{u"\u00e6\u009d"_qs};
    }
    void lines() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        // Compared with entries spelled out by hand first: CheckFile alone would pass if
        // HistoryList and the line reader made the same mistake.
        QCOMPARE(HistoryList::FromFileBytes(file, modSearch::MaxListEntries).toStringList(),
                 entries);
        CheckFile(file);
    }

    // The reader goes sixteen bytes at a time: every kind of byte at every place in lines of
    // every length up to beyond two steps, each line at every place in a step.
    void specialBytesAtEveryPlace_data() {
        QTest::addColumn<QByteArray>("special");
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("Windows-1252") << QByteArray("\xe9");
        QTest::newRow("UTF-8") << QByteArray("\xc3\xa9");
        QTest::newRow("blank") << QByteArray(" ");
    }
    void specialBytesAtEveryPlace() {
        QFETCH(QByteArray, special);
        for (int shift = 0; shift < 16; ++shift) {
            // The leading run of 'y' moves everything after it by one byte per round, so 16 rounds
            // bring each line to each offset within a sixteen-byte step.
            QByteArray file(shift, 'y');
            for (int length = 0; length < 40; ++length) {
                // The bound is inclusive, so the special bytes also land after the last 'x',
                // directly against the next line's end.
                for (int at = 0; at <= length; ++at) {
                    QByteArray line(length, 'x');
                    line.insert(at, special);
                    // The line end goes in front of each line, LF for odd places and CR LF for
                    // even ones. The file therefore stops without an end, and both that form and a
                    // closed last line are checked below.
                    file += (at % 2 ? "\n" : "\r\n") + line;
                }
            }
            CheckFile(file);
            CheckFile(file + "\r\n");
            if (QTest::currentTestFailed()) {
                qWarning() << "shift" << shift;
                return;
            }
        }
    }

    // A file as a save writes it is taken without a look at each line; one CR out of place
    // or one UTF-8 pair anywhere in it, the last byte included, must still be seen.
    void oneSpecialInAWrittenFile_data() {
        QTest::addColumn<QByteArray>("special");
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("UTF-8 within Windows-1252") << QByteArray("\xc3\xa9");
        QTest::newRow("UTF-8 beyond Windows-1252") << QByteArray("\xe6\x9d\xb1");
        QTest::newRow("Windows-1252 beside it") << QByteArray("\xe9\xc3\xa9");
    }
    void oneSpecialInAWrittenFile() {
        QFETCH(QByteArray, special);
        QByteArray written;
        // Builds lines of changing length, none blank and each closed by CR LF. The first also
        // holds a lone E9, so the file is not plain ASCII even before anything is inserted.
        for (int line = 0; written.size() < 540; ++line)
            written +=
                QByteArray(line % 13, 'a' + char(line % 26)) + (line == 0 ? "\xe9" : "") + " z\r\n";
        // The inclusive bound also puts the bytes after the final CR LF, where they form a last
        // line without an end.
        for (qsizetype at = 0; at <= written.size(); ++at) {
            CheckFile(QByteArray(written).insert(at, special));
            if (QTest::currentTestFailed()) {
                qWarning() << "at" << at;
                return;
            }
        }
    }

    // Random files of the bytes that matter, long enough for many steps of the reader.
    void randomFiles() {
        // The length is given because the alphabet ends in a NUL, which would otherwise be dropped
        // from it.
        const QByteArray alphabet("ab \r\n\xe9\xc3\xa9\x81\xe6\x9d\xb1\x00", 13);
        // The fixed seed gives the same files on each run, so a reported round can be repeated.
        QRandomGenerator random(15);
        for (int round = 0; round < 100; ++round) {
            QByteArray file(random.bounded(2000), Qt::Uninitialized);
            for (char& byte : file)
                byte = alphabet.at(random.bounded(alphabet.size()));
            CheckFile(file);
            // The same bytes with a limit of 3, so that reading stops partway through most files.
            CheckFile(file, 3);
            if (QTest::currentTestFailed()) {
                qWarning() << "round" << round << file.toHex(' ');
                return;
            }
        }
    }

    void limitKeepsTheFirstLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\nd\r\n")
                               << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("LF") << QByteArray("a\nb\nc\nd")
                            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("exactly full")
            << QByteArray("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    }
    void limitKeepsTheFirstLines() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        const HistoryList list = HistoryList::FromFileBytes(file, 2);
        QCOMPARE(list.toStringList(), entries);
        // The lines past the limit must be gone from the save as well, not just from the entries.
        QCOMPARE(list.FileBytes(), LineWriterBytes(entries));
    }

    // Texts put in keep every character; a save writes what the line writer writes for them.
    void textsKeptExactly_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("ASCII and blanks")
            << QStringList{QStringLiteral("  two words "), QStringLiteral(""),
                           QStringLiteral("   "), QStringLiteral("x")};
        QTest::newRow("code pages") << QStringList{
            u"caf\u00e9"_qs, u"\u6771"_qs, u"\u00c3\u00a9"_qs, u"\u0081"_qs, u"\u20ac\u0080"_qs};
        // In a file these characters would end a line, but a text put in has to remain one entry,
        // break included.
        QTest::newRow("line breaks") << QStringList{u"a\r\nb"_qs, u"\n"_qs, u"\r  "_qs};
        // Half a surrogate pair has no valid UTF-8 form, so encoding it would lose it; the list
        // must still hand back the same QChar. The last text is a complete pair.
        QTest::newRow("lone surrogate halves") << QStringList{
            QString(QChar(0xD800)), QString(QChar(0xDC00)) + u"\u00e9"_qs, u"\U0001F600"_qs};
        QTest::newRow("NUL") << QStringList{QString(QChar(0)), QString(2, QChar(0))};
    }
    void textsKeptExactly() {
        QFETCH(QStringList, texts);
        const HistoryList assigned(texts);
        QCOMPARE(assigned.toStringList(), texts);
        QCOMPARE(Blanks(assigned), BlanksOf(texts));
        QCOMPARE(assigned.FileBytes(), LineWriterBytes(texts));

        // Added in front of a file's lines, one at a time as searches add them.
        HistoryList added = HistoryList::FromFileBytes("old\r\ncaf\xc3\xa9\n", 10);
        QStringList expected = added.toStringList();
        for (const QString& text : texts) {
            // Taken before the prepend and compared after it: adding an entry must not alter a
            // QByteArray that was already handed out.
            const QByteArray before = added.FileBytes();
            const QByteArray beforeExpected = LineWriterBytes(expected);
            added.prepend(text);
            expected.prepend(text);
            QCOMPARE(added.toStringList(), expected);
            QCOMPARE(added.FileBytes(), LineWriterBytes(expected));
            QCOMPARE(before, beforeExpected); // a save's bytes stay as they were
        }
        QCOMPARE(added.BlankCount(), BlanksOf(expected).count(true));
        QVERIFY(added == expected);
        // Equality goes by the entries, not by how the list came about: one side grew from file
        // bytes by prepends, the other was made from texts at once.
        QVERIFY(added == HistoryList(expected));
    }

    // At the limit each search drops the oldest entry; the bytes it leaves behind are
    // reclaimed now and then, and nothing else changes.
    void searchesAtTheLimit() {
        const qsizetype limit = 50;
        QByteArray file;
        // Entries 0, 7, 14 and so on end in a bare LF, so the starting bytes differ from what a
        // save writes.
        for (int i = 0; i < limit; ++i)
            file += "entry " + QByteArray::number(i) + (i % 7 ? "\r\n" : "\n");
        HistoryList list = HistoryList::FromFileBytes(file, limit);
        QStringList expected = list.toStringList();
        // Long texts make the dropped bytes add up quickly. The first 50 searches push out the
        // file's own entries; from then on each one drops an entry added in this loop.
        const QString padding(3000, QLatin1Char('p'));
        for (int search = 0; search < 200; ++search) {
            QString text = padding + QString::number(search);
            // The blank case is tested first, so searches 0 and 117, divisible by both 9 and 13,
            // add a blank and no lone surrogate.
            if (search % 9 == 0)
                text = QStringLiteral("   ");
            else if (search % 13 == 0)
                text += QChar(0xD800);
            list.prepend(text);
            expected.prepend(text);
            // The limit given to FromFileBytes does not trim later additions: prepend brings the
            // list to 51 entries and this call takes it back to 50.
            list.removeLast();
            expected.removeLast();
            if (search % 20 == 0 || search > 190) {
                QCOMPARE(list.toStringList(), expected);
                QCOMPARE(list.BlankCount(), BlanksOf(expected).count(true));
                QCOMPARE(list.FileBytes(), LineWriterBytes(expected));
            }
        }
    }

    // Taking any one entry out leaves the others and their bytes as they were, whatever kind
    // of entry it is (plain, blank, held apart, added by a search); the list takes searches
    // and further removals afterwards.
    void removeAtEveryPlace_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("searches");
        QTest::newRow("as written") << QByteArray("one\r\ntwo\r\nthree\r\n") << QStringList{};
        // Six entries: "a", two spaces, the UTF-8 word, an empty one, "b" with a CR kept (\x0d is
        // a CR too), and "last" without an end.
        QTest::newRow("blank lines, LF, UTF-8")
            << QByteArray("a\n  \r\ncaf\xc3\xa9\r\n\r\nb\r\x0d\nlast") << QStringList{u"x"_qs};
        // Prepending reverses the order: "newest" becomes entry 0 and "old" entry 6, so removal
        // meets each kind of entry between others.
        QTest::newRow("held apart among searches")
            << QByteArray("old\r\n")
            << QStringList{u"a\r\nb"_qs, u"new"_qs,    QString(QChar(0xD800)),
                           u"   "_qs,    u"\u6771"_qs, u"newest"_qs};
    }
    void removeAtEveryPlace() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, searches);
        HistoryList start = HistoryList::FromFileBytes(file, 100);
        for (const QString& text : searches)
            start.prepend(text);
        const QStringList all = start.toStringList();
        for (qsizetype i = 0; i < all.size(); ++i) {
            // Each pass works on a copy. Changes to it must not reach start, or the next index
            // would be tried on a list already altered.
            HistoryList list = start;
            QStringList expected = all;
            list.removeAt(i);
            expected.removeAt(i);
            QCOMPARE(list.toStringList(), expected);
            QCOMPARE(list.BlankCount(), BlanksOf(expected).count(true));
            QCOMPARE(list.FileBytes(), LineWriterBytes(expected));
            list.prepend(u"after"_qs);
            expected.prepend(u"after"_qs);
            // expected has not been shortened yet, so its size minus one is the last index; this
            // tries removeAt on the final entry against QStringList's removeLast.
            list.removeAt(expected.size() - 1);
            expected.removeLast();
            QCOMPARE(list.toStringList(), expected);
            QCOMPARE(list.FileBytes(), LineWriterBytes(expected));
        }
    }

    void removeAtCutsOnlyItsLine() {
        // The expected bytes are written out here instead of coming from the line writer, which
        // pins down that the cut takes the line together with its CR LF.
        const QByteArray file("first\r\nsecond \xe9\r\nthird\r\n");
        HistoryList list = HistoryList::FromFileBytes(file, 10);
        list.removeAt(1);
        QCOMPARE(list.FileBytes(), QByteArray("first\r\nthird\r\n"));
        list.removeAt(0);
        // The same index again, since the remaining entry has moved down to 0.
        list.removeAt(0);
        QCOMPARE(list.size(), 0);
        QCOMPARE(list.FileBytes(), QByteArray());
    }

    void clearLeavesNoEntries() {
        HistoryList list = HistoryList::FromFileBytes("a\r\n \r\n", 10);
        // The second line is blank, so the count of blanks is 1 before the call and has to be
        // reset along with the entries.
        list.clear();
        QCOMPARE(list.size(), 0);
        QCOMPARE(list.BlankCount(), 0);
        QCOMPARE(list.FileBytes(), QByteArray());
        list.append(QStringLiteral("b"));
        QCOMPARE(list.toStringList(), QStringList{QStringLiteral("b")});
    }
};

// No application object is created; the slots use only files and values and need no event loop.
QTEST_APPLESS_MAIN(tst_HistoryBytes)
#include "tst_HistoryBytes.moc"
