// The strip's boxes and its search: the history and engine lists, the query, the address
// and where it goes.

#include "StripFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace modSearch;
using namespace strip_test;

class tst_frmSearch : public QObject, StripFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { InitTestCase(); }
    void init() { Init(); }

    void loadHistoryList();
    void searchAddsOneRow_data();
    void searchAddsOneRow();
    void searchAfterHistoryChangedUnderTheBox();
    void historyArrivesAfterTheFirstFrame_data();
    void historyArrivesAfterTheFirstFrame();
    void loadEnginesList_data();
    void loadEnginesList();
    void blankQuery_data();
    void blankQuery();
    void searchWithEngine();
    void websiteOpensTextUnchanged();
    void enterInSearchBoxSearches();
    void enterInCompleterListSearches();
    void rememberLastEngine();
    void chosenBrowser();
    void chosenBrowserNotFound();
};

void tst_frmSearch::loadHistoryList() {
    History = {"  tom and jerry", "", "   ", "newer", "  tom and jerry"};
    Strip().cboHistory->setEditText("typed");
    Strip().LoadHistoryList();
    QCOMPARE(Entries(Strip().cboHistory),
             (QStringList{"  tom and jerry", "newer", "  tom and jerry"}));
    QCOMPARE(Strip().cboHistory->currentIndex(), -1);
    QCOMPARE(Strip().cboHistory->currentText(), QString());
}

// A search puts one row in front of the box's entries instead of refilling them: at the
// limit the oldest row goes, and blank entries in History stay out of the box.

void tst_frmSearch::searchAddsOneRow_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QStringList full;
    for (int i = 0; i < MaxListEntries; ++i)
        full.append(QStringLiteral("entry %1").arg(i));
    QStringList fullAfter = full;
    fullAfter.prepend("new");
    fullAfter.removeLast();
    QTest::newRow("empty") << QStringList{QString()} << QStringList{} << QStringList{"new"};
    QTest::newRow("some") << QStringList{"b", "a"} << QStringList{"b", "a"}
                          << QStringList{"new", "b", "a"};
    QTest::newRow("blank entries")
        << QStringList{"b", "  ", "a", ""} << QStringList{"b", "a"} << QStringList{"new", "b", "a"};
    QTest::newRow("at the limit") << full << full << fullAfter;
}

void tst_frmSearch::searchAddsOneRow() {
    QFETCH(QStringList, history);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    History = history;
    Strip().LoadHistoryList();
    QCOMPARE(Entries(Strip().cboHistory), before);

    Search("new", "Engine");
    QCOMPARE(Entries(Strip().cboHistory), after);
    QCOMPARE(Strip().cboHistory->currentIndex(), 0);
    QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("new"));
    // What the box shows is what a refill from History would show.
    const QStringList shown = Entries(Strip().cboHistory);
    Strip().LoadHistoryList();
    QCOMPARE(Entries(Strip().cboHistory), shown);
}

// A search that itself brings in more entries than the one it adds (it finishes reading a
// pending history file) shows them all, not one row more than before.

void tst_frmSearch::searchAfterHistoryChangedUnderTheBox() {
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    History = {"b", "a"};
    Strip().LoadHistoryList();
    History = {"z", "y", "x"}; // replaced without the box being told
    Search("new", "Engine");
    QCOMPARE(Entries(Strip().cboHistory), (QStringList{"new", "z", "y", "x"}));
}

// Start-up leaves a history file to be read once the strip has been drawn. Typed text
// stays in the field when the entries arrive; a search made before then keeps the file's
// entries behind the new one.

void tst_frmSearch::historyArrivesAfterTheFirstFrame_data() {
    QTest::addColumn<bool>("searchFirst");
    QTest::newRow("typing meanwhile") << false;
    QTest::newRow("a search meanwhile") << true;
}

