// The strip's boxes and its search: the history and engine lists, the query, the address
// and where it goes.

#include "StripFixture.h"
#include "core/EngineListModel.h"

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

// Drives the strip's search box and engine box as a user would and checks what a search leaves
// behind. Most tests set the engines with UseEngines, put entries straight into the global History
// and call LoadHistoryList, because the box does not follow a direct change of History. A search
// is then started through Search, a key or the strip's own methods. The outcome is read from the
// fakes shell_ (addresses opened, programs started) and dialogs_ (messages), and from History, the
// history file, AppSettings and the two boxes. The order inside a test matters, since later steps
// build on the engine, text and entries left by earlier ones.
class tst_frmSearch : public QObject, StripFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { InitTestCase(); }
    // Qt Test calls this before each test function and each data row, so a row starts from reset
    // globals and not from the History or settings of the row before.
    void init() { Init(); }

    void loadHistoryList();
    void searchAddsOneRow_data();
    void searchAddsOneRow();
    void searchAfterHistoryChangedUnderTheBox();
    void historyArrivesAfterTheFirstFrame_data();
    void historyArrivesAfterTheFirstFrame();
    void loadEnginesList_data();
    void loadEnginesList();
    void engineBoxCarriesTheWholeEngine();
    void blankQuery_data();
    void blankQuery();
    void searchWithEngine();
    void websiteOpensTextUnchanged();
    void enterInSearchBoxSearches();
    void enterInCompleterListSearches();
    void rememberLastEngine();
    void keywordPicksTheEngineForOneSearch();
    void keywordEngineShownWhileTyped();
    void chosenBrowser();
    void chosenBrowserNotFound();
};

// Blank here means empty or spaces only: such entries get no row. The leading spaces of a real
// entry are kept, and an entry that stands twice in History gets two rows.
void tst_frmSearch::loadHistoryList() {
    History = {QStringLiteral("  tom and jerry"), QStringLiteral(""), QStringLiteral("   "),
               QStringLiteral("newer"), QStringLiteral("  tom and jerry")};
    // Text in the field before the refill shows that LoadHistoryList clears it, unlike the late
    // arrival of a pending file, which keeps what was typed.
    Strip().cboHistory->setEditText(QStringLiteral("typed"));
    Strip().LoadHistoryList();
    QCOMPARE(Entries(Strip().cboHistory),
             (QStringList{QStringLiteral("  tom and jerry"), QStringLiteral("newer"),
                          QStringLiteral("  tom and jerry")}));
    // A QComboBox selects its first row by itself when an empty one is filled, so no selection and
    // an empty field are states the refill has to bring about.
    QCOMPARE(Strip().cboHistory->currentIndex(), -1);
    QCOMPARE(Strip().cboHistory->currentText(), QString());
}

// A search puts one row in front of the box's entries instead of refilling them: at the
// limit the oldest row goes, and blank entries in History stay out of the box.

void tst_frmSearch::searchAddsOneRow_data() {
    // "history" goes into the global list, "before" is what the box shows after a refill from it,
    // and "after" what it shows once "new" has been searched.
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QStringList full;
    // The newest entry stands first, so "entry 0" is the newest and the last one the oldest. After
    // the search the box must hold "new" and then all but that last entry, again MaxListEntries
    // rows.
    for (int i = 0; i < MaxListEntries; ++i)
        full.append(QStringLiteral("entry %1").arg(i));
    QStringList fullAfter = full;
    fullAfter.prepend(QStringLiteral("new"));
    fullAfter.removeLast();
    // History holds one blank entry here while the box holds none, so the row counts of the two
    // differ before the search even starts.
    QTest::newRow("empty") << QStringList{QString()} << QStringList{}
                           << QStringList{QStringLiteral("new")};
    QTest::newRow("some") << QStringList{QStringLiteral("b"), QStringLiteral("a")}
                          << QStringList{QStringLiteral("b"), QStringLiteral("a")}
                          << QStringList{QStringLiteral("new"), QStringLiteral("b"),
                                         QStringLiteral("a")};
    // Four entries in History give two rows in the box; the search makes it three. A box that
    // compared its row count with the size of History would go wrong here.
    QTest::newRow("blank entries")
        << QStringList{QStringLiteral("b"), QStringLiteral("  "), QStringLiteral("a"),
                       QStringLiteral("")}
        << QStringList{QStringLiteral("b"), QStringLiteral("a")}
        << QStringList{QStringLiteral("new"), QStringLiteral("b"), QStringLiteral("a")};
    QTest::newRow("at the limit") << full << full << fullAfter;
}

