// Suggestions while typing, on the strip with a fake fetcher: when the engine is asked
// (after a pause, for what text, with which limits), what a new key, a late or a wrong
// answer does, and the list under the search box with its keys.

#include "FakeFetcher.h"
#include "LoopbackServer.h"
#include "StripFixture.h"
#include "platform/network/NetworkFetcher.h"
#include "search/SuggestionList.h"
#include "search/SuggestionSource.h"

#include <QScopeGuard>

using namespace strip_test;

namespace {

const SearchEngine Suggesting{u"Suggesting"_qs, u"http://e.example/?q="_qs, QString(),
                              QueryCharset::Utf8};
const SearchEngine Silent{u"Silent"_qs, u"http://s.example/?q="_qs, QString()};

SearchEngine WithSuggestions(SearchEngine engine) {
    engine.SuggestUrl = u"http://e.example/suggest?q={searchTerms}&x=1"_qs;
    return engine;
}

QByteArray Answer(const char* echo, const char* list) {
    return QByteArray("[\"") + echo + "\"," + list + ']';
}

} // namespace

class tst_Suggestions : public QObject, public StripFixture {
    Q_OBJECT

    fakes::FakeFetcher* fetcher_ = nullptr;

    QLineEdit* Field() { return Strip().cboHistory->lineEdit(); }
    // Keys go to the box, as typed keys do: it is its field's focus proxy.
    QComboBox* Box() { return Strip().cboHistory; }
    SuggestionList& List() { return Strip().Suggestions(); }
    void Type(const QString& text) { QTest::keyClicks(Box(), text); }
    // Past the pause after the last key, with a margin for a loaded machine.
    static void WaitPastPause() { QTest::qWait(SuggestionSource::QuietMs + 100); }

  private slots:
    void initTestCase() { InitTestCase(); }
    void init() {
        Init();
        UseEngines({WithSuggestions(Suggesting), Silent}, Suggesting.Name);
        WriteAll(HistoryFilePath(), "linux mint\r\nlinear algebra\r\nLinux kernel\r\nother\r\n");
        LoadHistory();
        Strip().LoadHistoryList();
        AppSettings.ShowSuggestions = true;
        fetcher_ = new fakes::FakeFetcher;
        Strip().activateWindow();
        Field()->setFocus();
        QTRY_VERIFY(Field()->hasFocus());
    }
    void cleanup() {
        Strip().cboHistory->clearEditText();
        List().Close();
        delete fetcher_;
        fetcher_ = nullptr;
        AppSettings.ShowSuggestions = false;
    }

    void asksOnceAfterThePauseWithTheTypedText() {
        Type(u"lin"_qs);
        // Each key starts the pause again: nothing yet.
        QVERIFY(fetcher_->requests.isEmpty());
        QTest::qWait(SuggestionSource::QuietMs / 2);
        Type(u"u"_qs);
        QTest::qWait(SuggestionSource::QuietMs / 2);
        QVERIFY(fetcher_->requests.isEmpty());
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        const auto& request = fetcher_->requests.first();
        QCOMPARE(request.url, QUrl(u"http://e.example/suggest?q=linu&x=1"_qs));
        QCOMPARE(request.limits.timeoutMs, 1500);
        QCOMPARE(request.limits.maxBytes, 64 * 1024);
        WaitPastPause();
        QCOMPARE(fetcher_->requests.size(), 1);
    }

    // Every global goes back with ResetState, the network too: the fetcher one case
    // installed is not asked by the next, which starts with a reset.
    void noFetcherAsksAfterTheStateIsReset() {
        Init();
        UseEngines({WithSuggestions(Suggesting)}, Suggesting.Name);
        AppSettings.ShowSuggestions = true;
        Strip().activateWindow();
        Field()->setFocus();
        Type(u"lin"_qs);
        WaitPastPause();
        QVERIFY(fetcher_->requests.isEmpty());
    }

    // The earlier searches that start with the text at once (exact case, as the box's
    // completer), the engine's suggestions after them when they come, each entry once.
    void listShowsHistoryThenSuggestions() {
        Type(u"lin"_qs);
        QVERIFY(List().isVisible());
        QCOMPARE(List().Entries(), (QStringList{u"linux mint"_qs, u"linear algebra"_qs}));
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        fetcher_->Answer(0, Answer("lin", "[\"linux mint\",\"lindy hop\",\"line dance\"]"));
        QCOMPARE(List().Entries(), (QStringList{u"linux mint"_qs, u"linear algebra"_qs,
                                                u"lindy hop"_qs, u"line dance"_qs}));
        QCOMPARE(List().FirstSuggestionRow(), 2);
        // The list shows without taking the focus, and the text is as typed.
        QVERIFY(Field()->hasFocus());
        QCOMPARE(Field()->text(), u"lin"_qs);
        // The completer's own pop-up stays shut: the list offers the earlier searches.
        QVERIFY(!Strip().cboHistory->completer()->popup()->isVisible());
    }

