// The real shell: GIO finds the handler, the address reaches it as one argument, and the
// result codes are the ones the program expects. A private XDG folder holds a recording
// handler, so nothing of the machine's own associations is used.

#include "platform/SystemShell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <unistd.h>

// The tests share one scratch folder, one recorder script and one shell; what changes from test to
// test is the record file. A launched handler runs on its own, so Open and its siblings may return
// before anything is recorded, and a test that launches has to wait for the file.
class tst_SystemShell : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void openWithScheme_data();
    void openWithScheme();
    void openWithoutHandler();
    void openPath();
    void openMissingPath();
    void openFileAddress();
    void startProgram();
    void startProgramNotFound_data();
    void startProgramNotFound();
    void openPrivate();
    void openPrivateWithoutAction();

  private:
    // Gives the recorded arguments in order with END as the last item, or a marker text if nothing
    // appears within ten seconds.
    QStringList WaitForRecording();

    QTemporaryDir root_;
    QString record_;
    QString script_;
    // Built with the test object, before initTestCase sets the XDG variables, so a constructor
    // that made GIO read its folders would bring in the machine's real associations.
    platform::SystemShell shell_;
};

void tst_SystemShell::initTestCase() {
    QVERIFY(root_.isValid());
    const QString data = root_.filePath(QStringLiteral("data"));
    const QString config = root_.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/applications")));
    QVERIFY(QDir().mkpath(config));
    // Left empty on purpose: it stands in for the system-wide configuration folder, so no
    // mimeapps.list from there is read.
    QVERIFY(QDir().mkpath(root_.filePath(QStringLiteral("configdirs"))));
    record_ = root_.filePath(QStringLiteral("record.txt"));
    script_ = root_.filePath(QStringLiteral("record.sh"));

    // The recorder writes each argument on a line of its own, then END.
    QFile script(script_);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The text goes to a .part file that is renamed at the end, so the record appears only when it
    // is complete and a waiting test never reads half of it. The colon line empties the .part file
    // first, so a start without arguments still records END.
    script.write(
        QStringLiteral("#!/bin/sh\n: > '%1.part'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                       "'%1.part'; done\nprintf 'END\\n' >> '%1.part'\nmv '%1.part' '%1'\n")
            .arg(record_)
            .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner));

    QFile desktop(data + QStringLiteral("/applications/seekstrip-recorder.desktop"));
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    // arg() fills in %1 alone; %u stays for GIO, which replaces it with the one address.
    desktop.write(
        QStringLiteral(
            "[Desktop Entry]\nType=Application\nName=Recorder\nExec=%1 %u\n"
            "MimeType=x-scheme-handler/seekstriptest;text/plain;application/octet-stream;\n")
            .arg(script_)
            .toUtf8());
    desktop.close();
    // A browser with a private-window action after another one, whose Exec line quotes a
    // word and carries field codes besides the address's.
    QFile browser(data + QStringLiteral("/applications/seekstrip-private.desktop"));
    QVERIFY(browser.open(QIODevice::WriteOnly));
    // There is no Icon key, so %i must vanish without leaving an empty argument, and %% must
    // become one percent sign.
    browser.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Browser\nExec=%1 %u\n"
                                 "MimeType=x-scheme-handler/seekstripprivate;\n"
                                 "Actions=new-window;new-private-window;\n\n"
                                 "[Desktop Action new-window]\nName=New Window\n"
                                 "Exec=%1 --new-window %u\n\n"
                                 "[Desktop Action new-private-window]\nName=New Private Window\n"
                                 "Exec=%1 \"two words\" %i --private-window %u 100%%\n")
                      .arg(script_)
                      .toUtf8());
    browser.close();
    QFile mimeapps(config + QStringLiteral("/mimeapps.list"));
    QVERIFY(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write(
        "[Default Applications]\nx-scheme-handler/seekstriptest=seekstrip-recorder.desktop\n"
        "text/plain=seekstrip-recorder.desktop\n"
        "application/octet-stream=seekstrip-recorder.desktop\n"
        "x-scheme-handler/seekstripprivate=seekstrip-private.desktop\n");
    mimeapps.close();

    // Before GIO is first used: it reads these once.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", root_.filePath(QStringLiteral("configdirs")).toLocal8Bit());
    // The shared MIME database is normally found here, and the tests that open a .txt file need it
    // to arrive at text/plain.
    qputenv("XDG_DATA_DIRS", "/usr/share");
    // A desktop's name makes GIO prefer that desktop's own mimeapps file, which could win over the
    // one written above.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

// Runs before each data row too. A record left by the row before would end the next wait at once
// and be compared as if it were new.
void tst_SystemShell::init() {
    QFile::remove(record_);
}

QStringList tst_SystemShell::WaitForRecording() {
    if (!QTest::qWaitFor([this] { return QFile::exists(record_); }, 10000))
        return {QStringLiteral("(nothing recorded)")};
    QFile file(record_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The recorder ends its last line as well, so splitting "a\nEND\n" gives "a", "END" and an
    // empty piece. Only that last piece goes; an empty argument further up is kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void tst_SystemShell::openWithScheme_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << "seekstriptest://e.example/search?q=tom+and+jerry";
    // If a shell ever read this address, the semicolon would start a second command, touch x,
    // whose file openWithScheme looks for.
    QTest::newRow("shell characters stay text")
        << "seekstriptest:a;touch${IFS}x|cat&b=$(id)`id`'\"";
}

void tst_SystemShell::openWithScheme() {
    QFETCH(QString, address);
    QCOMPARE(shell_.Open(nullptr, address, root_.path()), platform::OpenSucceeded);
    const QStringList recorded = WaitForRecording();
    // Equality of the whole list shows that the address arrived unchanged and was not split into
    // several arguments.
    QCOMPARE(recorded, (QStringList{address, QStringLiteral("END")}));
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

void tst_SystemShell::openWithoutHandler() {
    // The scheme is in neither desktop file, and the result must differ from the one for a missing
    // file.
    QCOMPARE(shell_.Open(nullptr, QStringLiteral("seekstripnohandler://x"), root_.path()),
             platform::OpenNoHandler);
}

void tst_SystemShell::openPath() {
    const QString folder = root_.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    QFile notes(folder + QStringLiteral("/notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("hello\n");
    notes.close();

    // A relative path is taken from the given folder.
    QCOMPARE(shell_.Open(nullptr, QStringLiteral("notes.txt"), folder), platform::OpenSucceeded);
    const QStringList recorded = WaitForRecording();
    QCOMPARE(recorded.size(), 2);
    // Only the end is compared, so the handler may get either a bare path or a file address; both
    // must hold the absolute path, not the relative name passed in.
    QVERIFY2(recorded.first().endsWith(folder + QStringLiteral("/notes.txt")),
             qPrintable(recorded.first()));
}

void tst_SystemShell::openMissingPath() {
    QCOMPARE(shell_.Open(nullptr, QStringLiteral("no such page.html"), root_.path()),
             platform::OpenFileNotFound);
    // Joined to the given folder, an empty text would name that folder, which exists; it must
    // still count as not found.
    QCOMPARE(shell_.Open(nullptr, QStringLiteral(""), root_.path()), platform::OpenFileNotFound);
}

void tst_SystemShell::openFileAddress() {
    // The help page's address: no handler is registered for x-scheme-handler/file, so
    // the file's content type decides, and the handler gets the address with its anchor.
    const QString page = root_.filePath(QStringLiteral("help page.txt"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("help\n");
    file.close();
    // The blank in the file's name becomes %20, and the anchor is added after the encoding so that
    // its # stays a separator. The handler must get exactly this text, not a decoded or shortened
    // one.
    const QString address =
        QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded) + QStringLiteral("#adding");
    QCOMPARE(shell_.Open(nullptr, address, root_.path()), platform::OpenSucceeded);
    QCOMPARE(WaitForRecording(), (QStringList{address, QStringLiteral("END")}));

    const QString missing =
        QUrl::fromLocalFile(root_.filePath(QStringLiteral("gone.txt"))).toString();
    QCOMPARE(shell_.Open(nullptr, missing, root_.path()), platform::OpenFileNotFound);
}

void tst_SystemShell::startProgram() {
    // The blank, semicolon and $( would be split or run by a shell; here the second argument must
    // stay one piece.
    const QStringList arguments{QStringLiteral("--new"),
                                QStringLiteral("http://e.example/?q=a b;$(id)")};
    QCOMPARE(shell_.StartProgram(script_, arguments), platform::StartResult::Started);
    QCOMPARE(WaitForRecording(),
             (QStringList{arguments.at(0), arguments.at(1), QStringLiteral("END")}));

    // The browser is collected when it ends: no zombie stays behind in the strip.
    const auto children = [] {
        // Linux lists a thread's child processes here, and one that has ended stays until it is
        // waited for. An unreadable list gives "?", which is not empty, so the test fails instead
        // of passing without having looked.
        QFile file(QStringLiteral("/proc/self/task/%1/children").arg(::gettid()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
    };
    QVERIFY2(QTest::qWaitFor([&] { return children().isEmpty(); }, 10000), children().constData());
}

void tst_SystemShell::startProgramNotFound_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("missing file") << "/nonexistent/folder/browser";
    QTest::newRow("not in PATH") << "seekstrip-no-such-browser";
    // This path exists but cannot be run, so a check for existence alone would not be enough.
    QTest::newRow("a folder") << "/tmp/";
    QTest::newRow("empty") << "";
}

void tst_SystemShell::startProgramNotFound() {
    QFETCH(QString, program);
    QCOMPARE(shell_.StartProgram(program, {QStringLiteral("http://e.example/")}),
             platform::StartResult::NotFound);
}

void tst_SystemShell::openPrivate() {
    const QString address = QStringLiteral("seekstripprivate://e.example/?q=a b;$(id)");
    QCOMPARE(shell_.OpenPrivate(address), platform::PrivateOpenResult::Started);
    // Choosing the first action instead of the private one would record --new-window here. The
    // quoted words stay one argument, and the address keeps its blank although it is put into a
    // command line.
    QCOMPARE(WaitForRecording(),
             (QStringList{QStringLiteral("two words"), QStringLiteral("--private-window"), address,
                          QStringLiteral("100%"), QStringLiteral("END")}));
}

void tst_SystemShell::openPrivateWithoutAction() {
    // This scheme has a handler, but its desktop file lists no actions, so the answer differs from
    // the two below, where no handler is found at all.
    QCOMPARE(shell_.OpenPrivate(QStringLiteral("seekstriptest://x")),
             platform::PrivateOpenResult::NoPrivateWindow);
    QCOMPARE(shell_.OpenPrivate(QStringLiteral("seekstripnohandler://x")),
             platform::PrivateOpenResult::NoHandler);
    QCOMPARE(shell_.OpenPrivate(QStringLiteral("no scheme at all")),
             platform::PrivateOpenResult::NoHandler);
    // A wrongly started handler would need a moment to record, so absence is checked over 300 ms,
    // not just once.
    QVERIFY(!QTest::qWaitFor([this] { return QFile::exists(record_); }, 300));
}

// No display is needed, but a core application object is, for the event loop that qWaitFor runs.
QTEST_GUILESS_MAIN(tst_SystemShell)
#include "tst_SystemShell.moc"
