// "From website..." in the engine editor, against a site on the loopback: the boxes filled
// as a search for the test words would fill them, the test proving it, OK storing the
// engine whole and only then its icon; the progress window, Cancel, a failure's message,
// and what a change by hand after the fill keeps.

#include "EngineEditorFixture.h"
#include "FakeFetcher.h"
#include "LoopbackServer.h"
#include "platform/IconFiles.h"
#include "platform/WebAccess.h"
#include "platform/network/NetworkFetcher.h"

#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>

// Lets the blank form travel through QTest::addColumn and QFETCH as a column type. The macro has
// to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(modSearch::BlankForm)

namespace {

QByteArray Fixture(const QString& name) {
    return loopback::Fixture(QStringLiteral(SEEKSTRIP_WEB_FIXTURES), name);
}

} // namespace

// QObject has to be the first base class, as moc requires. Each test gets its own server, fetcher
// and engine list from init, and the steps run through the real dialog while the fakes in env
// record its messages and the browser calls.
class tst_EngineEditorFromWebsite : public QObject, EngineEditorFixture {
    Q_OBJECT

    std::unique_ptr<loopback::Server> server;
    std::unique_ptr<platform::net::Fetcher> fetcher;
    // Scheme, host and port without a closing slash, so paths are appended with their own "/".
    QString origin;

    QString IconPath() const {
        return QDir(modSearch::IconsFolderPath()).filePath(QStringLiteral("127.0.0.1.png"));
    }

    // Clicks "From website..." and answers its input box with `address`.
    void AskFromWebsite(frmAddEngineEasy* dialog, const QString& address) {
        // The answer must be in place before the click, because the click asks for it straight
        // away.
        env->dialogs.inputAnswers = {address};
        dialog->cmdFromWebsite->click();
    }

