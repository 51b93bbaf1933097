/*
 * Drives OpenInDefaultBrowser against a fake shell and fake dialogs, and checks the number it
 * returns, the one call it makes to the shell and the message box it shows, if any. QtTest runs
 * init before each data row as well as each plain test, so calls recorded for one row do not reach
 * the next. The rows from results_data set the shell's answer and whether a website is selected,
 * and results compares what comes out.
 */
#include "CoreFixture.h"
#include "Fakes.h"

#include <memory>

using namespace modSearch;

namespace {
const QString EngineSentence =
    u"Seekstrip had a problem running your web browser. You should check "
    u"that the search engine you selected it correctly configured."_qs;
const QString WebsiteSentence = u"Seekstrip had a problem running your web browser. You should "
                                u"check that the URL you entered is correct.  Usually, it should "
                                u"begin with http://."_qs;
} // namespace

class tst_DefaultBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;
    fakes::FakeShell shell;
    fakes::FakeDialogs dialogs;
    fakes::FakeStrip window;

  private slots:
    void init() {
        core = std::make_unique<CoreFixture>();
        shell = {};
        dialogs = {};
        window.websiteSelected = false;
        // Comes after the CoreFixture, whose constructor resets the core's globals. The services
        // get the addresses of the members, so the fakes are cleared by assigning to them and are
        // not replaced by new objects.
        InstallServices({&shell, &dialogs, nullptr, {}, {}});
        window.Install();
    }
    void cleanup() { core.reset(); }

    void results_data() {
        QTest::addColumn<int>("shellResult");
        QTest::addColumn<bool>("website");
        QTest::addColumn<qint16>("returned");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString address = u"http://x/?q=a+b"_qs;
        const QString association =
            u"Seekstrip could not find a file association for http://x/?q=a+b on your system. "
            u"You should check that your browseris correctly installed and associated with this "
            u"type of file."_qs;
        QTest::newRow("42") << 42 << false << qint16(42) << QString() << QString();
        QTest::newRow("33") << 33 << true << qint16(33) << QString() << QString();
        QTest::newRow("2, engine")
            << 2 << false << qint16(2) << u"Search Engine Error"_qs << EngineSentence;
        QTest::newRow("2, website")
            << 2 << true << qint16(2) << u"Search Engine Error"_qs << WebsiteSentence;
        // The rows sit on both sides of each limit: 2 and 30 give the search engine error, 31 and
        // 32 the missing browser, 33 and 42 no message. For 31 and 32 the text is the same whether
        // a website is selected or not.
        QTest::newRow("30") << 30 << false << qint16(30) << u"Search Engine Error"_qs
                            << EngineSentence;
        QTest::newRow("31") << 31 << false << qint16(31) << u"Browser Unavailable"_qs
                            << association;
        QTest::newRow("32") << 32 << true << qint16(32) << u"Browser Unavailable"_qs << association;
        // The returned number is held at the ends of qint16. Merely cutting 70000 to 16 bits would
        // give 4464 instead of 32767.
        QTest::newRow("beyond 16 bits")
            << 70000 << false << qint16(32767) << QString() << QString();
        QTest::newRow("below 16 bits")
            << -70000 << false << qint16(-32768) << u"Search Engine Error"_qs << EngineSentence;
    }
    void results() {
        QFETCH(int, shellResult);
        QFETCH(bool, website);
        QFETCH(qint16, returned);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        shell.openResult = shellResult;
        window.websiteSelected = website;
        QObject owner;
        QCOMPARE(OpenInDefaultBrowser(&owner, u"http://x/?q=a+b"_qs, 0), returned);

        QCOMPARE(shell.opens.size(), 1);
        QCOMPARE(shell.opens[0].owner.data(), &owner);
        QCOMPARE(shell.opens[0].address, u"http://x/?q=a+b"_qs);
        QCOMPARE(shell.opens[0].directory, ProgramFolder());
        // An empty caption marks a row that expects no message box.
        if (caption.isEmpty()) {
            QVERIFY(dialogs.messages.isEmpty());
        } else {
            QCOMPARE(dialogs.messages.size(), 1);
            QCOMPARE(dialogs.messages[0].caption, caption);
            QCOMPARE(dialogs.messages[0].text, text);
            QCOMPARE(dialogs.messages[0].icon, platform::MsgIcon::Exclamation);
            QCOMPARE(dialogs.messages[0].buttons, platform::MsgButtons::Ok);
        }
    }

    void noShellFailsWithFive() {
        // Replaces the services from init with a set that has no shell. The result 5 is then
        // reported like the shell's own low numbers, with the engine sentence.
        InstallServices({nullptr, &dialogs, nullptr, {}, {}});
        SetMainWindowAccess({}); // no window: the engine sentence
        QCOMPARE(OpenInDefaultBrowser(nullptr, u"http://x/"_qs, 0), qint16(5));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text, EngineSentence);
    }
};

QTEST_APPLESS_MAIN(tst_DefaultBrowser)
#include "tst_DefaultBrowser.moc"
