// The strip as a window: topmost, its place, hiding to the notification area and back,
// dragging, the double click, and the menu's help, options and About.

#include "StripFixture.h"
#include "search/StripDrag.h"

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

class tst_StripWindow : public QObject, StripFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { InitTestCase(); }
    void init() { Init(); }

    void firstShowAppliesStoredTopmost();
    void makeAlwaysOnTop();
    void moveToTwips_data();
    void moveToTwips();
    void minimizeAndRestore();
    void minimizeWithoutNotificationArea();
    void doubleClickHidesOnlyWhenAsked();
    void dragSavesPosition();
    void windowManagerDragSavesWhereItEnded();
    void onlineHelp();
    void optionsAndAboutHandlers();
};

void tst_StripWindow::firstShowAppliesStoredTopmost() {
    QCOMPARE(firstShow_.size(), 2);
    QVERIFY(!firstShow_.first().topmost); // Load, with the zero settings
    QVERIFY(firstShow_.last().topmost);   // the stored setting, before the first map
    QVERIFY(Strip().isVisible());
}

void tst_StripWindow::makeAlwaysOnTop() {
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

void tst_StripWindow::moveToTwips_data() {
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden") << true;
}

void tst_StripWindow::moveToTwips() {
    // Shown or hidden in the notification area, the strip takes its new place at once.
    QFETCH(bool, hidden);
    Strip().setVisible(!hidden);
    Strip().move(3, 40);
    Strip().MoveToTwips(5844, -30);
    QCOMPARE(Strip().pos(), QPoint(389, -2));
    QCOMPARE(Strip().isVisible(), !hidden);
    Strip().show();
}

void tst_StripWindow::minimizeAndRestore() {
    PopupMenu& menu = Strip().Menu();
    QVERIFY(menu.mnuMinimize->isVisible());
    QVERIFY(!menu.mnuRestore->isVisible());
    const QStringList captions{QStringLiteral("&Options..."),
                               QStringLiteral("&Restore"),
                               QStringLiteral("&Minimize"),
                               QStringLiteral(""),
                               QStringLiteral("Online Help..."),
                               QStringLiteral("&About..."),
                               QStringLiteral(""),
                               QStringLiteral("E&xit")};
    QStringList shown;
    for (QAction* action : menu.Menu()->actions())
        shown.append(action->isSeparator() ? QString() : action->text());
    QCOMPARE(shown, captions);

    AppSettings.LeftPos = 1500;
    Strip().minimizeMe();
    QVERIFY(Strip().IsPutAway());
    QVERIFY(!Strip().isVisible());
    QVERIFY(menu.mnuRestore->isVisible());
    QVERIFY(!menu.mnuMinimize->isVisible());
    QVERIFY(ReadAll(SettingsFilePath()).contains("L|1500\r\n"));

    // The file is read again on the way back: a change made meanwhile takes effect.
    WriteAll(SettingsFilePath(), "T|150\r\nL|3000\r\nDB|True\r\n");
    Strip().setFixedWidth(100);
    Strip().restoreMe();
    QVERIFY(!Strip().IsPutAway());
    QVERIFY(Strip().isVisible());
    QCOMPARE(AppSettings.LeftPos, 3000);
    QCOMPARE(Strip().pos(), QPoint(200, 10));
    QCOMPARE(Strip().width(), Strip().LoadedWidth());
    QVERIFY(menu.mnuMinimize->isVisible());
    QVERIFY(!menu.mnuRestore->isVisible());
}

void tst_StripWindow::minimizeWithoutNotificationArea() {
    windows_.trayAvailable = false;
    Strip().minimizeMe();
    QVERIFY(Strip().IsPutAway());
    QVERIFY(Strip().isMinimized());
    QCOMPARE(windows_.skipTaskbar, QList<bool>{false});
    QVERIFY(Strip().Menu().mnuRestore->isVisible());

    Strip().restoreMe();
    QVERIFY(!Strip().isMinimized());
    QVERIFY(Strip().isVisible());
    QCOMPARE(windows_.skipTaskbar, (QList<bool>{false, true}));
}

void tst_StripWindow::doubleClickHidesOnlyWhenAsked() {
    AppSettings.DblClickMinimize = false;
    SendMouse(Strip().lblSearchFor, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton,
              {3, 3});
    QVERIFY(!Strip().IsPutAway());
    // The boxes and the button take no part.
    AppSettings.DblClickMinimize = true;
    SendMouse(Strip().cmdSearch, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton,
              {3, 3});
    QVERIFY(!Strip().IsPutAway());
    SendMouse(Strip().lblAt, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {1, 1});
    QVERIFY(Strip().IsPutAway());
    QVERIFY(QFile::exists(SettingsFilePath()));
}

void tst_StripWindow::dragSavesPosition() {
    AppSettings.LeftPos = 1500;
    AppSettings.TopPos = 1500;
    Strip().MoveToTwips(1500, 1500);
    QCOMPARE(Strip().pos(), QPoint(100, 100));

    QLabel* label = Strip().lblSearchFor;
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {2, 2});
    // Within a drag's distance the strip stays: the press may still be a click.
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, 4});
    QCOMPARE(Strip().pos(), QPoint(100, 100));
    // Past it, with a window manager that offers no move of its own: the strip moves
    // itself, under the pointer where it was pressed.
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {42, 22});
    QCOMPARE(Strip().pos(), QPoint(140, 120));
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {12, 12});
    QCOMPARE(Strip().pos(), QPoint(150, 130));
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {-8, -8});
    QCOMPARE(Strip().pos(), QPoint(140, 120));
    QVERIFY(!QFile::exists(SettingsFilePath())); // saved only when the button is released
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {42, 22});
    // ... once the window manager has had the time to answer the last move.
    QVERIFY(!QFile::exists(SettingsFilePath()));
    QTRY_COMPARE(AppSettings.LeftPos, 2100);
    QCOMPARE(AppSettings.TopPos, 1800);
    QVERIFY(ReadAll(SettingsFilePath()).startsWith("T|1800\r\nL|2100\r\n"));

    // A press without movement saves too.
    QFile::remove(SettingsFilePath());
    SendMouse(&Strip(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {1, 1});
    SendMouse(&Strip(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {1, 1});
    QTRY_VERIFY(ReadAll(SettingsFilePath()).startsWith("T|1800\r\nL|2100\r\n"));

    // A window manager that puts the strip elsewhere than asked: its place is saved.
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {2, 2});
    windows_.placeGiven = QPoint(160, 90);
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {2, 2});
    QTRY_VERIFY(ReadAll(SettingsFilePath()).startsWith("T|1350\r\nL|2400\r\n"));
    windows_.placeGiven.reset();
    Strip().move(160, 90);

    // One that leaves the strip where the drag began refused the move: nothing
    // is saved.
    QFile::remove(SettingsFilePath());
    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {2, 2});
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {52, 12});
    QCOMPARE(Strip().pos(), QPoint(210, 100));
    windows_.placeGiven = QPoint(160, 90);
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {52, 12});
    QTest::qWait(2 * StripDrag::kWindowManagerAnswerMs);
    QVERIFY(!QFile::exists(SettingsFilePath()));
    QCOMPARE(AppSettings.LeftPos, 2400);
    windows_.placeGiven.reset();

    // The right button neither drags nor saves (its menu is tested on the real desktop).
    QFile::remove(SettingsFilePath());
    SendMouse(label, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {2, 2});
    SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {30, 30});
    QCOMPARE(Strip().pos(), QPoint(210, 100));
    QVERIFY(!QFile::exists(SettingsFilePath()));
}