void tst_frmSearch::searchAddsOneRow() {
    QFETCH(QStringList, history);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    History = history;
    Strip().LoadHistoryList();
    QCOMPARE(Entries(Strip().cboHistory), before);

    Search(QStringLiteral("new"), QStringLiteral("Engine"));
    QCOMPARE(Entries(Strip().cboHistory), after);
    // The searched entry becomes the current row, so the field shows it as a chosen entry and not
    // just as loose text.
    QCOMPARE(Strip().cboHistory->currentIndex(), 0);
    QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("new"));
    // What the box shows is what a refill from History would show.
    const QStringList shown = Entries(Strip().cboHistory);
    // The rows are copied before this call because the refill replaces them. Just the entries are
    // compared: a refill also drops the selection and the text.
    Strip().LoadHistoryList();
    QCOMPARE(Entries(Strip().cboHistory), shown);
}

// A search that itself brings in more entries than the one it adds (it finishes reading a
// pending history file) shows them all, not one row more than before.

void tst_frmSearch::searchAfterHistoryChangedUnderTheBox() {
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    History = {QStringLiteral("b"), QStringLiteral("a")};
    Strip().LoadHistoryList();
    // The box still shows b and a. Putting one row in front of them would give new, b, a, while
    // History holds new, z, y, x, so the search has to notice the difference and show the whole
    // list.
    History = {QStringLiteral("z"), QStringLiteral("y"),
               QStringLiteral("x")}; // replaced without the box being told
    Search(QStringLiteral("new"), QStringLiteral("Engine"));
    QCOMPARE(Entries(Strip().cboHistory), (QStringList{QStringLiteral("new"), QStringLiteral("z"),
                                                       QStringLiteral("y"), QStringLiteral("x")}));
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
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    WriteAll(HistoryFilePath(), "b\r\na\r\n");
    // The file is left unread at this point: HistoryPending stays true until the strip has been
    // drawn or a search needs the entries.
    BeginLoadingHistory();
    QVERIFY(HistoryPending());
    // This call only arranges the load. The box is still empty right after it, since the entries
    // wait for the strip to be painted.
    Strip().LoadHistoryWhenShown();
    QCOMPARE(Entries(Strip().cboHistory), QStringList{});

    if (searchFirst) {
        // The search has to finish reading the file before it writes its own entry. Written from a
        // still empty History, the file would hold c alone, and b and a would be lost.
        Search(QStringLiteral("c"), QStringLiteral("Engine"));
        QCOMPARE(ReadAll(HistoryFilePath()), QByteArray("c\r\nb\r\na\r\n"));
        QCOMPARE(Entries(Strip().cboHistory),
                 (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    } else {
        QTest::keyClicks(Strip().cboHistory->lineEdit(), QStringLiteral("ty"));
        QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("ty"));
        // Asks for a repaint, which happens in the event loop. QTRY_COMPARE keeps that loop
        // running until the entries are there or its time is up; a plain QCOMPARE would look too
        // early.
        Strip().update();
        QTRY_COMPARE(Entries(Strip().cboHistory),
                     (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("ty"));
        // The cursor still stands behind "ty", so the user can type on as if nothing had happened.
        QCOMPARE(Strip().cboHistory->lineEdit()->cursorPosition(), 2);
    }
    // Both ways end with the read done. Reading alone leaves the file as it was; only the search
    // adds a line to it.
    QVERIFY(!HistoryPending());
    QCOMPARE(ReadAll(HistoryFilePath()),
             QByteArray(searchFirst ? "c\r\nb\r\na\r\n" : "b\r\na\r\n"));
}

void tst_frmSearch::loadEnginesList_data() {
    // "indices" gives, for each row of the box, the position of its engine in the full list, with
    // -1 for Website. "selected" is the row the box starts on.
    QTest::addColumn<EngineList>("engines");
    QTest::addColumn<QString>("defaultEngine");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<int>("selected");

    // The first engine has no name and the third an address of blanks only, so neither gets a row.
    // The two listed engines keep their positions 1 and 3, and " Google " keeps the blanks in its
    // name.
    const EngineList mixed{
        {QStringLiteral(""), QStringLiteral("http://nameless/?q="), QStringLiteral("")},
        {QStringLiteral(" Google "), QStringLiteral("http://g.example/?q="), QStringLiteral("")},
        {QStringLiteral("Broken"), QStringLiteral("   "), QStringLiteral("")},
        {QStringLiteral("Yahoo"), QStringLiteral("http://y.example/?p="), QStringLiteral("&x=1")}};
    // Yahoo is engine 3 but row 1, so the selection has to be counted in rows and not in list
    // positions.
    QTest::newRow("unusable in front, default found")
        << mixed << "Yahoo"
        << QStringList{QStringLiteral(" Google "), QStringLiteral("Yahoo"),
                       QStringLiteral("Website")}
        << QList<int>{1, 3, -1} << 1;
    // With no engine of that name the first row is selected, not Website and not nothing.
    QTest::newRow("default names no engine")
        << mixed << "Nothing"
        << QStringList{QStringLiteral(" Google "), QStringLiteral("Yahoo"),
                       QStringLiteral("Website")}
        << QList<int>{1, 3, -1} << 0;
    // Broken does exist in the list but has no row that could be selected, so it counts as not
    // found and row 0 is taken.
    QTest::newRow("default names an unlisted engine")
        << mixed << "Broken"
        << QStringList{QStringLiteral(" Google "), QStringLiteral("Yahoo"),
                       QStringLiteral("Website")}
        << QList<int>{1, 3, -1} << 0;
    // Without a usable engine Website is the only row, and row 0 then means Website.
    QTest::newRow("empty state: Website only")
        << EngineList{{QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}} << ""
        << QStringList{QStringLiteral("Website")} << QList<int>{-1} << 0;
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
    // Website is the last row. In the first case 1 + 1 is not 3, so an engine is selected; in the
    // empty state 0 + 1 equals 1, so it is Website.
    QCOMPARE(Strip().IsWebsiteSelected(), selected + 1 == entries.size());
    QVERIFY(!Strip().cboEngines->isEditable());
}

// Each entry of the engine box carries the engine it stands for, every field of it; the
// Website item carries none.
void tst_frmSearch::engineBoxCarriesTheWholeEngine() {
    // Has a value in each field given here, the string list included, so that one lost on the way
    // into the box shows up in the comparison below.
    const SearchEngine later{QStringLiteral("Later"), QStringLiteral("https://l.example/?q="),
                             QStringLiteral("&a=1"), QueryCharset::Utf8,
                             QStringList{QStringLiteral("icon.png"), QStringLiteral("kw")}};
    UseEngines({{QStringLiteral(""), QStringLiteral("http://unusable/"), QStringLiteral("")},
                later,
                {QStringLiteral("Plain"), QStringLiteral("http://p.example/?q="), QString()}},
               QString());
    const QComboBox* box = Strip().cboEngines;
    QCOMPARE(box->count(), 3);
    // The nameless engine has no row, so row 0 stands for engine 1 and row 1 for engine 2.
    QCOMPARE(box->itemData(0, EngineListModel::EngineRole).value<SearchEngine>(), later);
    QCOMPARE(box->itemData(0, EngineListModel::IndexRole).toInt(), 1);
    QCOMPARE(box->itemData(1, EngineListModel::EngineRole).value<SearchEngine>(), Engines.at(2));
    QVERIFY(!box->itemData(2, EngineListModel::EngineRole).isValid());
    // Checked with isValid because toInt on an invalid QVariant gives 0, which would pass for the
    // first engine in the list.
    QVERIFY(!box->itemData(2, EngineListModel::IndexRole).isValid());
    QCOMPARE(box->itemText(2), QStringLiteral("Website"));
}

void tst_frmSearch::blankQuery_data() {
    QTest::addColumn<QString>("query");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "    ";
}

// A query of nothing or only blanks ends in one message. History, its file, the remembered engine
// and the browser stay untouched, while the engine picked in the box stays picked.
void tst_frmSearch::blankQuery() {
    QFETCH(QString, query);
    UseEngines(
        {{QStringLiteral("Google"), QStringLiteral("http://g.example/?q="), QStringLiteral("")},
         {QStringLiteral("Yahoo"), QStringLiteral("http://y.example/?p="), QStringLiteral("")}},
        QStringLiteral("Google"));
    // With this on, a search that went through would store Yahoo as the default. Google still
    // standing there shows that the blank query was stopped before that step.
    AppSettings.RememberLastEngine = true;
    History = {QStringLiteral("earlier")};
    Strip().LoadHistoryList();
    Search(query, QStringLiteral("Yahoo"));

    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.first().text, BlankMessage);
    QCOMPARE(dialogs_.messages.first().caption, QStringLiteral("Seekstrip"));
    QCOMPARE(dialogs_.messages.first().icon, platform::MsgIcon::Exclamation);
    QCOMPARE(History, QStringList{QStringLiteral("earlier")});
    // History was filled in memory only, so there is no file yet, and finding one would mean that
    // the blank query had been saved.
    QVERIFY(!QFile::exists(HistoryFilePath()));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Google"));
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Yahoo"));
    QVERIFY(shell_.Addresses().isEmpty());
    QVERIFY(shell_.starts.isEmpty());
}

void tst_frmSearch::searchWithEngine() {
    UseEngines({{QStringLiteral(""), QStringLiteral("http://unusable/"), QStringLiteral("")},
                {QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="),
                 QStringLiteral("&lang=en")}},
               QStringLiteral(""));
    History = {QStringLiteral("older")};
    Strip().LoadHistoryList();
    Search(QStringLiteral("  tom and jerry"), QStringLiteral("Engine"));

    // Each blank becomes a plus, the two leading ones too, and the engine's suffix follows the
    // encoded query unchanged.
    QCOMPARE(shell_.Addresses(),
             QStringList{QStringLiteral("http://e.example/?q=++tom+and+jerry&lang=en")});
    QCOMPARE(History.first(), QStringLiteral("  tom and jerry"));
    QVERIFY(ReadAll(HistoryFilePath()).startsWith("  tom and jerry\r\nolder\r\n"));
    QCOMPARE(Strip().cboHistory->itemText(0), QStringLiteral("  tom and jerry"));
    QCOMPARE(Strip().cboHistory->currentText(), QStringLiteral("  tom and jerry"));
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Engine"));
    QVERIFY(dialogs_.messages.isEmpty());

    // The same query again stands twice.
    Search(QStringLiteral("  tom and jerry"), QStringLiteral("Engine"));
    QCOMPARE(Entries(Strip().cboHistory),
             (QStringList{QStringLiteral("  tom and jerry"), QStringLiteral("  tom and jerry"),
                          QStringLiteral("older")}));
}

// For Website the text is the address: no blank is trimmed, nothing is encoded, and History keeps
// the same text.
void tst_frmSearch::websiteOpensTextUnchanged() {
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    Search(QStringLiteral(" example.org/a b?c=d "), QStringLiteral("Website"));
    QCOMPARE(shell_.Addresses(), QStringList{QStringLiteral(" example.org/a b?c=d ")});
    QCOMPARE(History.first(), QStringLiteral(" example.org/a b?c=d "));
}

void tst_frmSearch::enterInSearchBoxSearches() {
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    Strip().cboHistory->setEditText(QStringLiteral("cats"));
    QTest::keyClick(Strip().cboHistory->lineEdit(), Qt::Key_Return);
    QCOMPARE(shell_.Addresses(), QStringList{QStringLiteral("http://e.example/?q=cats")});
    // Typed text never went into the list by itself: only the search put it there, once.
    QCOMPARE(Entries(Strip().cboHistory), QStringList{QStringLiteral("cats")});

    Strip().cboHistory->setEditText(QStringLiteral("dogs"));
    // Enter works from the engine box as well, and takes the query from the search box.
    QTest::keyClick(Strip().cboEngines, Qt::Key_Enter);
    QCOMPARE(shell_.Addresses().size(), 2);
    QCOMPARE(shell_.Addresses().last(), QStringLiteral("http://e.example/?q=dogs"));
}

void tst_frmSearch::enterInCompleterListSearches() {
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    // "alpha two" matches until the "o" of "one" is followed by "n" or, sooner, the second word
    // differs; once the whole text is typed only "alpha one" is left, hence the single row below.
    History = {QStringLiteral("beta"), QStringLiteral("alpha one"), QStringLiteral("alpha two")};
    Strip().LoadHistoryList();
    QLineEdit* field = Strip().cboHistory->lineEdit();
    field->setFocus();
    // Typed, the earlier searches that begin so are offered in a list; Enter while the list
    // is shown searches for the text typed.
    QTest::keyClicks(field, QStringLiteral("alpha one"));
    QAbstractItemView* list = Strip().cboHistory->completer()->popup();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->model()->rowCount(), 1);
    // An open completer list is a pop-up window and receives the keys, so Return is sent to it and
    // not to the field.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(shell_.Addresses(), QStringList{QStringLiteral("http://e.example/?q=alpha+one")});
    QCOMPARE(History.first(), QStringLiteral("alpha one"));
    // The repeated search is added in front and not moved there: three earlier entries and the new
    // one make four.
    QCOMPARE(History.size(), 4);
    QVERIFY(!list->isVisible());
}

