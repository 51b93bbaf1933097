// The strip under Qt's offscreen platform, with the shell, the boxes and the window system
// replaced by fakes; the core and its files are the real ones, in a temporary folder.

#include "Fakes.h"
#include "platform/HelpPage.h"
#include "search/PopupMenu.h"
#include "search/frmSearch.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace modSearch;

namespace {

const QString BlankMessage = QStringLiteral("You did not enter any words to search for.");
const QString BrowserMissing = QStringLiteral(
    "Seekstrip was unable to run the web browser.  Make sure you have the correct path to the "
    "web brwoser entered in the Options window.");

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList Entries(const QComboBox* box) {
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.append(box->itemText(i));
    return entries;
}

void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               const QPoint& local) {
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

using EngineList = QList<SearchEngine>;

} // namespace

class tst_frmSearch : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();

    void firstShowAppliesStoredTopmost();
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

    void makeAlwaysOnTop();
    void moveToTwips_data();
    void moveToTwips();

    void minimizeAndRestore();
    void minimizeWithoutNotificationArea();
    void doubleClickHidesOnlyWhenAsked();
    void dragSavesPosition();
    void onlineHelp();
    void optionsAndAboutHandlers();

  private:
    frmSearch& Strip() { return frmSearch::Instance(); }
    void UseEngines(const EngineList& engines, const QString& defaultEngine);
    void Search(const QString& text, const QString& entry);

    QTemporaryDir folder_;
    fakes::FakeProgram program_{folder_.path()};
    fakes::FakeDialogs& dialogs_ = program_.dialogs;
    fakes::FakeShell& shell_ = program_.shell;
    fakes::FakeWindowSystem& windows_ = program_.windows;
    QList<fakes::FakeWindowSystem::Placement> firstShow_;
};

void tst_frmSearch::initTestCase() {
    QVERIFY(folder_.isValid());
    SetMainWindowAccess([]() -> MainWindowFace& { return frmSearch::Instance(); });
    // As on the first run: Load runs while the settings are still zero, then the new
    // settings say "always on top" before the strip is first shown.
    AppSettings = Settings{};
    Strip();
    AppSettings.AlwaysOnTop = true;
    Strip().ShowWindow();
    firstShow_ = windows_.placements;
}

void tst_frmSearch::firstShowAppliesStoredTopmost() {
    QCOMPARE(firstShow_.size(), 2);
    QVERIFY(!firstShow_.first().topmost); // Load, with the zero settings
    QVERIFY(firstShow_.last().topmost);   // the stored setting, before the first map
    QVERIFY(Strip().isVisible());
}

void tst_frmSearch::init() {
    // Coming back from the notification area reads (or first creates) the settings file;
    // done before the files are cleared.
    if (Strip().IsHiddenToTray())
        Strip().restoreMe();
    for (const char* name : {"seekstrip.ini", "engines.dat", "history.dat"})
        QFile::remove(folder_.filePath(name));
    program_.Reset();
    SetMainWindowAccess([]() -> MainWindowFace& { return frmSearch::Instance(); });
    AppSettings.UseDefaultBrowser = true;
    Strip().LoadHistoryList();
    Strip().LoadEnginesList();
}

void tst_frmSearch::UseEngines(const EngineList& engines, const QString& defaultEngine) {
    Engines = engines;
    AppSettings.DefaultEngine = defaultEngine;
    Strip().LoadEnginesList();
}

void tst_frmSearch::Search(const QString& text, const QString& entry) {
    const int index = Strip().cboEngines->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    Strip().cboEngines->setCurrentIndex(index);
    Strip().cboHistory->setEditText(text);
    Strip().cmdSearch_Click();
}

// ---------------------------------------------------------------------------------------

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

void tst_frmSearch::moveToTwips_data() {
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden") << true;
}

void tst_frmSearch::moveToTwips() {
    // Shown or hidden in the notification area, the strip takes its new place at once.
    QFETCH(bool, hidden);
    Strip().setVisible(!hidden);
    Strip().move(3, 40);
    Strip().MoveToTwips(5844, -30);
    QCOMPARE(Strip().pos(), QPoint(389, -2));
    QCOMPARE(Strip().isVisible(), !hidden);
    Strip().show();
}

void tst_frmSearch::makeAlwaysOnTop() {
    AppSettings.LeftPos = 5844;
    AppSettings.TopPos = 0;
    const QSize size = Strip().size();
    Strip().MakeAlwaysOnTop(true);
    QCOMPARE(windows_.placements.size(), 1);
    QVERIFY(windows_.placements.last().topmost);
    QCOMPARE(windows_.placements.last().geometry, QRect(QPoint(389, 0), size));
    QCOMPARE(Strip().pos(), QPoint(389, 0));

    AppSettings.LeftPos = -100;
    Strip().MakeAlwaysOnTop(false);
    QVERIFY(!windows_.placements.last().topmost);
    QCOMPARE(windows_.placements.last().geometry, QRect(QPoint(-6, 0), size));
}

