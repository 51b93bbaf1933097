// How BrowserPath and an address become a program and its arguments, without a shell.

#include "search/BrowserCommand.h"

#include <QTest>

class tst_BrowserCommand : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs each _data slot with the test of the same name and runs the test once per row.
    void parse_data();
    void parse();
    void privateWindow_data();
    void privateWindow();
};

void tst_BrowserCommand::parse_data() {
    QTest::addColumn<QString>("browserPath");
    QTest::addColumn<QString>("existingFile");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    // The address holds a blank, $( ), & and ; on purpose: it has to arrive as one last argument,
    // unsplit and unchanged.
    const QString address = QStringLiteral("http://e.example/?q=a+b&c=$(rm -rf ~);x");
    // existingFile equals the whole path here, so the blank in "My Browser" does not split it and
    // no quotes are needed.
    QTest::newRow("whole path names a file, blanks unquoted")
        << "/opt/My Browser/browser"
        << "/opt/My Browser/browser"
        << "/opt/My Browser/browser" << QStringList{address};
    // An empty existingFile means that no file is found, so the path is split into words: the
    // first is the program, the rest come before the address.
    QTest::newRow("program and options")
        << "firefox --new-window"
        << ""
        << "firefox" << QStringList{QStringLiteral("--new-window"), address};
    QTest::newRow("quoted program with blanks")
        << "\"/opt/My Browser/b\" -private"
        << ""
        << "/opt/My Browser/b" << QStringList{QStringLiteral("-private"), address};
    // Quotes may open in the middle of a word: a"b c"d loses its quotes, keeps its blank and
    // becomes the single argument ab cd.
    QTest::newRow("quotes group inside a word")
        << "run a\"b c\"d"
        << ""
        << "run" << QStringList{QStringLiteral("ab cd"), address};
    QTest::newRow("runs of blanks and tabs")
        << "  chromium \t --incognito  "
        << ""
        << "chromium" << QStringList{QStringLiteral("--incognito"), address};
    // A pair of quotes with nothing between them still counts as a word, so three arguments follow
    // the program: the empty one, x and the address.
    QTest::newRow("empty quoted word kept")
        << "b \"\" x"
        << ""
        << "b" << QStringList{QStringLiteral(""), QStringLiteral("x"), address};
    QTest::newRow("shell characters are plain text")
        << "b ;ls|cat"
        << ""
        << "b" << QStringList{QStringLiteral(";ls|cat"), address};
    // With no path the program is empty, yet the address is still in the arguments; a caller has
    // to look at Program to see that there is nothing to start.
    QTest::newRow("empty path") << ""
                                << ""
                                << "" << QStringList{address};
    // Without a closing quote the blanks no longer separate words, so -x ends up in the program's
    // name and the address is the only argument.
    QTest::newRow("unclosed quote runs to the end") << "\"/a b/c -x"
                                                    << ""
                                                    << "/a b/c -x" << QStringList{address};
}

void tst_BrowserCommand::parse() {
    QFETCH(QString, browserPath);
    QFETCH(QString, existingFile);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    // Must stay the same text as the address in parse_data, because the expected argument lists
    // there contain it.
    const QString address = QStringLiteral("http://e.example/?q=a+b&c=$(rm -rf ~);x");
    const BrowserCommand command =
        ParseBrowserCommand(browserPath, address, [&](const QString& path) {
            // Stands for the file system: only the row's own existingFile exists, so the result
            // does not depend on what is installed on the machine.
            return !existingFile.isEmpty() && path == existingFile;
        });
    QCOMPARE(command.Program, program);
    QCOMPARE(command.Arguments, arguments);
}

// An empty program with no arguments, not even the address, is the expected answer when no private
// window is known for the browser.
void tst_BrowserCommand::privateWindow_data() {
    QTest::addColumn<QString>("browserPath");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    const QString address = QStringLiteral("http://e.example/?q=a");
    QTest::newRow("firefox in PATH") << "firefox"
                                     << "firefox" << QStringList{u"--private-window"_qs, address};
    // The order matters: the user's own options, then the private window's argument, then the
    // address last.
    QTest::newRow("path and own options")
        << "/usr/lib/chromium/chromium --new-window"
        << "/usr/lib/chromium/chromium"
        << QStringList{u"--new-window"_qs, u"--incognito"_qs, address};
    // The argument is not added a second time when the path already holds it.
    QTest::newRow("argument already given")
        << "google-chrome-stable --incognito"
        << "google-chrome-stable" << QStringList{u"--incognito"_qs, address};
    QTest::newRow("edge") << "microsoft-edge"
                          << "microsoft-edge" << QStringList{u"--inprivate"_qs, address};
    QTest::newRow("epiphany") << "/usr/bin/epiphany"
                              << "/usr/bin/epiphany"
                              << QStringList{u"--incognito-mode"_qs, address};
    QTest::newRow("unknown browser") << "/opt/mybrowser/run"
                                     << "" << QStringList{};
    // Only the last part of the path names the browser; a folder called firefox does not make the
    // program in it Firefox.
    QTest::newRow("name only in a folder") << "/opt/firefox/browser"
                                           << "" << QStringList{};
    QTest::newRow("case matters") << "Firefox"
                                  << "" << QStringList{};
    QTest::newRow("empty path") << ""
                                << "" << QStringList{};
}

void tst_BrowserCommand::privateWindow() {
    QFETCH(QString, browserPath);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    // No file exists for this test, so each path is split into words before the browser is
    // recognised.
    const BrowserCommand command = ParsePrivateBrowserCommand(
        browserPath, QStringLiteral("http://e.example/?q=a"), [](const QString&) { return false; });
    QCOMPARE(command.Program, program);
    QCOMPARE(command.Arguments, arguments);
}

// Parsing needs no event loop and no widgets, so the test runs without an application object.
QTEST_APPLESS_MAIN(tst_BrowserCommand)
#include "tst_BrowserCommand.moc"