void tst_frmSearch::rememberLastEngine() {
    UseEngines(
        {{QStringLiteral("AltaVista"), QStringLiteral("http://a.example/?q="), QStringLiteral("")},
         {QStringLiteral("Google"), QStringLiteral("http://g.example/?q="), QStringLiteral("")}},
        QStringLiteral("AltaVista"));
    Search(QStringLiteral("x"), QStringLiteral("Google"));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("AltaVista")); // off: unchanged

    AppSettings.RememberLastEngine = true;
    Search(QStringLiteral("x"), QStringLiteral("Google"));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Google"));
    // Website is never taken as the remembered engine, so Google stays from the search before.
    Search(QStringLiteral("x"), QStringLiteral("Website"));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Google"));
    // The refill selects the remembered engine, although Website was the last one picked in the
    // box.
    Strip().LoadEnginesList();
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Google"));
}

void tst_frmSearch::chosenBrowser() {
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    AppSettings.UseDefaultBrowser = false;
    // The setting holds a program and its arguments in one line. It is split at the blank, and the
    // address is added as the last argument.
    AppSettings.BrowserPath = QStringLiteral("firefox --private-window");
    Search(QStringLiteral("a;b"), QStringLiteral("Engine"));
    // Addresses lists what was handed to the default browser, and nothing may go there when a
    // browser has been chosen.
    QVERIFY(shell_.Addresses().isEmpty());
    QCOMPARE(shell_.starts.size(), 1);
    QCOMPARE(shell_.starts.first().program, QStringLiteral("firefox"));
    QCOMPARE(shell_.starts.first().arguments,
             (QStringList{QStringLiteral("--private-window"),
                          QStringLiteral("http://e.example/?q=a%3Bb")}));
    QVERIFY(dialogs_.messages.isEmpty());

    // Another failure to start is dropped without a message.
    shell_.startResult = platform::StartResult::Failed;
    Search(QStringLiteral("b"), QStringLiteral("Engine"));
    QVERIFY(dialogs_.messages.isEmpty());
}