void tst_frmSearch::historyArrivesAfterTheFirstFrame() {
    QFETCH(bool, searchFirst);
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    WriteAll(HistoryFilePath(), "b\r\na\r\n");
    BeginLoadingHistory();
    QVERIFY(HistoryPending());
    Strip().LoadHistoryWhenShown();
    QCOMPARE(Entries(Strip().cboHistory), QStringList{});

    if (searchFirst) {
        Search("c", "Engine");
        QCOMPARE(ReadAll(HistoryFilePath()), QByteArray("c\r\nb\r\na\r\n"));
        QCOMPARE(Entries(Strip().cboHistory), (QStringList{"c", "b", "a"}));
    } else {
        QTest::keyClicks(Strip().cboHistory->lineEdit(), "ty");
        QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("ty"));
        Strip().update();
        QTRY_COMPARE(Entries(Strip().cboHistory), (QStringList{"b", "a"}));
        QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("ty"));
        QCOMPARE(Strip().cboHistory->lineEdit()->cursorPosition(), 2);
    }
    QVERIFY(!HistoryPending());
    QCOMPARE(ReadAll(HistoryFilePath()),
             QByteArray(searchFirst ? "c\r\nb\r\na\r\n" : "b\r\na\r\n"));
}

void tst_frmSearch::loadEnginesList_data() {
    QTest::addColumn<EngineList>("engines");
    QTest::addColumn<QString>("defaultEngine");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<int>("selected");

    const EngineList mixed{{"", "http://nameless/?q=", ""},
                           {" Google ", "http://g.example/?q=", ""},
                           {"Broken", "   ", ""},
                           {"Yahoo", "http://y.example/?p=", "&x=1"}};
    QTest::newRow("unusable in front, default found")
        << mixed << "Yahoo" << QStringList{" Google ", "Yahoo", "Website"} << QList<int>{1, 3, -1}
        << 1;
    QTest::newRow("default names no engine")
        << mixed << "Nothing" << QStringList{" Google ", "Yahoo", "Website"} << QList<int>{1, 3, -1}
        << 0;
    QTest::newRow("default names an unlisted engine")
        << mixed << "Broken" << QStringList{" Google ", "Yahoo", "Website"} << QList<int>{1, 3, -1}
        << 0;
    QTest::newRow("empty state: Website only")
        << EngineList{{"", "", ""}} << "" << QStringList{"Website"} << QList<int>{-1} << 0;
}

void tst_frmSearch::loadEnginesList() {
    QFETCH(EngineList, engines);
    QFETCH(QString, defaultEngine);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, indices);
    QFETCH(int, selected);

    UseEngines(engines, defaultEngine);
    QCOMPARE(Entries(Strip().cboEngines), entries);
    for (int entry = 0; entry < indices.size(); ++entry)
        QCOMPARE(Strip().EngineIndexOfEntry(entry), indices.at(entry));
    QCOMPARE(Strip().cboEngines->currentIndex(), selected);
    QCOMPARE(Strip().IsWebsiteSelected(), selected + 1 == entries.size());
    QVERIFY(!Strip().cboEngines->isEditable());
}

void tst_frmSearch::blankQuery_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "    ";
}

void tst_frmSearch::blankQuery() {
    QFETCH(QString, query);
    UseEngines({{"Google", "http://g.example/?q=", ""}, {"Yahoo", "http://y.example/?p=", ""}},
               "Google");
    AppSettings.RememberLastEngine = true;
    History = {"earlier"};
    Strip().LoadHistoryList();
    Search(query, "Yahoo");

    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.first().text, BlankMessage);
    QCOMPARE(dialogs_.messages.first().caption, QStringLiteral("Seekstrip"));
    QCOMPARE(dialogs_.messages.first().icon, platform::MsgIcon::Exclamation);
    QCOMPARE(History, QStringList{"earlier"});
    QVERIFY(!QFile::exists(HistoryFilePath()));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Google"));
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Yahoo"));
    QVERIFY(shell_.Addresses().isEmpty());
    QVERIFY(shell_.starts.isEmpty());
}

void tst_frmSearch::searchWithEngine() {
    UseEngines({{"", "http://unusable/", ""}, {"Engine", "http://e.example/?q=", "&lang=en"}}, "");
    History = {"older"};
    Strip().LoadHistoryList();
    Search("  tom and jerry", "Engine");

    QCOMPARE(shell_.Addresses(), QStringList{"http://e.example/?q=++tom+and+jerry&lang=en"});
    QCOMPARE(History.first(), QStringLiteral("  tom and jerry"));
    QVERIFY(ReadAll(HistoryFilePath()).startsWith("  tom and jerry\r\nolder\r\n"));
    QCOMPARE(Strip().cboHistory->itemText(0), QStringLiteral("  tom and jerry"));
    QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("  tom and jerry"));
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Engine"));
    QVERIFY(dialogs_.messages.isEmpty());

    // The same query again stands twice.
    Search("  tom and jerry", "Engine");
    QCOMPARE(Entries(Strip().cboHistory),
             (QStringList{"  tom and jerry", "  tom and jerry", "older"}));
}

