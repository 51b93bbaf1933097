// The help page's addresses, as the built program computes them: the page beside the
// executable, the installed page, and the anchor the engine editor points at.

#include "platform/HelpPage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdio>

namespace {

// Checks the help page's addresses against real files: the page the build put beside the program,
// the page in the sources, and pages written into temporary folders. The helpers below turn an
// address back into a file, so the tests compare places on disk and not only text. One test starts
// this same executable again through a link; this variable, set for that child only, makes main
// print the address and leave before any test runs, so the child does not start children of its
// own.
const char* const PrintAddressVariable = "SEEKSTRIP_TEST_PRINT_HELP_ADDRESS";

// A file that cannot be opened gives an empty string, just as an empty page does, so a test that
// needs content checks for that first.
QString ReadPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Gives an empty string for a malformed address, one that is not a local file, or a file that does
// not exist. Links are resolved, so a build folder reached through a link still compares equal.
QString CanonicalFileOf(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return {};
    return QFileInfo(url.toLocalFile()).canonicalFilePath();
}

// Makes the missing parent folders first, since opening a file for writing does not create them.
bool WriteFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
}

} // namespace

class HelpPageTest : public QObject {
    Q_OBJECT

  private slots:
    void websiteAddressIsThePageBesideTheProgram();
    void engineHelpAddressIsTheEngineSection();
    void pageIsSelfContainedAndItsLinksLand();
    void addressForProgramFolder_data();
    void addressForProgramFolder();
    void symlinkedProgramFindsThePageOfTheRealFile();
};

void HelpPageTest::websiteAddressIsThePageBesideTheProgram() {
    const QString address = platform::WebsiteAddress();
    QVERIFY2(address.startsWith(QLatin1String("file:///")), qPrintable(address));
    QVERIFY(!address.contains(QLatin1Char('#')));

    const QString built =
        QFileInfo(QStringLiteral(SEEKSTRIP_BUILD_DIR "/help.html")).canonicalFilePath();
    // Checked before the comparison: a missing page gives an empty path, and an address that leads
    // nowhere gives one too, so the two would compare equal.
    QVERIFY2(!built.isEmpty(), "the build did not copy help.html beside the program");
    QCOMPARE(CanonicalFileOf(address), built);
    // The copy in the build folder is the page in the sources, not a stale one.
    QCOMPARE(ReadPage(built), ReadPage(QStringLiteral(SEEKSTRIP_HELP_SOURCE)));
}

void HelpPageTest::engineHelpAddressIsTheEngineSection() {
    const QString address = platform::EngineHelpAddress();
    QCOMPARE(address, platform::WebsiteAddress() + QStringLiteral("#adding-an-engine"));

    const QUrl url(address, QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.fragment(), QStringLiteral("adding-an-engine"));
    // The local path leaves out the fragment, so the page can be opened from the full address.
    const QString page = ReadPage(url.toLocalFile());
    QVERIFY2(!page.isEmpty(), qPrintable(url.toLocalFile()));
    QVERIFY(page.contains(QLatin1String("id=\"adding-an-engine\"")));
}

void HelpPageTest::pageIsSelfContainedAndItsLinksLand() {
    const QString page = ReadPage(QStringLiteral(SEEKSTRIP_HELP_SOURCE));
    QVERIFY(!page.isEmpty());

    // Opened from the disk, possibly offline: nothing may be fetched or run.
    for (const char* forbidden : {"<script", "<link", "<img", "<iframe", "src=", "url(", "@import"})
        QVERIFY2(!page.contains(QLatin1String(forbidden), Qt::CaseInsensitive), forbidden);

    QSet<QString> ids;
    // The blank required before id keeps attributes that merely end in it, such as data-id, out of
    // the set. All ids are gathered before any link is looked at, because a link may point further
    // down the page.
    const QRegularExpression idPattern(QStringLiteral("\\sid=\"([^\"]+)\""));
    for (auto it = idPattern.globalMatch(page); it.hasNext();) {
        const QString id = it.next().captured(1);
        QVERIFY2(!ids.contains(id), qPrintable(QStringLiteral("duplicate id ") + id));
        ids.insert(id);
    }

    const QRegularExpression hrefPattern(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (auto it = hrefPattern.globalMatch(page); it.hasNext(); ++links) {
        const QString target = it.next().captured(1);
        QVERIFY2(target.startsWith(QLatin1Char('#')),
                 qPrintable(QStringLiteral("link leaves the page: ") + target));
        // Without its #, "#adding-an-engine" must be a known id. A bare "#" fails here as well: it
        // leaves an empty string, and the id pattern takes at least one character.
        QVERIFY2(ids.contains(target.mid(1)),
                 qPrintable(QStringLiteral("link to a missing section: ") + target));
    }
    // With no match at all the loop above would pass without having checked anything.
    QVERIFY(links > 0);
}

void HelpPageTest::addressForProgramFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("besidePage");
    QTest::addColumn<bool>("installedPage");
    QTest::addColumn<QString>("expected");

    QTest::newRow("beside only") << "portable" << true << false << "bin/help.html";
    QTest::newRow("installed only") << "usr" << false << true << "share/seekstrip/help.html";
    QTest::newRow("both: beside wins") << "both" << true << true << "bin/help.html";
    // With no page in either place the address is still given, and names a file that is not there.
    QTest::newRow("neither: beside anyway") << "none" << false << false << "bin/help.html";
    QTest::newRow("blank and accent in the path")
        << "my progs é" << true << false << "bin/help.html";
    QTest::newRow("installed, blank in the path")
        << "opt x" << false << true << "share/seekstrip/help.html";
}

void HelpPageTest::addressForProgramFolder() {
    QFETCH(QString, folder);
    QFETCH(bool, besidePage);
    QFETCH(bool, installedPage);
    QFETCH(QString, expected);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString root = temp.filePath(folder);
    const QString bin = root + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin));
    if (besidePage)
        QVERIFY(WriteFile(bin + QStringLiteral("/help.html")));
    if (installedPage)
        QVERIFY(WriteFile(root + QStringLiteral("/share/seekstrip/help.html")));

    const QString address = platform::HelpPageAddressFor(bin);
    // A valid, fully encoded address that names the expected file and nothing else.
    const QUrl url(address, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(address));
    QVERIFY2(!address.contains(QLatin1Char(' ')), qPrintable(address));
    // toLocalFile decodes the address again, so a blank sent as %20 comes back as a blank and the
    // path can be compared with the one on disk.
    QCOMPARE(url.toLocalFile(), QDir::cleanPath(root + QLatin1Char('/') + expected));
}

void HelpPageTest::symlinkedProgramFindsThePageOfTheRealFile() {
    // Run this very test program through a link in another folder, as from ~/bin: it must
    // still find the page beside the real executable.
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString link = temp.filePath(QStringLiteral("seekstrip-link"));
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));

    QProcess process;
    // The child's environment is replaced as a whole, so it starts from this process's own and
    // only gains the variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(PrintAddressVariable), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(link, {});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
             platform::WebsiteAddress());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Has to come before qExec: the parent compares the child's whole output with the address, and
    // test results printed there would spoil it.
    if (qEnvironmentVariableIsSet(PrintAddressVariable)) {
        std::puts(qPrintable(platform::WebsiteAddress()));
        return 0;
    }
    HelpPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HelpPage.moc"