void tst_frmSearch::chosenBrowserNotFound() {
    UseEngines(
        {{QStringLiteral("Engine"), QStringLiteral("http://e.example/?q="), QStringLiteral("")}},
        QStringLiteral("Engine"));
    AppSettings.UseDefaultBrowser = false;
    AppSettings.BrowserPath = QStringLiteral("/nonexistent/browser");
    shell_.startResult = platform::StartResult::NotFound;
    // Kept for the comparison at the end: a browser that cannot be found must not change the
    // settings, neither the path nor the choice to use it.
    const Settings before = AppSettings;
    // The file holds the search before the start; the box shows it before the message.
    QByteArray fileAtStart;
    // The file is read at the moment of the start. Read after the search, it would look the same
    // whether it had been written before or after.
    shell_.whenStarted = [&] { fileAtStart = ReadAll(HistoryFilePath()); };
    QStringList boxAtMessage;
    dialogs_.whenShown = [&] {
        boxAtMessage = Entries(Strip().cboHistory);
        // The field's text is appended to the rows, so one list holds both: one row "kept anyway"
        // and then the same text from the field.
        boxAtMessage << Strip().cboHistory->currentText();
    };
    Search(QStringLiteral("kept anyway"), QStringLiteral("Engine"));
    QVERIFY(fileAtStart.startsWith("kept anyway\r\n"));
    QCOMPARE(boxAtMessage,
             (QStringList{QStringLiteral("kept anyway"), QStringLiteral("kept anyway")}));

    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.first().text, BrowserMissing);
    QCOMPARE(dialogs_.messages.first().caption, QStringLiteral("Seekstrip"));
    QCOMPARE(dialogs_.messages.first().icon, platform::MsgIcon::Exclamation);
    QCOMPARE(History.first(), QStringLiteral("kept anyway"));
    QVERIFY(ReadAll(HistoryFilePath()).startsWith("kept anyway\r\n"));
    QVERIFY(AppSettings == before);
    // Both callbacks refer to local variables of this method, so they must not be called once it
    // has returned.
    shell_.whenStarted = {};
    dialogs_.whenShown = {};
}