// A window manager that makes the drag: asked once the pointer has gone a drag's distance,
// the strip still where the press found it, it moves the strip from then on; the strip
// learns the end from the button and saves where the window manager put it.
void tst_StripWindow::windowManagerDragSavesWhereItEnded() {
    AppSettings.LeftPos = 1500;
    AppSettings.TopPos = 1500;
    Strip().MoveToTwips(1500, 1500);
    QLabel* label = Strip().lblSearchFor;
    const auto press = [label] {
        SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {2, 2});
    };
    // The pointer `by` away from where it was pressed, wherever the strip has gone.
    QPoint grab;
    const auto moveBy = [label, &grab](QPoint by) {
        SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                  label->mapFromGlobal(grab + by));
    };
    const auto pressAt = [&] {
        grab = label->mapToGlobal(QPoint(2, 2));
        press();
    };

    windows_.windowManagerMoves = true;
    pressAt();
    moveBy({4, 3}); // less than a drag's distance: neither the strip nor the window manager
    QCOMPARE(Strip().pos(), QPoint(100, 100));
    QVERIFY(windows_.movesHandedOverAt.isEmpty());
    // Handed over here, the strip where the press found it, by the point pressed.
    moveBy({40, 20});
    QCOMPARE(windows_.movesHandedOverAt, QList<QPoint>{grab});
    QCOMPARE(Strip().pos(), QPoint(100, 100));
    moveBy({60, 60});
    QCOMPARE(Strip().pos(), QPoint(100, 100)); // the window manager moves it now
    QCOMPARE(windows_.movesHandedOverAt.size(), 1);
    windows_.placeGiven = QPoint(150, 130);
    QTest::qWait(2 * StripDrag::kWindowManagerAnswerMs);
    QVERIFY(!QFile::exists(SettingsFilePath())); // the button is still down
    windows_.moveEnded();
    QVERIFY(!QFile::exists(SettingsFilePath())); // until the window manager has answered
    QTRY_VERIFY(ReadAll(SettingsFilePath()).startsWith("T|1950\r\nL|2250\r\n"));
    windows_.placeGiven.reset();
    Strip().move(150, 130);

    // A drag the window manager refused leaves the strip where it was: nothing is saved.
    QFile::remove(SettingsFilePath());
    pressAt();
    moveBy({80, 80});
    windows_.moveEnded();
    QTest::qWait(2 * StripDrag::kWindowManagerAnswerMs);
    QVERIFY(!QFile::exists(SettingsFilePath()));

    // Pressed again before the window manager's drag was seen to end: that drag is over,
    // and the end of the first, seen late, does not end the strip's own drag that follows.
    pressAt();
    moveBy({0, 30});
    const std::function<void()> firstEnded = windows_.moveEnded;
    windows_.windowManagerMoves = false;
    pressAt();
    moveBy({20, 10});
    QCOMPARE(Strip().pos(), QPoint(170, 140));
    firstEnded();
    moveBy({30, 20});
    QCOMPARE(Strip().pos(), QPoint(180, 150));
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
              label->mapFromGlobal(grab + QPoint(30, 20)));
    QTRY_VERIFY(ReadAll(SettingsFilePath()).startsWith("T|2250\r\nL|2700\r\n"));

    // A click without movement stays the strip's, and saves at once.
    QFile::remove(SettingsFilePath());
    windows_.windowManagerMoves = true;
    press();
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {2, 2});
    QVERIFY(ReadAll(SettingsFilePath()).startsWith("T|2250\r\nL|2700\r\n"));
    QCOMPARE(windows_.movesHandedOverAt.size(), 3);
    windows_.windowManagerMoves = false;
}

void tst_StripWindow::onlineHelp() {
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

void tst_StripWindow::optionsAndAboutHandlers() {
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

QTEST_MAIN(tst_StripWindow)
#include "tst_StripWindow.moc"
