// Searching without a trace: Shift+Delete takes one entry out of the search box's list and
// the history file, a search with the history off keeps nothing, and Shift+Enter or
// Shift+click opens the search in a private window and keeps nothing either.

#include "StripFixture.h"

#include <sys/stat.h>

using namespace strip_test;

namespace {

// The history file's form: one entry per line, each ended by CR LF, the last one too.
const QByteArray ThreeEntries("first\r\nsecond\r\nthird\r\n");

// Which file the path names: a save replaces the file, so this changes with every save.
ino_t FileId(const QString& path) {
    struct stat status {};
    // 0 stands for a file that cannot be looked up. Comparing the number finds even a save that
    // wrote the same bytes again, which comparing the contents would miss.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// QObject has to be the first base class, as moc requires.
class tst_PrivateSearching : public QObject, public StripFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { InitTestCase(); }
    // Runs before each test and each data row. Init removes the files and resets the fakes, so the
    // history is written after it; the two loads then bring History and the box in step with the
    // file, and every test starts from the same three entries.
    void init() {
        Init();
        // Engine is the default and the tests search with Other, so a change of the remembered
        // engine shows. Other has nothing after the search words, which keeps the expected
        // addresses short.
        UseEngines({{u"Engine"_qs, u"http://e.example/?q="_qs, u"&x=1"_qs},
                    {u"Other"_qs, u"http://o.example/?q="_qs, QString()}},
                   u"Engine"_qs);
        WriteAll(HistoryFilePath(), ThreeEntries);
        LoadHistory();
        Strip().LoadHistoryList();
    }

    void shiftDeleteInTheBoxList_data();
    void shiftDeleteInTheBoxList();
    void shiftDeleteInTheCompleterList();
    void shiftDeleteWithoutHighlightIsTheField();
    void historyOff_data();
    void historyOff();
    void privateSearch_data();
    void privateSearch();
};

void tst_PrivateSearching::shiftDeleteInTheBoxList_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("highlightedAfter");
    // Removing row 1 moves "third" up into its place, and the highlight stays on that row.
    QTest::newRow("middle") << 1 << QByteArray("first\r\nthird\r\n") << u"third"_qs;
    // Nothing follows the last row, so the highlight goes to the one before it.
    QTest::newRow("last") << 2 << QByteArray("first\r\nsecond\r\n") << u"second"_qs;
}

void tst_PrivateSearching::shiftDeleteInTheBoxList() {
    QFETCH(int, row);
    QFETCH(QByteArray, file);
    QFETCH(QString, highlightedAfter);
    QComboBox* box = Strip().cboHistory;
    // Text that is in no entry: it shows at the end that moving the highlight and deleting did not
    // overwrite what the user had typed.
    box->setEditText(u"typed"_qs);
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(list->model()->index(row, 0));
    // The key goes to the list, not to the box, since the open list is what has the keyboard.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(ReadAll(HistoryFilePath()), file);
    QCOMPARE(Entries(box).size(), 2);
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().data().toString(), highlightedAfter);
    QCOMPARE(box->lineEdit()->text(), u"typed"_qs);
    box->hidePopup();
}

void tst_PrivateSearching::shiftDeleteInTheCompleterList() {
    // "beta" stands between the matches so that rows of the completer's list and rows of the
    // history differ: "alpha 2" is row 1 in the list but index 2 in History. Deleting by the
    // list's row number would take out "beta".
    History = QStringList{u"alpha 1"_qs, u"beta"_qs, u"alpha 2"_qs, u"alpha 3"_qs};
    SaveHistory();
    Strip().LoadHistoryList();
    QLineEdit* field = Strip().cboHistory->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, u"alp"_qs);
    QAbstractItemView* list = Strip().cboHistory->completer()->popup();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(list->model()->index(1, 0)); // "alpha 2"
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(ReadAll(HistoryFilePath()), QByteArray("alpha 1\r\nbeta\r\nalpha 3\r\n"));
    QCOMPARE(Entries(Strip().cboHistory), (QStringList{u"alpha 1"_qs, u"beta"_qs, u"alpha 3"_qs}));
    // Waits instead of checking once, since the list may be filled and shown again after the
    // deletion.
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().data().toString(), u"alpha 3"_qs);
    QCOMPARE(field->text(), u"alp"_qs);
    // The strip is shared by all the tests, so the list must not stay open for the next one.
    QTest::keyClick(list, Qt::Key_Escape);
}

void tst_PrivateSearching::shiftDeleteWithoutHighlightIsTheField() {
    QLineEdit* field = Strip().cboHistory->lineEdit();
    field->setFocus();
    field->setText(u"cut me"_qs);
    // With no list open and all the text selected, Shift+Delete is the usual key for cutting and
    // must reach the field.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(field->text(), QString()); // the field's own cut
    QCOMPARE(ReadAll(HistoryFilePath()), ThreeEntries);
    QCOMPARE(Entries(Strip().cboHistory).size(), 3);
}

void tst_PrivateSearching::historyOff_data() {
    QTest::addColumn<bool>("defaultBrowser");
    QTest::newRow("default browser") << true;
    QTest::newRow("chosen browser") << false;
}