namespace {

// Builds an engine without a suffix. The defaults are Windows-1252 and a plus for each blank, so a
// caller names only what differs.
SearchEngine KeywordEngine(const QString& name, const QString& prefix, const QString& keyword,
                           QueryCharset charset = QueryCharset::Windows1252,
                           BlankForm blank = BlankForm::Plus) {
    SearchEngine engine{name, prefix, QString(), charset};
    engine.Keyword = keyword;
    engine.Blank = blank;
    return engine;
}

// The order matters: keywordEngineShownWhileTyped moves up one row from Wikipedia and expects
// Google. Mine has no keyword, so it can serve as the user's own choice that a keyword overrides
// for one search.
const EngineList KeywordEngines = {
    KeywordEngine(QStringLiteral("Google"), QStringLiteral("http://g.example/?q="),
                  QStringLiteral("gg")),
    KeywordEngine(QStringLiteral("Wikipedia"), QStringLiteral("https://w.example/wiki/"),
                  QStringLiteral("!w"), QueryCharset::Utf8, BlankForm::Percent20),
    KeywordEngine(QStringLiteral("Mine"), QStringLiteral("http://m.example/?q="), QString()),
};

} // namespace

void tst_frmSearch::keywordPicksTheEngineForOneSearch() {
    UseEngines(KeywordEngines, QStringLiteral("Mine"));
    AppSettings.RememberLastEngine = true;
    QLineEdit* field = Strip().cboHistory->lineEdit();
    field->setFocus();
    // Typed in capitals to show that the keyword "gg" is matched without regard to case.
    QTest::keyClicks(field, QStringLiteral("GG caf"));
    field->insert(u"\u00e9"_qs); // a key the test's key map lacks, typed as a paste
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Google"));
    QTest::keyClick(field, Qt::Key_Return);
    // The words alone, in the keyword engine's character set; the history keeps it all.
    QCOMPARE(shell_.Addresses(), QStringList{QStringLiteral("http://g.example/?q=caf%E9")});
    QCOMPARE(History.first(), u"GG caf\u00e9"_qs);
    // In Windows-1252 the accented letter is the single byte E9, both in the file and as %E9 in
    // the address; UTF-8 would give the two bytes C3 A9.
    QVERIFY(ReadAll(HistoryFilePath()).startsWith("GG caf\xe9\r\n"));
    QCOMPARE(Strip().cboHistory->currentText(), u"GG caf\u00e9"_qs);
    // The box shows the user's engine again, and the remembered engine is still it.
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Mine"));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Mine"));

    // Picked again from the list, the entry repeats the same search.
    Strip().cboHistory->setCurrentIndex(-1);
    Strip().cboHistory->setCurrentIndex(0);
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Google"));
    Strip().cmdSearch_Click();
    QCOMPARE(shell_.Addresses().last(), QStringLiteral("http://g.example/?q=caf%E9"));

    // A keyword alone, or with blanks only, is searched as it stands.
    Search(QStringLiteral("gg"), QStringLiteral("Mine"));
    QCOMPARE(shell_.Addresses().last(), QStringLiteral("http://m.example/?q=gg"));
    Search(QStringLiteral("gg "), QStringLiteral("Mine"));
    QCOMPARE(shell_.Addresses().last(), QStringLiteral("http://m.example/?q=gg+"));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Mine"));

    // The keyword wins over the Website item, and its engine's blank form is used.
    Search(QStringLiteral(" !w linux kernel"), QStringLiteral("Website"));
    QCOMPARE(shell_.Addresses().last(), QStringLiteral("https://w.example/wiki/linux%20kernel"));
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Website"));
    QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("Mine"));

    // A private search uses it too, and keeps nothing.
    const qsizetype entries = History.size();
    Strip().cboHistory->setEditText(QStringLiteral("gg dogs"));
    Strip().SearchInPrivateWindow();
    // value(0) gives an empty string when nothing was opened, so the check fails with a message
    // where an index into an empty list would stop the program.
    QCOMPARE(shell_.privateOpens.value(0), QStringLiteral("http://g.example/?q=dogs"));
    QCOMPARE(History.size(), entries);
    QCOMPARE(Strip().cboEngines->currentText(), QStringLiteral("Website"));
}