void tst_frmSearch::websiteOpensTextUnchanged() {
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    Search(" example.org/a b?c=d ", "Website");
    QCOMPARE(shell_.Addresses(), QStringList{" example.org/a b?c=d "});
    QCOMPARE(History.first(), QStringLiteral(" example.org/a b?c=d "));
}

void tst_frmSearch::enterInSearchBoxSearches() {
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    Strip().cboHistory->setEditText("cats");
    QTest::keyClick(Strip().cboHistory->lineEdit(), Qt::Key_Return);
    QCOMPARE(shell_.Addresses(), QStringList{"http://e.example/?q=cats"});
    // Typed text never went into the list by itself: only the search put it there, once.
    QCOMPARE(Entries(Strip().cboHistory), QStringList{"cats"});

    Strip().cboHistory->setEditText("dogs");
    QTest::keyClick(Strip().cboEngines, Qt::Key_Enter);
    QCOMPARE(shell_.Addresses().size(), 2);
    QCOMPARE(shell_.Addresses().last(), QStringLiteral("http://e.example/?q=dogs"));
}

void tst_frmSearch::enterInCompleterListSearches() {
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    History = {"beta", "alpha one", "alpha two"};
    Strip().LoadHistoryList();
    QLineEdit* field = Strip().cboHistory->lineEdit();
    field->setFocus();
    // Typed, the earlier searches that begin so are offered in a list; Enter while the list
    // is shown searches for the text typed.
    QTest::keyClicks(field, "alpha one");
    QAbstractItemView* list = Strip().cboHistory->completer()->popup();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->model()->rowCount(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(shell_.Addresses(), QStringList{"http://e.example/?q=alpha+one"});
    QCOMPARE(History.first(), QStringLiteral("alpha one"));
    QCOMPARE(History.size(), 4);
    QVERIFY(!list->isVisible());
}

void tst_frmSearch::rememberLastEngine() {
    UseEngines({{"AltaVista", "http://a.example/?q=", ""}, {"Google", "http://g.example/?q=", ""}},
               "AltaVista");
    Search("x", "Google");
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("AltaVista")); // off: unchanged

    AppSettings.RememberLastEngine = true;
    Search("x", "Google");
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Google"));
    Search("x", "Website");
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Google"));
    Strip().LoadEnginesList();
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Google"));
}

void tst_frmSearch::chosenBrowser() {
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    AppSettings.UseDefaultBrowser = false;
    AppSettings.BrowserPath = "firefox --private-window";
    Search("a;b", "Engine");
    QVERIFY(shell_.Addresses().isEmpty());
    QCOMPARE(shell_.starts.size(), 1);
    QCOMPARE(shell_.starts.first().program, QStringLiteral("firefox"));
    QCOMPARE(shell_.starts.first().arguments,
             (QStringList{"--private-window", "http://e.example/?q=a%3Bb"}));
    QVERIFY(dialogs_.messages.isEmpty());

    // Another failure to start is dropped without a message.
    shell_.startResult = platform::StartResult::Failed;
    Search("b", "Engine");
    QVERIFY(dialogs_.messages.isEmpty());
}

void tst_frmSearch::chosenBrowserNotFound() {
    UseEngines({{"Engine", "http://e.example/?q=", ""}}, "Engine");
    AppSettings.UseDefaultBrowser = false;
    AppSettings.BrowserPath = "/nonexistent/browser";
    shell_.startResult = platform::StartResult::NotFound;
    const Settings before = AppSettings;
    Search("kept anyway", "Engine");

    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.first().text, BrowserMissing);
    QCOMPARE(dialogs_.messages.first().caption, QStringLiteral("Seekstrip"));
    QCOMPARE(dialogs_.messages.first().icon, platform::MsgIcon::Exclamation);
    QCOMPARE(History.first(), QStringLiteral("kept anyway"));
    QVERIFY(ReadAll(HistoryFilePath()).startsWith("kept anyway\r\n"));
    QVERIFY(AppSettings == before);
}

QTEST_MAIN(tst_frmSearch)
#include "tst_frmSearch.moc"
