/*
 * Runs Main against prepared files and a fake strip window that records its calls, then compares
 * the files, the globals and the order of the calls. The files found decide the path: without a
 * settings file the first run's values are worked out and saved, with one it is only read. A
 * history file, even an empty one, adds a final request to read it once the window is shown. The
 * fake has to be installed before Main runs.
 */
#include "../support/Fakes.h"
#include "CoreFixture.h"

#include <memory>

using namespace modSearch;

class tst_Startup : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

  private slots:
    void init() { core = std::make_unique<CoreFixture>(); }
    void cleanup() { core.reset(); }

    void firstRunWithNoFiles() {
        fakes::FakeStrip window;
        window.Install();
        Main();

        QCOMPARE(CoreFixture::Read(SettingsFilePath()),
                 QByteArray("T|0\r\nL|5844\r\nSM|False\r\nDB|True\r\nAOT|True\r\nLD|False\r\n"
                            "DCM|False\r\nBP|\r\nDE|AltaVista\r\n"));
        QCOMPARE(CoreFixture::Read(EnginesFilePath()).count("\r\n"), 6);
        QVERIFY(
            CoreFixture::Read(EnginesFilePath()).startsWith("AltaVista|http://www.altavista.com/"));
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray());
        // A history without entries is a list holding one empty string, not an empty list;
        // ClearHistory leaves the same.
        QCOMPARE(History, QStringList{QString()});

        // The window loads inside ComputeDefaultPosition, while the settings are still zero,
        // and only then is shown, focused and moved.
        QCOMPARE(window.settingsAtLoad, Settings{});
        // There is no history file, so LoadHistoryWhenShown is not called. The 5844 is four fifths
        // of the free width, (15360 - 8055) * 0.8.
        QCOMPARE(
            window.calls,
            (QStringList{QStringLiteral("Load"), QStringLiteral("OuterWidthTwips"),
                         QStringLiteral("ScreenWidthTwips"), QStringLiteral("ShowWindow"),
                         QStringLiteral("FocusSearchBox"), QStringLiteral("MoveToTwips(5844,0)")}));
        QVERIFY(core->failures.isEmpty());
    }

    void secondStartUsesTheFiles() {
        CoreFixture::Write(SettingsFilePath(), "T|-30\r\nL|100\r\nAOT|True\r\nSM|False\r\n");
        // The pipes split the line into three parts, the last one empty. This one engine is the
        // whole list afterwards; no default engines are added.
        CoreFixture::Write(EnginesFilePath(), "G|http://g/?q=|\r\n");
        CoreFixture::Write(HistoryFilePath(), "b\r\na\r\n");
        fakes::FakeStrip window;
        window.Install();
        Main();
        QCOMPARE(Engines, (QList<SearchEngine>{{QStringLiteral("G"), QStringLiteral("http://g/?q="),
                                                QStringLiteral("")}}));
        QCOMPARE(History, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QVERIFY(AppSettings.AlwaysOnTop);
        // The window is first used to show it, with the settings already loaded.
        QVERIFY(window.settingsAtLoad.AlwaysOnTop);
        // The position comes from the file, so neither width is asked for. MoveToTwips takes the
        // left edge first, although T stands before L in the file.
        QCOMPARE(window.calls, (QStringList{QStringLiteral("Load"), QStringLiteral("ShowWindow"),
                                            QStringLiteral("FocusSearchBox"),
                                            QStringLiteral("MoveToTwips(100,-30)"),
                                            QStringLiteral("LoadHistoryWhenShown")}));
        // Nothing was rewritten.
        QCOMPARE(CoreFixture::Read(SettingsFilePath()),
                 QByteArray("T|-30\r\nL|100\r\nAOT|True\r\nSM|False\r\n"));
    }

    void startMinimized() {
        CoreFixture::Write(SettingsFilePath(), "SM|True\r\nL|-99999\r\nT|5\r\n");
        CoreFixture::Write(EnginesFilePath(), "");
        CoreFixture::Write(HistoryFilePath(), "");
        fakes::FakeStrip window;
        window.Install();
        Main();
        // minimizeMe takes the place of FocusSearchBox and comes before the move. The far left
        // position is passed on as it was read, without being brought back onto the screen.
        QCOMPARE(window.calls,
                 (QStringList{QStringLiteral("Load"), QStringLiteral("ShowWindow"),
                              QStringLiteral("minimizeMe"), QStringLiteral("MoveToTwips(-99999,5)"),
                              QStringLiteral("LoadHistoryWhenShown")}));
    }

    // The history file is read after the strip is shown. Whatever reaches the history in
    // between (a search, Clear search history, an exit) sees the file's entries, never
    // the empty list that stands in for them.
    void historyReadAfterShowing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("search") << "search" << QByteArray("c\r\nb\r\na\r\n")
                                << QStringList{QStringLiteral("c"), QStringLiteral("b"),
                                               QStringLiteral("a")};
        QTest::newRow("save") << "save" << QByteArray("b\r\na\r\n")
                              << QStringList{QStringLiteral("b"), QStringLiteral("a")};
        QTest::newRow("clear") << "clear" << QByteArray() << QStringList{QString()};
    }
    void historyReadAfterShowing() {
        QFETCH(QString, action);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, history);
        CoreFixture::Write(HistoryFilePath(), "b\r\na\r\n");
        fakes::FakeStrip window;
        // The fake now only records the request and leaves the reading undone. By default it reads
        // during the call, which secondStartUsesTheFiles relies on.
        window.loadHistoryAtOnce = false;
        window.Install();
        Main();
        QVERIFY(HistoryPending());
        QCOMPARE(History, QStringList{QString()});
        QCOMPARE(window.calls.last(), u"LoadHistoryWhenShown"_qs);

        if (action == QStringLiteral("search"))
            AddToHistory(QStringLiteral("c"));
        else if (action == QStringLiteral("clear"))
            ClearHistory();
        SaveHistory();
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), file);
        QCOMPARE(History, history);
        // The strip's late read then finds nothing left to do.
        ReadPendingHistory();
        QCOMPARE(History, history);
    }

    // An empty settings file still counts as present: no first-run values are set, no position is
    // computed and nothing is written.
    void emptySettingsFileKeepsZeroValues() {
        CoreFixture::Write(SettingsFilePath(), "");
        fakes::FakeStrip window;
        window.Install();
        Main();
        QCOMPARE(AppSettings, Settings{});
        QCOMPARE(window.calls.last(), u"MoveToTwips(0,0)"_qs);
        QCOMPARE(CoreFixture::Read(SettingsFilePath()), QByteArray());
    }

    void settingsFileDeletedWhileRunning() {
        // A later LoadSettings (a restore from the notification area) with the window
        // already loaded uses its current width and writes a complete file.
        fakes::FakeStrip window;
        window.Install();
        Main();
        QFile::remove(SettingsFilePath());
        // The free width is now 15360 - 9055 = 6305, and four fifths of that is 5044.
        window.outerWidth = 9055;
        // Switched off so that the True in the new file shows the first run's values replacing
        // those in memory.
        AppSettings.AlwaysOnTop = false;
        LoadSettings();
        QCOMPARE(AppSettings.LeftPos, 5044);
        QCOMPARE(CoreFixture::Read(SettingsFilePath()),
                 QByteArray("T|0\r\nL|5044\r\nSM|False\r\nDB|True\r\nAOT|True\r\nLD|False\r\n"
                            "DCM|False\r\nBP|\r\nDE|AltaVista\r\n"));
    }
};

QTEST_APPLESS_MAIN(tst_Startup)
#include "tst_Startup.moc"
