/*
 * Checks how the search history in memory and its file follow each other: what loading makes of
 * the bytes on disk, what saving writes back, and how adding, removing and clearing change the
 * list. A test usually sets up raw file bytes or the shared list History, calls the functions
 * under test, then compares both the list and the exact bytes. New entries go to the front, so the
 * list and the file run from newest to oldest. History is global, which is why a fixture is
 * rebuilt around the tests.
 */
#include "CoreFixture.h"

#include <memory>
#include <sys/stat.h>

using namespace modSearch;

class tst_HistoryFile : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

  private slots:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so no two
    // rows share a fixture.
    void init() { core = std::make_unique<CoreFixture>(); }
    void cleanup() { core.reset(); }

    void noFileCreatesAnEmptyOne() {
        LoadHistory();
        // An empty history is a list with one empty entry, not a list without entries; clearing
        // and removing the last entry must lead back to this form.
        QCOMPARE(History, QStringList{QString()});
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray());
    }

    // A search history is private: a new history file is its owner's alone, while the
    // other files follow the umask and a file that is there keeps the mode it has.
    void fileModes_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("existingMode"); // -1: no file yet
        QTest::addColumn<int>("historyMode");
        QTest::addColumn<int>("settingsMode");
        // The modes are octal. The settings file gets 0666 less the mask's bits, here 0644, while
        // a new history file is 0600 under each of the three masks.
        QTest::newRow("new files, umask 022") << 022 << -1 << 0600 << 0644;
        QTest::newRow("new files, umask 0") << 0 << -1 << 0600 << 0666;
        QTest::newRow("new files, umask 077") << 077 << -1 << 0600 << 0600;
        QTest::newRow("existing 0644 stays") << 022 << 0644 << 0644 << 0644;
        // existingMode is given to the history file only, so the settings file's mode still comes
        // from the umask: 0666 under mask 0.
        QTest::newRow("existing 0640 stays") << 0 << 0640 << 0640 << 0666;
        QTest::newRow("existing 0600 is not widened") << 0 << 0600 << 0600 << 0666;
    }
    void fileModes() {
        QFETCH(int, umask);
        QFETCH(int, existingMode);
        QFETCH(int, historyMode);
        QFETCH(int, settingsMode);
        // The fetched local hides the function of the same name, hence the leading "::". The mask
        // belongs to the whole process, so the old value is kept to be put back.
        const mode_t oldMask = ::umask(mode_t(umask));
        const auto modeOf = [](const QString& path) {
            struct stat st = {};
            // The mask 07777 drops the file type and keeps the permission bits. A file that cannot
            // be examined gives -1, which matches no expected mode.
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777)
                                                                         : -1;
        };
        if (existingMode >= 0) {
            CoreFixture::Write(HistoryFilePath(), "old\r\n");
            // Unlike the mode of a file being created, a mode set by chmod is not cut down by the
            // umask.
            QVERIFY(::chmod(QFile::encodeName(HistoryFilePath()).constData(),
                            mode_t(existingMode)) == 0);
        }
        LoadHistory();
        AddToHistory(u"private"_qs);
        SaveHistory();
        SaveSettings();
        ::umask(oldMask);
        // "private" and its CR LF are 9 bytes; the rest is not compared because "old" follows only
        // in the rows with an existing file.
        QCOMPARE(CoreFixture::Read(HistoryFilePath()).left(9), QByteArray("private\r\n"));
        QCOMPARE(modeOf(HistoryFilePath()), historyMode);
        QCOMPARE(modeOf(SettingsFilePath()), settingsMode);
    }

    void load_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("empty file") << QByteArray() << QStringList{QString()} << QByteArray();
        QTest::newRow("blank line kept in memory only")
            << QByteArray("a\r\n\r\nb\r\n")
            << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")}
            << QByteArray("a\r\nb\r\n");
        // Blank entries are left out of the file even when they hold spaces, yet a load keeps them
        // in the list as they were.
        QTest::newRow("spaces-only line")
            << QByteArray("   \r\nx\r\n") << QStringList{QStringLiteral("   "), QStringLiteral("x")}
            << QByteArray("x\r\n");
        QTest::newRow("blanks around kept")
            << QByteArray("  two words \r\n") << QStringList{QStringLiteral("  two words ")}
            << QByteArray("  two words \r\n");
        // A last line without a line break still counts as an entry, and saving ends each entry
        // with CR LF whatever the file used before.
        QTest::newRow("LF") << QByteArray("a\nb")
                            << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                            << QByteArray("a\r\nb\r\n");
        // The encoding is chosen line by line: a lone E9 is not valid UTF-8 and is read as a code
        // page letter, while the second line is UTF-8. Saving repeats the choice, so the same
        // letter is E9 in one line and C3 A9 in the other.
        QTest::newRow("code pages") << QByteArray("caf\xe9\r\n\xe6\x9d\xb1 caf\xc3\xa9\r\n")
                                    << QStringList{u"caf\u00e9"_qs, u"\u6771 caf\u00e9"_qs}
                                    << QByteArray("caf\xe9\r\n\xe6\x9d\xb1 caf\xc3\xa9\r\n");
    }
    void load() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, history);
        QFETCH(QByteArray, saved);
        // An entry the file does not hold shows that loading replaces the list instead of adding
        // to it.
        History = QStringList{QStringLiteral("old")};
        CoreFixture::Write(HistoryFilePath(), file);
        LoadHistory();
        QCOMPARE(History, history);
        SaveHistory();
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), saved);
    }

    void addAndSave() {
        AddToHistory(u"x"_qs);
        QCOMPARE(History, (QStringList{QStringLiteral("x"), QStringLiteral("")}));
        SaveHistory();
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray("x\r\n"));

        History = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // Repeated entries are kept: adding "a" to a list that starts with "a" gives two of them.
        AddToHistory(u"a"_qs);
        QCOMPARE(History,
                 (QStringList{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b")}));
        SaveHistory();
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray("a\r\na\r\nb\r\n"));
    }

    void roundTrip() {
        for (const QString& s :
             {u"first"_qs, u" spaced "_qs, u"100% caf\u00e9"_qs, u"\u6771"_qs, u"|pipe|"_qs})
            AddToHistory(s);
        const QStringList before = History;
        SaveHistory();
        // The list is emptied first, so what is compared afterwards has come from the file.
        SetHistoryEmpty();
        LoadHistory();
        QCOMPARE(History, before.first(before.size() - 1)); // the blank start entry is not saved
    }

    void lineBreakInAnEntryIsWrittenAsBlank() {
        // CR and LF each become one blank, so two blanks stand between the letters. Written as
        // they are, they would split the entry in two at the next load.
        History = QStringList{u"a\r\nb"_qs};
        SaveHistory();
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray("a  b\r\n"));
    }

    void clearThenSaveLeavesAnEmptyFile() {
        History = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        SaveHistory();
        ClearHistory();
        QCOMPARE(History, QStringList{QString()});
        SaveHistory();
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray());
    }

    void removeOneEntrySavesAtOnce() {
        CoreFixture::Write(HistoryFilePath(), "first\r\nsecond\r\nthird \xe9\r\n");
        BeginLoadingHistory(); // still pending: the removal reads the file first
        RemoveFromHistory(1);
        QCOMPARE(History, (QStringList{u"first"_qs, u"third \u00e9"_qs}));
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray("first\r\nthird \xe9\r\n"));
        RemoveFromHistory(5); // no such entry: nothing changes
        RemoveFromHistory(0);
        // The first removal moved the third entry up to index 0, so the same index now removes the
        // last one left.
        RemoveFromHistory(0);
        QCOMPARE(History, QStringList{QString()});
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray());
        QVERIFY(core->failures.isEmpty());
    }

    void listLimitKeepsTheNewest() {
        // The blank start entry has to go, or the loop would fill the list to one more than the
        // limit.
        History.clear();
        for (int i = 0; i < MaxListEntries; ++i)
            History.append(QString::number(i));
        AddToHistory(u"newest"_qs);
        QCOMPARE(History.size(), MaxListEntries);
        QCOMPARE(History.first(), u"newest"_qs);
        // The oldest entry falls off the end. With a limit of 3, the list 0, 1, 2 becomes newest,
        // 0, 1, so the last is the limit less 2.
        QCOMPARE(History.last(), QString::number(MaxListEntries - 2));

        QByteArray file;
        // The file has two lines too many. Loading keeps those at the top, which are the newest,
        // and drops the two at the end.
        for (int i = 0; i < MaxListEntries + 2; ++i)
            file += QByteArray::number(i) + "\r\n";
        CoreFixture::Write(HistoryFilePath(), file);
        LoadHistory();
        QCOMPARE(History.size(), MaxListEntries);
        QCOMPARE(History.first(), u"0"_qs);
        QCOMPARE(History.last(), QString::number(MaxListEntries - 1));
    }
};

QTEST_APPLESS_MAIN(tst_HistoryFile)
#include "tst_HistoryFile.moc"