    // Typing on goes on from the earlier matches; the earlier searches past the first ten
    // matches are still found, and a key back scans anew.
    void historyMatchesFollowTheText() {
        QByteArray file;
        for (int i = 0; i < 12; ++i)
            file += "a" + QByteArray::number(i) + "\r\n";
        file += "ab late\r\nabc later\r\n";
        WriteAll(HistoryFilePath(), file);
        LoadHistory();
        Strip().LoadHistoryList();
        Type(u"a"_qs);
        QCOMPARE(List().Entries().size(), SuggestionList::MaxHistoryRows);
        QCOMPARE(List().Entries().first(), u"a0"_qs);
        Type(u"b"_qs);
        QCOMPARE(List().Entries(), (QStringList{u"ab late"_qs, u"abc later"_qs}));
        Type(u"c"_qs);
        QCOMPARE(List().Entries(), (QStringList{u"abc later"_qs}));
        QTest::keyClick(Box(), Qt::Key_Backspace);
        QTest::keyClick(Box(), Qt::Key_Backspace);
        QCOMPARE(List().Entries().first(), u"a0"_qs);
        QTest::keyClick(Box(), Qt::Key_1);
        QCOMPARE(List().Entries(), (QStringList{u"a1"_qs, u"a10"_qs, u"a11"_qs}));
    }