void tst_frmSearch::minimizeAndRestore() {
    PopupMenu& menu = Strip().Menu();
    QVERIFY(menu.mnuMinimize->isVisible());
    QVERIFY(!menu.mnuRestore->isVisible());
    const QStringList captions{"&Options...",    "&Restore",  "&Minimize", "",
                               "Online Help...", "&About...", "",          "E&xit"};
    QStringList shown;
    for (QAction* action : menu.Menu()->actions())
        shown.append(action->isSeparator() ? QString() : action->text());
    QCOMPARE(shown, captions);

    AppSettings.LeftPos = 1500;
    Strip().minimizeMe();
    QVERIFY(Strip().IsHiddenToTray());
    QVERIFY(!Strip().isVisible());
    QVERIFY(menu.mnuRestore->isVisible());
    QVERIFY(!menu.mnuMinimize->isVisible());
    QVERIFY(ReadAll(SettingsFilePath()).contains("L|1500\r\n"));

    // The file is read again on the way back: a change made meanwhile takes effect.
    WriteAll(SettingsFilePath(), "T|150\r\nL|3000\r\nDB|True\r\n");
    Strip().setFixedWidth(100);
    Strip().restoreMe();
    QVERIFY(!Strip().IsHiddenToTray());
    QVERIFY(Strip().isVisible());
    QCOMPARE(AppSettings.LeftPos, 3000);
    QCOMPARE(Strip().pos(), QPoint(200, 10));
    QCOMPARE(Strip().width(), Strip().LoadedWidth());
    QVERIFY(menu.mnuMinimize->isVisible());
    QVERIFY(!menu.mnuRestore->isVisible());
}

void tst_frmSearch::minimizeWithoutNotificationArea() {
    windows_.trayAvailable = false;
    Strip().minimizeMe();
    QVERIFY(Strip().IsHiddenToTray());
    QVERIFY(Strip().isMinimized());
    QCOMPARE(windows_.skipTaskbar, QList<bool>{false});
    QVERIFY(Strip().Menu().mnuRestore->isVisible());

    Strip().restoreMe();
    QVERIFY(!Strip().isMinimized());
    QVERIFY(Strip().isVisible());
    QCOMPARE(windows_.skipTaskbar, (QList<bool>{false, true}));
}

void tst_frmSearch::doubleClickHidesOnlyWhenAsked() {
    AppSettings.DblClickMinimize = false;
    SendMouse(Strip().lblSearchFor, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton,
              {3, 3});
    QVERIFY(!Strip().IsHiddenToTray());
    // The boxes and the button take no part.
    AppSettings.DblClickMinimize = true;
    SendMouse(Strip().cmdSearch, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton,
              {3, 3});
    QVERIFY(!Strip().IsHiddenToTray());
    SendMouse(Strip().lblAt, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {1, 1});
    QVERIFY(Strip().IsHiddenToTray());
    QVERIFY(QFile::exists(SettingsFilePath()));
}

void tst_frmSearch::dragSavesPosition() {
    AppSettings.LeftPos = 1500;
    AppSettings.TopPos = 1500;
    Strip().MoveToTwips(1500, 1500);
    QCOMPARE(Strip().pos(), QPoint(100, 100));

    QLabel* label = Strip().lblSearchFor;
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {2, 2});
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {42, 22});
    QCOMPARE(Strip().pos(), QPoint(140, 120));
    QVERIFY(!QFile::exists(SettingsFilePath())); // saved only when the button is released
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {42, 22});
    QCOMPARE(AppSettings.LeftPos, 2100);
    QCOMPARE(AppSettings.TopPos, 1800);
    QVERIFY(ReadAll(SettingsFilePath()).startsWith("T|1800\r\nL|2100\r\n"));

    // A press without movement saves too.
    QFile::remove(SettingsFilePath());
    SendMouse(&Strip(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {1, 1});
    SendMouse(&Strip(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {1, 1});
    QVERIFY(ReadAll(SettingsFilePath()).startsWith("T|1800\r\nL|2100\r\n"));

    // The right button neither drags nor saves (its menu is tested on the real desktop).
    QFile::remove(SettingsFilePath());
    SendMouse(label, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {2, 2});
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {30, 30});
    QCOMPARE(Strip().pos(), QPoint(140, 120));
    QVERIFY(!QFile::exists(SettingsFilePath()));
}

void tst_frmSearch::onlineHelp() {
    dialogs_.yesNoAnswer = platform::MsgAnswer::No;
    Strip().Menu().mnuHelp->trigger();
    QCOMPARE(dialogs_.messages.size(), 1);
    QCOMPARE(dialogs_.messages.first().text,
             QStringLiteral("You will be able to access the online help at the Seekstrip website.  "
                            "Click Yes to continue to the Seekstrip website."));
    QCOMPARE(dialogs_.messages.first().icon, platform::MsgIcon::None);
    QCOMPARE(dialogs_.messages.first().buttons, platform::MsgButtons::YesNo);
    QVERIFY(shell_.Addresses().isEmpty());

    dialogs_.yesNoAnswer = platform::MsgAnswer::Yes;
    Strip().Menu().mnuHelp->trigger();
    QCOMPARE(shell_.Addresses(), QStringList{platform::WebsiteAddress()});
    QCOMPARE(dialogs_.messages.size(), 2);

    shell_.openResult = platform::OpenFileNotFound;
    Strip().Menu().mnuHelp->trigger();
    QCOMPARE(dialogs_.messages.size(), 4);
    QCOMPARE(dialogs_.messages.last().text, QStringLiteral("Error executing command!"));
    QCOMPARE(dialogs_.messages.last().caption, QStringLiteral("Seekstrip"));
    QCOMPARE(dialogs_.messages.last().icon, platform::MsgIcon::None);
    QCOMPARE(dialogs_.messages.last().buttons, platform::MsgButtons::Ok);
}

void tst_frmSearch::optionsAndAboutHandlers() {
    Strip().Menu().mnuManage->trigger(); // nothing set: nothing happens
    Strip().Menu().mnuAbout->trigger();
    int options = 0;
    int about = 0;
    Strip().SetOptionsHandler([&] { ++options; });
    Strip().SetAboutHandler([&] { ++about; });
    Strip().Menu().mnuManage->trigger();
    Strip().Menu().mnuAbout->trigger();
    QCOMPARE(options, 1);
    QCOMPARE(about, 1);
    Strip().SetOptionsHandler({});
    Strip().SetAboutHandler({});
}

QTEST_MAIN(tst_frmSearch)
#include "tst_frmSearch.moc"