    // The site's engine in the boxes, ready for its test.
    std::unique_ptr<frmAddEngineEasy> Filled() {
        auto dialog = Open(-1);
        AskFromWebsite(dialog.get(), origin + QStringLiteral("/"));
        // The fetch runs in the event loop, so the URL box is watched until it holds text, for 10
        // seconds at most. On a timeout the result is null, and each caller has to check it before
        // using the dialog.
        if (!QTest::qWaitFor([&] { return !dialog->txtURL->text().isEmpty(); }, 10'000))
            return nullptr;
        return dialog;
    }

  private slots:
    void init() {
        Init();
        server = std::make_unique<loopback::Server>();
        QVERIFY(server->IsListening());
        // The port is known only once the server listens, so the origin is built anew for each
        // test.
        origin = QStringLiteral("http://127.0.0.1:%1").arg(server->Port());
        const QByteArray at = origin.toLatin1();
        server->Serve("/", loopback::Answer(Fixture(QStringLiteral("site-home.html"))));
        // The description file carries @ORIGIN@ where full addresses are needed, and the port of
        // this run is put in before it is served.
        server->Serve("/os/site.xml",
                      loopback::Answer(Fixture(QStringLiteral("site.xml")).replace("@ORIGIN@", at),
                                       "application/opensearchdescription+xml"));
        server->Serve("/favicon.ico", loopback::Answer(loopback::Png(16, 16), "image/x-icon"));
        server->Serve("/plain.html", loopback::Answer(Fixture(QStringLiteral("no-link.html"))));
        // A page that leaves its request open, so the progress window has time to appear and can
        // be cancelled.
        server->NeverAnswer("/silent.html");
        fetcher = platform::net::CreateNetworkFetcher();
        fakes::InstallNetwork(fetcher.get());
    }
    void cleanup() {
        // The network is taken away from the program before the fetcher is destroyed, so no
        // pointer to a deleted fetcher stays installed. The server goes after the fetcher that
        // talks to it.
        fakes::InstallNetwork(nullptr);
        fetcher.reset();
        server.reset();
        Cleanup();
    }

    void fillTestThenOkStoresTheEngineAndThenItsIcon() {
        auto dialog = Filled();
        QVERIFY(dialog);
        QCOMPARE(env->dialogs.inputTitles,
                 QStringList{QStringLiteral("Add Search Engine From Website")});
        QCOMPARE(dialog->txtName->text(), QStringLiteral("Loop Site"));
        QCOMPARE(dialog->txtTerms->text(), QStringLiteral("Seekstrip"));
        // The box shows a sample address, with the test word standing where the site's description
        // has its placeholder.
        QCOMPARE(dialog->txtURL->text(), origin + QStringLiteral("/search?q=Seekstrip&src=os"));
        // A fill does not count as a test: OK stays disabled, and no icon file is written yet.
        QVERIFY(!dialog->OKButton->isEnabled());
        QVERIFY(!QFile::exists(IconPath()));

        // The name stays editable; the test, unchanged, proves the address.
        Do(dialog.get(), QStringLiteral("name=Loop"));
        Do(dialog.get(), QStringLiteral("test"));
        // The test opened the browser once, with the very address shown in the box.
        QCOMPARE(env->shell.Addresses(),
                 QStringList{origin + QStringLiteral("/search?q=Seekstrip&src=os")});
        QVERIFY(dialog->OKButton->isEnabled());
        dialog->OKButton->click();

        // The stored engine is that sample cut around "Seekstrip": "/search?q=" ends the prefix
        // and "&src=os" is the suffix.
        SearchEngine expected{QStringLiteral("Loop"), origin + QStringLiteral("/search?q="),
                              QStringLiteral("&src=os"), QueryCharset::Windows1252};
        expected.SuggestUrl = origin + QStringLiteral("/suggest?q={searchTerms}");
        expected.IconFile = QStringLiteral("127.0.0.1.png");
        // Compares the engines whole, so a field that was lost or filled by mistake shows up, and
        // checks that the new one is added behind the two that were there.
        QCOMPARE(Engines, (QList<SearchEngine>{Google, Lycos, expected}));
        QCOMPARE(platform::ReadIconFile(modSearch::IconsFolderPath(), expected.IconFile),
                 dialog->PendingIcon());
        // The first four bytes of every PNG file. The "P" is no hex digit, so it ends the \x89
        // escape.
        QVERIFY(dialog->PendingIcon().startsWith("\x89PNG"));
        QVERIFY(env->dialogs.messages.isEmpty());
    }

    void cancelAfterTheFillStoresNothing() {
        auto dialog = Filled();
        QVERIFY(dialog);
        Do(dialog.get(), QStringLiteral("test"));
        dialog->CancelButton->click();
        QCOMPARE(Engines, (QList<SearchEngine>{Google, Lycos}));
        QVERIFY(!QFile::exists(IconPath()));
        // Not even the empty folder may be left behind, although the test had already enabled OK.
        QVERIFY(!QDir(modSearch::IconsFolderPath()).exists());
    }

    // The suggestion address and the icon are the site's: another site's address typed
    // after the fill drops them; a new name or other words keep them.
    void handChangesAfterTheFill_data() {
        // The steps are texts for the fixture's Do, carried out in order. QtTest builds the rows
        // before init runs, so the port is not known here and @ORIGIN@ stands in for the address.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("keepsTheSitesFields");
        QTest::newRow("a new name") << QStringList{QStringLiteral("name=Mine")} << true;
        // Words and address are changed together, since the test has to find the new words in the
        // address before OK is enabled.
        QTest::newRow("other words, same site")
            << QStringList{QStringLiteral("terms=cats"),
                           QStringLiteral("url=@ORIGIN@/search?q=cats&src=os")}
            << true;
        QTest::newRow("another site")
            << QStringList{QStringLiteral("url=http://other.example/?q=Seekstrip")} << false;
        QTest::newRow("another site through Advanced...")
            << QStringList{QStringLiteral("adv=http://other.example/find?q=|")} << false;
    }
    void handChangesAfterTheFill() {
        QFETCH(QStringList, steps);
        QFETCH(bool, keepsTheSitesFields);
        auto dialog = Filled();
        QVERIFY(dialog);
        for (const QString& step : std::as_const(steps))
            Do(dialog.get(), QString(step).replace(QStringLiteral("@ORIGIN@"), origin));
        // The engine is tested after the changes, so the stored engine is built from the boxes as
        // they are now.
        Do(dialog.get(), QStringLiteral("test"));
        QVERIFY(dialog->OKButton->isEnabled());
        dialog->OKButton->click();
        const SearchEngine stored = Engines.last();
        QCOMPARE(stored.SuggestUrl.isEmpty(), !keepsTheSitesFields);
        QCOMPARE(stored.IconFile.isEmpty(), !keepsTheSitesFields);
        // The icon file follows the field: when the engine drops its icon, the fetched picture
        // must not reach the disk.
        QCOMPARE(QFile::exists(IconPath()), keepsTheSitesFields);
        // The character set the site named stays: the test words prove none.
        QCOMPARE(stored.Charset, QueryCharset::Windows1252);
    }

    // The blank form is the site's, in the editor for a new engine and for an edited one
    // alike: "%20" for words in the path, "+" after a "?", whatever the edited engine had.
    void theBlankFormIsTheSites_data() {
        QTest::addColumn<qint16>("index"); // -1 adds, 1 edits Lycos
        QTest::addColumn<bool>("wordsInPath");
        QTest::addColumn<modSearch::BlankForm>("edited");
        QTest::addColumn<modSearch::BlankForm>("stored");
        using modSearch::BlankForm;
        // For a new engine the "edited" value merely goes to Lycos, which is not opened. It has a
        // say in the two rows that edit.
        QTest::newRow("new, words in the path")
            << qint16(-1) << true << BlankForm::Plus << BlankForm::Percent20;
        QTest::newRow("edited, words in the path")
            << qint16(1) << true << BlankForm::Plus << BlankForm::Percent20;
        QTest::newRow("edited %20 engine, words after ?")
            << qint16(1) << false << BlankForm::Percent20 << BlankForm::Plus;
    }
    void theBlankFormIsTheSites() {
        QFETCH(qint16, index);
        QFETCH(bool, wordsInPath);
        QFETCH(modSearch::BlankForm, edited);
        QFETCH(modSearch::BlankForm, stored);
        if (wordsInPath) {
            QByteArray description = Fixture(QStringLiteral("site.xml"));
            // Moves the search words from the query into the path. The "&" is written as &amp;
            // because the text replaced is XML.
            description.replace("/search?q={searchTerms}&amp;src=os", "/search/{searchTerms}");
            server->Serve("/os/site.xml",
                          loopback::Answer(description.replace("@ORIGIN@", origin.toLatin1()),
                                           "application/opensearchdescription+xml"));
        }
        // Set before the dialog opens, so the editor starts from this blank form and the site's
        // has to replace it.
        Engines[1].Blank = edited;
        auto dialog = Open(index);
        AskFromWebsite(dialog.get(), origin + QStringLiteral("/"));
        // An edited engine has an address of its own, so a box that is merely not empty would
        // prove nothing. The wait is for an address of the test site.
        QVERIFY(QTest::qWaitFor([&] { return dialog->txtURL->text().startsWith(origin); }, 10'000));
        QCOMPARE(dialog->txtURL->text().contains(u"/search/Seekstrip"_qs), wordsInPath);
        Do(dialog.get(), QStringLiteral("test"));
        QVERIFY(dialog->OKButton->isEnabled());
        dialog->OKButton->click();
        // A new engine is found at the end of the list, an edited one at its old place.
        QCOMPARE(Engines.at(index == -1 ? Engines.size() - 1 : index).Blank, stored);
    }

    void aFailureIsOneMessageOverTheEditor() {
        auto dialog = Open(-1);
        dialog->show();
        // The message stays open past the half second, as a user reads it: the progress
        // window of the fetch that failed must not show up over it.
        bool progressShown = false;
        // Called while the fake message is up. Its own event loop keeps timers running for 800 ms,
        // so a progress window still waiting for its half second would have time to appear.
        env->dialogs.whenShown = [&] {
            // A message box's own event loop (QTest::qWait would delete what waits for
            // deletion, which a message box does not).
            QEventLoop messageBox;
            QTimer look;
            // Looks about every 20 ms, and |= keeps a single sighting, so a window that shows
            // briefly and goes again is caught as well.
            connect(&look, &QTimer::timeout, [&progressShown] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    progressShown |= qobject_cast<QProgressDialog*>(window) && window->isVisible();
            });
            look.start(20);
            QTimer::singleShot(800, &messageBox, &QEventLoop::quit);
            messageBox.exec();
        };
        AskFromWebsite(dialog.get(), origin + QStringLiteral("/plain.html"));
        QTRY_COMPARE(env->dialogs.messages.size(), 1);
        QVERIFY(!progressShown);
        // Waits a little longer, so a second message for the same failure would be counted.
        QTest::qWait(100);
        QCOMPARE(env->dialogs.messages.size(), 1);
        const fakes::FakeDialogs::Shown& message = env->dialogs.messages.first();
        QCOMPARE(message.owner, dialog.get());
        QCOMPARE(message.icon, platform::MsgIcon::Exclamation);
        QVERIFY2(message.text.contains(QStringLiteral("Add the engine by example instead")),
                 qPrintable(message.text));
        // The failure leaves the URL box untouched and no progress window behind, so the editor
        // can be used on.
        QVERIFY(dialog->txtURL->text().isEmpty());
        QVERIFY(!dialog->WebProgress());
    }

    void aBlankAnswerAsksNothing() {
        auto dialog = Open(-1);
        AskFromWebsite(dialog.get(), QStringLiteral("   "));
        QVERIFY(!dialog->WebProgress());
        // Gives a request sent by mistake the time to reach the server before the list of requests
        // is checked.
        QTest::qWait(100);
        QVERIFY(server->Requests().isEmpty());
    }

    void theProgressWindowShowsAfterHalfASecondAndCancels() {
        auto dialog = Open(-1);
        dialog->show();
        AskFromWebsite(dialog.get(), origin + QStringLiteral("/silent.html"));
        // The window exists right after the click but is still hidden. A QPointer is used because
        // it turns null when the window is deleted, which the wait after Cancel relies on.
        QPointer<QProgressDialog> progress = dialog->WebProgress();
        QVERIFY(progress);
        QVERIFY(!progress->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 3'000);
        QCOMPARE(progress->parentWidget(), dialog.get());
        // Window modal blocks the editor it belongs to and not the other windows.
        QCOMPARE(progress->windowModality(), Qt::WindowModal);
        // The request has to reach the server first, so that Cancel stops a fetch that is really
        // under way.
        QTRY_COMPARE(server->Requests().size(), 1);
        SaveShot(progress, QStringLiteral("frmAddEngineEasy-from-website-progress"));

        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
        QTRY_VERIFY(!progress);
        QTest::qWait(100);
        // Cancelling is not a failure: it brings up no message and fills no box.
        QVERIFY(env->dialogs.messages.isEmpty());
        QVERIFY(dialog->txtURL->text().isEmpty());
        // The button works again.
        AskFromWebsite(dialog.get(), origin + QStringLiteral("/"));
        QTRY_VERIFY(!dialog->txtURL->text().isEmpty());
    }

  private:
    // Kept out of the private slots, because QtTest would run a slot there as a test.
    static void SaveShot(QWidget* window, const QString& name) {
        QDir().mkpath(QStringLiteral(SEEKSTRIP_SCREENSHOT_DIR));
        window->grab().save(QStringLiteral(SEEKSTRIP_SCREENSHOT_DIR "/") + name +
                            QStringLiteral(".png"));
    }
};

QTEST_MAIN(tst_EngineEditorFromWebsite)
#include "tst_EngineEditorFromWebsite.moc"