    void downThenEnterSearchesTheHighlightedEntry_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("searched");
        QTest::newRow("Down three times: the first suggestion")
            << QStringList{u"Down"_qs, u"Down"_qs, u"Down"_qs} << u"lindy hop"_qs;
        QTest::newRow("Up: the last entry") << QStringList{u"Up"_qs} << u"line dance"_qs;
        QTest::newRow("Down past the last: the typed text")
            << QStringList(5, u"Down"_qs) << u"lin"_qs;
    }
    void downThenEnterSearchesTheHighlightedEntry() {
        QFETCH(QStringList, keys);
        QFETCH(QString, searched);
        Type(u"lin"_qs);
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        fetcher_->Answer(0, Answer("lin", "[\"lindy hop\",\"line dance\"]"));
        for (const QString& key : keys) {
            QTest::keyClick(Box(), key == u"Up"_qs ? Qt::Key_Up : Qt::Key_Down);
            // Walking the list changes neither the text nor the box's own entry.
            QCOMPARE(Field()->text(), u"lin"_qs);
        }
        QTest::keyClick(Box(), Qt::Key_Return);
        QCOMPARE(shell_.opens.size(), 1);
        QCOMPARE(shell_.opens.first().address,
                 QString(u"http://e.example/?q="_qs + QString(searched).replace(u' ', u'+')));
        QVERIFY(!List().isVisible());
        QCOMPARE(ReadAll(HistoryFilePath()).left(searched.size() + 2), searched.toUtf8() + "\r\n");
    }

    // Shift+Delete takes the highlighted earlier search out of the list and the file, as in
    // the box's own list; on a suggestion it is the field's own key.
    void shiftDeleteRemovesAnEarlierSearch() {
        Type(u"lin"_qs);
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        fetcher_->Answer(0, Answer("lin", "[\"lindy hop\"]"));
        QTest::keyClick(Box(), Qt::Key_Down);
        QTest::keyClick(Box(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(List().Entries(), (QStringList{u"linear algebra"_qs, u"lindy hop"_qs}));
        QCOMPARE(List().Highlighted(), u"linear algebra"_qs);
        QCOMPARE(Field()->text(), u"lin"_qs);
        QCOMPARE(ReadAll(HistoryFilePath()), "linear algebra\r\nLinux kernel\r\nother\r\n");

        QTest::keyClick(Box(), Qt::Key_Down);
        QCOMPARE(List().Highlighted(), u"lindy hop"_qs);
        Field()->selectAll();
        QTest::keyClick(Box(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(ReadAll(HistoryFilePath()), "linear algebra\r\nLinux kernel\r\nother\r\n");
    }

    void clickSearchesTheEntry() {
        Type(u"lin"_qs);
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        fetcher_->Answer(0, Answer("lin", "[\"lindy hop\"]"));
        const QRect row = List().visualRect(List().model()->index(2, 0));
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(shell_.opens.size(), 1);
        QCOMPARE(shell_.opens.first().address, u"http://e.example/?q=lindy+hop"_qs);
    }

    void escapeClosesTheListAndKeepsTheText() {
        Type(u"lin"_qs);
        QVERIFY(List().isVisible());
        QTest::keyClick(Box(), Qt::Key_Escape);
        QVERIFY(!List().isVisible());
        QCOMPARE(Field()->text(), u"lin"_qs);
        QVERIFY(Field()->hasFocus());
    }

    // A key cancels the request on its way; an answer to it that still comes, or one later
    // than 1.5 s, or a wrong one, shows nothing; a failure is silent.
    void newKeyCancelsAndStaleAnswersAreDropped() {
        Type(u"lin"_qs);
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        Type(u"d"_qs);
        QVERIFY(fetcher_->requests.first().cancelled);
        fetcher_->Answer(0, Answer("lin", "[\"lint\"]"), true);
        QVERIFY(!List().Entries().contains(u"lint"_qs));
        QTRY_COMPARE(fetcher_->requests.size(), 2);
        QCOMPARE(fetcher_->requests.at(1).url, QUrl(u"http://e.example/suggest?q=lind&x=1"_qs));
        // The answer of another text, then a failure: nothing shown, nothing said.
        fetcher_->Answer(1, Answer("lin", "[\"lint\"]"));
        QVERIFY(!List().isVisible());
        QVERIFY(dialogs_.messages.isEmpty());
    }

    // A server that leaves request after request unanswered (each stopped by the next key)
    // is asked again, and answers, once it answers: the stopped requests held no connection.
    void afterStallsTheNextKeyAsksAgain() {
        delete fetcher_;
        fetcher_ = nullptr;
        loopback::Server server;
        QVERIFY(server.IsListening());
        const std::unique_ptr<platform::net::Fetcher> network =
            platform::net::CreateNetworkFetcher();
        fakes::InstallNetwork(network.get());
        const auto uninstall = qScopeGuard([] { fakes::InstallNetwork(nullptr); });
        SearchEngine engine = Suggesting;
        engine.SuggestUrl = server.Url(u"/s"_qs).toString() + u"?q={searchTerms}"_qs;
        UseEngines({engine}, engine.Name);
        server.Serve("/s?q=linux", loopback::Answer("[\"linux\",[\"linux lite\"]]",
                                                    "application/x-suggestions+json"));
        for (int i = 0; i < 8; ++i) {
            const QByteArray text = "stall" + QByteArray::number(i);
            server.NeverAnswer("/s?q=" + text);
            QTest::keyClick(Box(), Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromLatin1(text));
            QTRY_COMPARE(server.Requests().size(), i + 1);
        }
        QTest::keyClick(Box(), Qt::Key_A, Qt::ControlModifier);
        Type(u"linux"_qs);
        QTRY_VERIFY(List().Entries().contains(u"linux lite"_qs));
    }

    void failureIsSilent() {
        Type(u"lin"_qs);
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        fetcher_->Fail(0, platform::net::Reply::Outcome::Failed);
        QCOMPARE(List().Entries(), (QStringList{u"linux mint"_qs, u"linear algebra"_qs}));
        QVERIFY(dialogs_.messages.isEmpty());
    }

    void lateAnswerIsDropped() {
        Type(u"xy"_qs);
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        QTest::qWait(SuggestionSource::AnswerMs + 100);
        fetcher_->Answer(0, Answer("xy", "[\"xylophone\"]"));
        QVERIFY(!List().isVisible());
    }

    void nothingAsked_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::newRow("suggestions off") << false << Suggesting.Name << u"linux"_qs;
        QTest::newRow("one character") << true << Suggesting.Name << u"l"_qs;
        QTest::newRow("one character and blanks") << true << Suggesting.Name << u" l "_qs;
        QTest::newRow("an engine without an address") << true << Silent.Name << u"linux"_qs;
        QTest::newRow("the Website item") << true << u"Website"_qs << u"linux"_qs;
        QTest::newRow("an address") << true << Suggesting.Name << u"https://example.org/"_qs;
        QTest::newRow("a host") << true << Suggesting.Name << u"example.org"_qs;
        QTest::newRow("a path") << true << Suggesting.Name << u"/etc/fstab"_qs;
    }
    void nothingAsked() {
        QFETCH(bool, on);
        QFETCH(QString, engine);
        QFETCH(QString, text);
        AppSettings.ShowSuggestions = on;
        Strip().cboEngines->setCurrentIndex(Strip().cboEngines->findText(engine));
        Type(text);
        WaitPastPause();
        QVERIFY(fetcher_->requests.isEmpty());
        if (!on) {
            // Off, the box's completer offers the earlier searches as before.
            QVERIFY(!List().isVisible());
            Strip().cboHistory->clearEditText();
            Type(u"lin"_qs);
            QTRY_VERIFY(Strip().cboHistory->completer()->popup()->isVisible());
            Strip().cboHistory->completer()->popup()->hide();
        }
    }

    void listClosesWhenTheStripHides() {
        Type(u"lin"_qs);
        QTRY_COMPARE(fetcher_->requests.size(), 1);
        QVERIFY(List().isVisible());
        Strip().minimizeMe();
        QVERIFY(!List().isVisible());
        QVERIFY(fetcher_->requests.first().cancelled);
        Strip().restoreMe();
    }
};

QTEST_MAIN(tst_Suggestions)
#include "tst_Suggestions.moc"