void tst_frmSearch::keywordEngineShownWhileTyped() {
    UseEngines(KeywordEngines, QStringLiteral("Mine"));
    QLineEdit* field = Strip().cboHistory->lineEdit();
    field->setFocus();
    const auto shown = [this] { return Strip().cboEngines->currentText(); };
    // The keyword has to be followed by a blank and a word before the box changes; the steps below
    // add these one at a time.
    QTest::keyClicks(field, QStringLiteral("!w"));
    QCOMPARE(shown(), QStringLiteral("Mine")); // a keyword alone picks nothing yet
    QTest::keyClicks(field, QStringLiteral(" "));
    QCOMPARE(shown(), QStringLiteral("Mine"));
    QTest::keyClicks(field, QStringLiteral("x"));
    QCOMPARE(shown(), QStringLiteral("Wikipedia"));
    // A pick in the engine box is the user's new choice; the keyword keeps the box.
    QTest::keyClick(Strip().cboEngines, Qt::Key_Up);
    QCOMPARE(shown(), QStringLiteral("Wikipedia"));
    // Gone from the box, the keyword gives the user's choice back.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("plain words"));
    QCOMPARE(shown(), QStringLiteral("Google"));
    field->setText(QStringLiteral("gg x"));
    QCOMPARE(shown(), QStringLiteral("Google"));
    // One keyword replaces another directly, without the user's choice having to come back in
    // between.
    field->setText(QStringLiteral("!w x"));
    QCOMPARE(shown(), QStringLiteral("Wikipedia"));
    // Refilled, the box selects the default engine, and the keyword still shows its own.
    Strip().LoadEnginesList();
    QCOMPARE(shown(), QStringLiteral("Wikipedia"));
    field->clear();
    QCOMPARE(shown(), QStringLiteral("Mine"));
}

QTEST_MAIN(tst_frmSearch)
#include "tst_frmSearch.moc"
