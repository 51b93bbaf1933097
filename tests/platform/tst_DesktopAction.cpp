// A browser's private window from its desktop entry: which action opens one, and its Exec
// line with the address in it, also when a shell reads that line.

#include "platform/DesktopAction.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs tables of desktop entry data through two functions: one judges from an action's id and name
// whether it opens a private window, the other splits an Exec line into program and arguments with
// the address put in. The first two tables compare return values; the last starts the resulting
// command and reads back what arrived, so quoting that only looks right fails there.
class tst_DesktopAction : public QObject {
    Q_OBJECT

  private slots:
    void privateAction_data();
    void privateAction();
    void expand_data();
    void expand();
    void throughAShell_data();
    void throughAShell();
};

namespace {

// Holds what breaks careless expansion: a blank splits words, ; and & end a shell command, $(id)
// runs one, %41 resembles a field code, and the single quotes end a quoted word.
const QString Address = QStringLiteral("http://e.example/?q=a b;$(id)%41&x='y'");

} // namespace

// Either value is enough alone: action2 is recognised by its name, INCOGNITO by its id whatever
// the case.
void tst_DesktopAction::privateAction_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isPrivate");
    QTest::newRow("firefox") << "new-private-window"
                             << "New Private Window" << true;
    QTest::newRow("chromium, by name") << "new-private-window"
                                       << "New Incognito Window" << true;
    QTest::newRow("name only") << "action2"
                               << "New InPrivate Window" << true;
    QTest::newRow("id only, upper case") << "INCOGNITO"
                                         << "Fenster" << true;
    QTest::newRow("a normal window") << "new-window"
                                     << "New Window" << false;
    QTest::newRow("profile manager") << "profile-manager-window"
                                     << "Open the Profile Manager" << false;
}

void tst_DesktopAction::privateAction() {
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, isPrivate);
    QCOMPARE(platform::IsPrivateWindowAction(id, name), isPrivate);
}

void tst_DesktopAction::expand_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("expected");
    const QString a = Address;
    const QString p = QStringLiteral("--private-window");
    QTest::newRow("%u") << u"firefox --private-window %u"_qs << QStringList{u"firefox"_qs, p, a};
    QTest::newRow("%U before other words") << u"b %U --x"_qs << QStringList{u"b"_qs, a, u"--x"_qs};
    QTest::newRow("%f and %F") << u"b %F"_qs << QStringList{u"b"_qs, a};
    QTest::newRow("no code: appended") << u"b --private-window"_qs << QStringList{u"b"_qs, p, a};
    QTest::newRow("inside a word") << u"b --url=%u"_qs << QStringList{u"b"_qs, u"--url="_qs + a};
    // A word that was only a dropped code (%i, %c) disappears, while --k=%k keeps its text and
    // becomes --k=.
    QTest::newRow("other codes dropped")
        << u"b %i %c --k=%k %u"_qs << QStringList{u"b"_qs, u"--k="_qs, a};
    QTest::newRow("%% is a percent, empty word kept")
        << u"b 100%% \"\" %u"_qs << QStringList{u"b"_qs, u"100%"_qs, QString(), a};
    QTest::newRow("address once") << u"b %u %U"_qs << QStringList{u"b"_qs, a};
    QTest::newRow("lone % at the end") << u"b x%"_qs << QStringList{u"b"_qs, u"x%"_qs, a};
    QTest::newRow("the line's own quotes and escapes")
        << u"\"/opt/my browser/b\" --name=it\\'s %u"_qs
        << QStringList{u"/opt/my browser/b"_qs, u"--name=it's"_qs, a};
    // The quoted part goes to a shell: it gets the address quoted for that shell, its own
    // single quotes as '\''.
    const QString quoted = u"'http://e.example/?q=a b;$(id)%41&x='\\''y'\\'''"_qs;
    // The quoted command stays one argument, without its double quotes. The address ends in a
    // single quote, which becomes '\'' and is followed by the quote closing the whole word, hence
    // the three quotes at the end of the expected text.
    QTest::newRow("in double quotes")
        << u"sh -c \"exec b --private-window %u\""_qs
        << QStringList{u"sh"_qs, u"-c"_qs, u"exec b --private-window "_qs + quoted};
    QTest::newRow("in single quotes")
        << u"sh -c 'exec b %u'"_qs << QStringList{u"sh"_qs, u"-c"_qs, u"exec b "_qs + quoted};
    QTest::newRow("an unclosed quote") << u"sh -c \"exec b %u"_qs << QStringList();
}

void tst_DesktopAction::expand() {
    QFETCH(QString, exec);
    QFETCH(QStringList, expected);
    QCOMPARE(platform::ExpandExecForAddress(exec, Address), expected);
}

// Browsers whose private window is started through a shell: the shell's program gets each
// address whole, and nothing in an address runs.
void tst_DesktopAction::throughAShell_data() {
    QTest::addColumn<QString>("exec");
    // %%s is the Exec spelling of %s, so the shell runs printf %s with the quoted address and
    // prints it with no newline added.
    QTest::newRow("sh -c \"... %u\"") << u"sh -c \"exec printf %%s %u\""_qs;
    QTest::newRow("sh -c '... %u'") << u"sh -c 'exec printf %%s %u'"_qs;
    // The shell takes --x as its $0, not as part of the command, and the second printf prints
    // nothing, so the output is still the address alone.
    QTest::newRow("more words after it") << u"sh -c \"printf %%s %u; printf ''\" --x"_qs;
}

void tst_DesktopAction::throughAShell() {
    QFETCH(QString, exec);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList addresses = {
        Address,
        u"http://e.example/?q=a&b=$(touch marker)"_qs,
        u"http://e.example/?q=`touch marker`|x>y<z"_qs,
        u"it's \"$(touch marker)\""_qs,
        u"a\"; touch marker; \"b"_qs,
        u"a'\"'$(touch marker)'\"'b"_qs,
        u"a\\\"$(touch marker)\\"_qs,
        u"\n$(touch marker)\n"_qs,
    };
    for (const QString& address : addresses) {
        QStringList arguments = platform::ExpandExecForAddress(exec, address);
        QVERIFY2(!arguments.isEmpty(), qPrintable(address));
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        // takeFirst shortens the list before start reads it through its reference, so the
        // program's name is not passed again as an argument.
        shell.start(arguments.takeFirst(), arguments);
        QVERIFY(shell.waitForFinished(10'000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), address);
        // A touch that ran would have left its marker in this working folder, which all the
        // addresses share, so it must be empty after each.
        QVERIFY2(QDir(dir.path()).isEmpty(), qPrintable(address));
    }
}

QTEST_GUILESS_MAIN(tst_DesktopAction)
#include "tst_DesktopAction.moc"