void tst_PrivateSearching::historyOff() {
    QFETCH(bool, defaultBrowser);
    // The history is off but remembering the engine is on: the two settings are independent, and
    // the last check relies on that.
    AppSettings.KeepHistory = false;
    AppSettings.RememberLastEngine = true;
    AppSettings.UseDefaultBrowser = defaultBrowser;
    AppSettings.BrowserPath = u"browser"_qs;
    // Taken before the search, so that any save during it gives another number.
    const ino_t before = FileId(HistoryFilePath());
    Search(u"secret"_qs, u"Other"_qs);
    const QString address = u"http://o.example/?q=secret"_qs;
    // The two kinds of browser leave by different calls of the shell: the default one is handed an
    // address to open, the chosen one is started as a program with the address as its argument.
    if (defaultBrowser)
        QCOMPARE(shell_.Addresses(), QStringList{address});
    else
        QCOMPARE(shell_.starts.value(0).arguments, QStringList{address});
    QCOMPARE(FileId(HistoryFilePath()), before);
    QCOMPARE(ReadAll(HistoryFilePath()), ThreeEntries);
    QCOMPARE(History, (QStringList{u"first"_qs, u"second"_qs, u"third"_qs}));
    QCOMPARE(Entries(Strip().cboHistory).size(), 3);
    QCOMPARE(Strip().cboHistory->currentText(), u"secret"_qs);
    QCOMPARE(AppSettings.DefaultEngine, u"Other"_qs); // the engine is still remembered
}

void tst_PrivateSearching::privateSearch_data() {
    QTest::addColumn<QString>("browserPath"); // empty: the default browser
    // The result travels as an int and is cast back in the test, so the enum needs no registration
    // as a meta type.
    QTest::addColumn<int>("privateResult");
    QTest::addColumn<bool>("byClick");
    QTest::addColumn<QString>("message"); // empty: none
    using R = platform::PrivateOpenResult;
    QTest::newRow("default, Shift+Enter") << QString() << int(R::Started) << false << QString();
    QTest::newRow("default, Shift+click") << QString() << int(R::Started) << true << QString();
    // From here on come the failures: each has its own message, and none may fall back to a normal
    // window.
    QTest::newRow("default without a private window")
        << QString() << int(R::NoPrivateWindow) << false
        << u"Your default web browser offers no private window that Seekstrip can open, so "
           "nothing was opened."_qs;
    QTest::newRow("no default browser")
        << QString() << int(R::NoHandler) << false
        << u"Seekstrip could not find a web browser for this address, so nothing was opened."_qs;
    QTest::newRow("private window does not start")
        << QString() << int(R::NotFound) << true
        << u"Seekstrip could not start the private window of your default web browser."_qs;
    // With a chosen browser the path decides what happens, and the 0 for privateResult is only a
    // filler.
    QTest::newRow("chosen firefox, Shift+click") << u"firefox"_qs << 0 << true << QString();
    QTest::newRow("chosen browser without a private window")
        << u"/opt/my browser"_qs << 0 << false
        << u"Seekstrip does not know how to open a private window of the web browser you "
           "chose, so nothing was opened."_qs;
}

void tst_PrivateSearching::privateSearch() {
    QFETCH(QString, browserPath);
    QFETCH(int, privateResult);
    QFETCH(bool, byClick);
    QFETCH(QString, message);
    AppSettings.UseDefaultBrowser = browserPath.isEmpty();
    AppSettings.BrowserPath = browserPath;
    AppSettings.RememberLastEngine = true;
    // Set before the key or the click, because the search asks the shell at once.
    shell_.privateResult = platform::PrivateOpenResult(privateResult);
    const ino_t before = FileId(HistoryFilePath());

    // The fixture's Search calls the click handler directly and could not carry Shift, so the
    // boxes are filled here and a real key or click follows.
    Strip().cboEngines->setCurrentIndex(Strip().cboEngines->findText(u"Other"_qs));
    Strip().cboHistory->setEditText(u"private words"_qs);
    if (byClick)
        QTest::mouseClick(Strip().cmdSearch, Qt::LeftButton, Qt::ShiftModifier);
    else
        QTest::keyClick(Strip().cboHistory->lineEdit(), Qt::Key_Return, Qt::ShiftModifier);

    // The blank between the words becomes a plus sign in the address.
    const QString address = u"http://o.example/?q=private+words"_qs;
    QVERIFY(shell_.Addresses().isEmpty()); // never a normal window
    if (browserPath.isEmpty()) {
        // The attempt is recorded whatever the shell answers, so this holds for the failing rows
        // too.
        QCOMPARE(shell_.privateOpens, QStringList{address});
        QVERIFY(shell_.starts.isEmpty());
    } else if (message.isEmpty()) {
        QCOMPARE(shell_.starts.size(), 1);
        // Holds because the path in this row is a bare program name without options; the private
        // window's argument then comes right before the address.
        QCOMPARE(shell_.starts.first().program, browserPath);
        QCOMPARE(shell_.starts.first().arguments, (QStringList{u"--private-window"_qs, address}));
    } else {
        // A browser that is not recognised must not be started at all, since it would open a
        // normal window.
        QVERIFY(shell_.starts.isEmpty());
    }
    if (message.isEmpty()) {
        QVERIFY(dialogs_.messages.isEmpty());
    } else {
        // Exactly one box: a failure is reported once, with no second message about the browser.
        QCOMPARE(dialogs_.messages.size(), 1);
        QCOMPARE(dialogs_.messages.first().text, message);
        QCOMPARE(dialogs_.messages.first().caption, u"Private Window"_qs);
    }
    // No trace: the history, its file and the remembered engine are as they were.
    QCOMPARE(FileId(HistoryFilePath()), before);
    QCOMPARE(ReadAll(HistoryFilePath()), ThreeEntries);
    QCOMPARE(History.size(), 3);
    // Other was selected and RememberLastEngine is on, yet the default stays Engine. An ordinary
    // search with the history off does change it, as historyOff shows.
    QCOMPARE(AppSettings.DefaultEngine, u"Engine"_qs);
}

// The strip is made of widgets, so this test needs a full application object, unlike the parsing
// tests.
QTEST_MAIN(tst_PrivateSearching)
#include "tst_PrivateSearching.moc"
