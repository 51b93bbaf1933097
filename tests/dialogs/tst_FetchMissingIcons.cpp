// "Fetch missing engine icons" against sites on the loopback (tests/support/IconSites.h):
// each site asked once, one request at a time; the icon files and the engine file written
// at the end, or not at all when the dialog closes first.

#include "FakeFetcher.h"
#include "IconSites.h"
#include "OptionsFixture.h"
#include "platform/IconFiles.h"
#include "platform/network/NetworkFetcher.h"

#include <QDir>

using namespace icon_sites;

namespace {

// Clicks the options dialog's fetch button while engines made by EngineAt point at small servers
// on the loopback, then compares what each server was asked with what ended up in Engines, the
// engine file and the icon folder. The fetch runs in the event loop after the click returns, so
// the tests wait for the closing message, or for a request to arrive, before they check anything.
// Engines must be filled and saved before the dialog is opened. The fetcher and the servers are
// made anew for each test and outlive the dialog that uses them.
modSearch::SearchEngine EngineAt(const QString& name, const QUrl& site,
                                 const QString& iconFile = {}) {
    modSearch::SearchEngine engine{name, site.toString() + QStringLiteral("find?q="), QString()};
    engine.IconFile = iconFile;
    return engine;
}

} // namespace

class tst_FetchMissingIcons : public QObject, public OptionsFixture {
    Q_OBJECT

    std::unique_ptr<platform::net::Fetcher> network;
    std::unique_ptr<IconSites> sites;

  private slots:
    void init() {
        Init();
        // The requests go through the real network fetcher and not a scripted one. InstallNetwork
        // gets a bare pointer, and ownership stays with the member.
        network = platform::net::CreateNetworkFetcher();
        fakes::InstallNetwork(network.get());
        sites = std::make_unique<IconSites>();
    }

    void cleanup() {
        Cleanup();
        // The installed pointer is cleared before the fetcher behind it is destroyed; the other
        // way round it would dangle for a moment.
        fakes::InstallNetwork(nullptr);
        sites.reset();
        network.reset();
    }

    void fetchMissingIcons() {
        const QUrl ftp(QStringLiteral("ftp://files.example/"));
        // Seven engines on six sites: the first two share one, so a single round of requests has
        // to serve both. The last has an ftp address, which is counted but never yields an icon.
        Engines = {EngineAt(u"Described one"_qs, sites->described->Url()),
                   EngineAt(u"Described two"_qs, sites->described->Url()),
                   EngineAt(u"Favicon"_qs, sites->favicon->Url()),
                   EngineAt(u"Bare"_qs, sites->bare->Url()),
                   EngineAt(u"Broken"_qs, sites->broken->Url()),
                   EngineAt(u"Inlined"_qs, sites->inlined->Url()),
                   EngineAt(u"Not on the web"_qs, ftp)};
        modSearch::SaveEngines();
        frmOptions* dialog = Open();
        // Opening the dialog asks no site.
        QTest::qWait(50);
        for (const loopback::Server* site : sites->All())
            QCOMPARE(site->Paths(), QByteArrayList());
        // The button's page has to be the current one, or its layout may not have been done when
        // positions and widths are compared.
        dialog->tabOptions->setCurrentIndex(2);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->cmdFetchMissingIcons->text(), u"Fetch missing engine icons"_qs);
        // Under the other buttons of its tab, as wide as they are.
        QCOMPARE(dialog->cmdFetchMissingIcons->parentWidget(),
                 dialog->cmdAddPopularEngines->parentWidget());
        QVERIFY(dialog->cmdFetchMissingIcons->y() >
                dialog->cmdAddPopularEngines->geometry().bottom());
        QCOMPARE(dialog->cmdFetchMissingIcons->width(), dialog->cmdAddPopularEngines->width());

        // Opening the dialog may already have logged calls. Emptying the log ties the
        // LoadEnginesList found at the end to the fetch.
        env->strip.calls.clear();
        dialog->cmdFetchMissingIcons->click();
        // The button is off from the click until the result is shown, so a second round cannot be
        // started from it meanwhile.
        QVERIFY(!dialog->cmdFetchMissingIcons->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(env->dialogs.messages.size(), 1, 30000);
        // The five are both "Described" engines, "Favicon", "Broken" and "Inlined"; "Bare" and the
        // ftp engine stay without.
        QCOMPARE(env->dialogs.messages[0].text, u"Found icons for 5 of 7 search engines."_qs);
        QVERIFY(dialog->cmdFetchMissingIcons->isEnabled());

        // Each site once, each of its addresses once.
        QCOMPARE(sites->described->Paths(), (QByteArrayList{"/", "/os.xml", "/icon.png"}));
        QCOMPARE(sites->favicon->Paths(), (QByteArrayList{"/", "/favicon.ico"}));
        QCOMPARE(sites->bare->Paths(), (QByteArrayList{"/", "/favicon.ico"}));
        // The longest path: the page leads to a description, the picture that it names is no use,
        // and the site's favicon is tried last. "Inlined" below stops after /os.xml because its
        // picture comes with the description.
        QCOMPARE(sites->broken->Paths(),
                 (QByteArrayList{"/", "/os.xml", "/bad.png", "/favicon.ico"}));
        QCOMPARE(sites->inlined->Paths(), (QByteArrayList{"/", "/os.xml"}));

        const auto fileOf = [](const loopback::Server& site) {
            return QStringLiteral("127.0.0.1_%1.png").arg(site.Url().port());
        };
        const QStringList expected = {fileOf(*sites->described),
                                      fileOf(*sites->described),
                                      fileOf(*sites->favicon),
                                      QString(),
                                      fileOf(*sites->broken),
                                      fileOf(*sites->inlined),
                                      QString()};
        QByteArray lines;
        for (int i = 0; i < Engines.size(); ++i) {
            QCOMPARE(Engines[i].IconFile, expected[i]);
            lines += (Engines[i].Name + u'|' + Engines[i].UrlPrefix + u'|').toLatin1();
            // Suffix and charset are empty here. With an icon their bars must still be written,
            // giving "name|prefix|||icon=file"; without one the line ends after the prefix's bar.
            lines += expected[i].isEmpty() ? "\r\n" : "||icon=" + expected[i].toLatin1() + "\r\n";
        }
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), lines);
        const QString icons = modSearch::IconsFolderPath();
        // Each site serves its own colour, so the colour tells which download landed in which
        // file. Yellow for the broken site is the favicon that it fell back on.
        QCOMPARE(PictureColor(platform::ReadIconFile(icons, fileOf(*sites->described))),
                 QColor(Qt::red));
        QCOMPARE(PictureColor(platform::ReadIconFile(icons, fileOf(*sites->favicon))),
                 QColor(Qt::green));
        QCOMPARE(PictureColor(platform::ReadIconFile(icons, fileOf(*sites->broken))),
                 QColor(Qt::yellow));
        QCOMPARE(PictureColor(platform::ReadIconFile(icons, fileOf(*sites->inlined))),
                 QColor(Qt::cyan));
        // Five engines got an icon but two share a file, which leaves four.
        QCOMPARE(QDir(icons).entryList(QDir::Files).size(), 4);
        // The list shows the icon at once, and the strip has its engines anew.
        const QIcon shown = dialog->cboEngines->itemIcon(0);
        QCOMPARE(shown.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        QVERIFY(env->strip.calls.contains(u"LoadEnginesList"_qs));
    }

    // Every engine has its icon (or shares its site's): nothing is asked.
    void nothingMissing() {
        // QFile creates no folders, so the icon folder has to exist before the picture can be
        // written into it.
        QVERIFY(QDir().mkpath(modSearch::IconsFolderPath()));
        QFile file(modSearch::IconsFolderPath() + u"/site.png"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Png(Qt::red));
        file.close();
        Engines = {EngineAt(u"Has one"_qs, sites->described->Url(), u"site.png"_qs),
                   EngineAt(u"Same site"_qs, sites->described->Url())};
        modSearch::SaveEngines();
        frmOptions* dialog = Open();
        dialog->cmdFetchMissingIcons->click();
        QTRY_COMPARE(env->dialogs.messages.size(), 1);
        // The totals count only engines that lacked an icon: "Has one" is left out, and "Same
        // site" takes over its file name without a download.
        QCOMPARE(env->dialogs.messages[0].text, u"Found icons for 1 of 1 search engine."_qs);
        QCOMPARE(Engines[1].IconFile, u"site.png"_qs);
        // The first click filled the last gap, so this one finds nothing to do and gives the other
        // message.
        dialog->cmdFetchMissingIcons->click();
        QTRY_COMPARE(env->dialogs.messages.size(), 2);
        QCOMPARE(env->dialogs.messages[1].text, u"Every search engine has an icon already."_qs);
        QCOMPARE(sites->described->Paths(), QByteArrayList());
    }

    // Closed while a site keeps it waiting: nothing stored, no message, no late answer.
    void closingCancels() {
        // Set before the click, so that the first request hangs and the round is certain to be
        // unfinished when the dialog closes.
        sites->described->NeverAnswer("/");
        Engines = {EngineAt(u"Described"_qs, sites->described->Url()),
                   EngineAt(u"Favicon"_qs, sites->favicon->Url())};
        modSearch::SaveEngines();
        const QByteArray before = ReadFile(modSearch::EnginesFilePath());
        frmOptions* dialog = Open();
        dialog->cmdFetchMissingIcons->click();
        // Waiting for the request to arrive makes the close fall in the middle of a fetch and not
        // before it began.
        QTRY_COMPARE(sites->described->Requests().size(), 1);
        // The pointer turns null when the dialog is deleted. From then on the plain pointer must
        // not be used.
        QPointer<frmOptions> watched(dialog);
        CloseBox(dialog);
        QTRY_VERIFY(watched.isNull());
        QTest::qWait(200);
        QCOMPARE(env->dialogs.messages.size(), 0);
        // The second site was still queued behind the silent one, so closing must also drop the
        // sites not yet asked.
        QCOMPARE(sites->favicon->Paths(), QByteArrayList());
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), before);
        QVERIFY(!QDir(modSearch::IconsFolderPath()).exists() ||
                QDir(modSearch::IconsFolderPath()).isEmpty());
    }
};

QTEST_MAIN(tst_FetchMissingIcons)
#include "tst_FetchMissingIcons.moc"
