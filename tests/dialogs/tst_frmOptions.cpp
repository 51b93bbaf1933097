// The options dialog under Qt's offscreen platform: the real strip and the real files in a
// temporary program folder, fake boxes, shell and window system.

#include "Fakes.h"
#include "ModalSteps.h"
#include "dialogs/frmAddEngineEasy.h"
#include "dialogs/frmOptions.h"
#include "modSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

using modSearch::AppSettings;
using modSearch::Engines;
using modSearch::SearchEngine;

namespace {

const SearchEngine E1{"E1", "http://one.example/?q=", "&a=1"};
const SearchEngine E2{"E2", "http://two.example/?q=", ""};
const SearchEngine E3{"E3", "http://three.example/s/", "/x"};

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

QByteArray EngineLines(const QList<SearchEngine>& engines) {
    QByteArray bytes;
    for (const SearchEngine& e : engines) {
        bytes += (e.Name + '|' + e.UrlPrefix + '|' + e.UrlSuffix).toLatin1();
        bytes += e.Charset == modSearch::QueryCharset::Utf8 ? "|utf-8\r\n" : "\r\n";
    }
    return bytes;
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

class tst_frmOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::FakeProgram> env;

    frmOptions* Open() {
        frmOptions::ShowSingle();
        return frmOptions::Current();
    }

    void CloseBox(frmOptions* dialog) {
        dialog->close();
        Flush();
    }

  private slots:
    void init() {
        env = std::make_unique<fakes::FakeProgram>();
        UseFakeStrip(*env);
        AppSettings = modSearch::Settings{};
        AppSettings.UseDefaultBrowser = true;
        AppSettings.BrowserPath = QStringLiteral("/usr/bin/firefox");
        Engines = {E1, E2, E3};
        modSearch::History = {QStringLiteral("newest"), QStringLiteral("older")};
        env->strip.LoadEnginesList();
        env->strip.LoadHistoryList();
    }

    void cleanup() {
        if (frmOptions* open = frmOptions::Current())
            CloseBox(open);
        env.reset();
    }

    void loadShowsTheSettingsAndSavesTheEngineFile() {
        AppSettings.RememberLastEngine = true;
        AppSettings.StartMinimized = true;
        AppSettings.DblClickMinimize = true;
        AppSettings.AlwaysOnTop = false;
        Engines = {E1, SearchEngine{"Blank prefix", "  ", ""}, E2};
        frmOptions* dialog = Open();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Seekstrip Options"));
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->cmdOK->isDefault());
        QCOMPARE(dialog->windowIcon().cacheKey(), env->strip.icon.cacheKey());
        QCOMPARE(dialog->tabOptions->currentIndex(), 0);
        QCOMPARE(dialog->tabOptions->count(), 3);
        QCOMPARE(dialog->tabOptions->tabText(0), QStringLiteral("Search Engines"));
        QCOMPARE(dialog->tabOptions->tabText(1), QStringLiteral("Other Settings"));
        QCOMPARE(dialog->tabOptions->tabText(2), QStringLiteral("Maintenance"));
        QVERIFY(dialog->chkStartMinimized->isChecked());
        QVERIFY(!dialog->chkAlwaysOnTop->isChecked());
        QVERIFY(dialog->chkDblClickMinimize->isChecked());
        QVERIFY(dialog->optLastDefault->isChecked());
        QVERIFY(!dialog->cboDefaultEngine->isEnabled());
        QVERIFY(dialog->optWindowsBrowser->isChecked());
        QCOMPARE(dialog->optWindowsBrowser->text(),
                 QStringLiteral("Use system default web browser"));
        QVERIFY(!dialog->txtBrowserPath->isEnabled());
        QVERIFY(!dialog->cmdBrowse->isEnabled());
        QCOMPARE(dialog->txtBrowserPath->text(), QStringLiteral("/usr/bin/firefox"));
        // Both lists hold every named entry; the file only the usable ones.
        const QStringList named = {"E1", "Blank prefix", "E2"};
        QCOMPARE(Items(dialog->cboEngines), named);
        QCOMPARE(Items(dialog->cboDefaultEngine), named);
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), EngineLines({E1, E2}));
        // Opening and closing at once changes no setting.
        const modSearch::Settings before = AppSettings;
        CloseBox(dialog);
        QVERIFY(!frmOptions::Current());
        QCOMPARE(AppSettings, before);
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()), QByteArray("<missing>"));
    }

    void aSecondShowingBringsTheOpenDialogForward() {
        frmOptions* dialog = Open();
        dialog->tabOptions->setCurrentIndex(2);
        dialog->chkStartMinimized->setChecked(true);
        frmOptions::ShowSingle();
        QCOMPARE(frmOptions::Current(), dialog);
        // Not loaded again: the unconfirmed tick and the tab stay.
        QVERIFY(dialog->chkStartMinimized->isChecked());
        QCOMPARE(dialog->tabOptions->currentIndex(), 2);
        CloseBox(dialog);
        // A new opening always starts on the first tab.
        QCOMPARE(Open()->tabOptions->currentIndex(), 0);
    }

    void escapeLeavesTheDialogOpen() {
        frmOptions* dialog = Open();
        QTest::keyClick(dialog, Qt::Key_Escape);
        Flush();
        QCOMPARE(frmOptions::Current(), dialog);
        QVERIFY(dialog->isVisible());
    }

    void clicksApplyAtOnceAndTheRestWaitsForOk() {
        frmOptions* dialog = Open();
        dialog->tabOptions->setCurrentIndex(1);
        env->strip.topmostRequests.clear();
        dialog->chkAlwaysOnTop->click();
        QVERIFY(AppSettings.AlwaysOnTop);
        QCOMPARE(env->strip.topmostRequests, QList<bool>{true});
        dialog->optChooseBrowser->click();
        QVERIFY(!AppSettings.UseDefaultBrowser);
        QVERIFY(dialog->txtBrowserPath->isEnabled());
        QVERIFY(dialog->cmdBrowse->isEnabled());
        dialog->chkStartMinimized->click();
        dialog->chkDblClickMinimize->click();
        dialog->txtBrowserPath->setText(QStringLiteral("/opt/typed/browser"));
        dialog->tabOptions->setCurrentIndex(0);
        dialog->optChooseDefault->click();
        QVERIFY(dialog->cboDefaultEngine->isEnabled());
        dialog->optLastDefault->click();
        QVERIFY(!dialog->cboDefaultEngine->isEnabled());
        dialog->cboDefaultEngine->setCurrentIndex(2);
        QVERIFY(!AppSettings.StartMinimized);
        QVERIFY(!AppSettings.DblClickMinimize);
        QVERIFY(!AppSettings.RememberLastEngine);
        QCOMPARE(AppSettings.BrowserPath, QStringLiteral("/usr/bin/firefox"));
        QVERIFY(AppSettings.DefaultEngine.isEmpty());

        // Closed without OK: what the clicks applied stays, the rest is lost.
        CloseBox(dialog);
        QVERIFY(AppSettings.AlwaysOnTop);
        QVERIFY(!AppSettings.UseDefaultBrowser);
        QVERIFY(!AppSettings.StartMinimized);
        QVERIFY(!AppSettings.DblClickMinimize);
        QVERIFY(!AppSettings.RememberLastEngine);
        QCOMPARE(AppSettings.BrowserPath, QStringLiteral("/usr/bin/firefox"));
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()), QByteArray("<missing>"));

        dialog = Open();
        QVERIFY(dialog->chkAlwaysOnTop->isChecked());
        QVERIFY(dialog->optChooseBrowser->isChecked());
        QVERIFY(!dialog->chkStartMinimized->isChecked());
        QCOMPARE(dialog->txtBrowserPath->text(), QStringLiteral("/usr/bin/firefox"));
    }

    void okTakesTheRestSavesAndCloses() {
        AppSettings.LeftPos = -120;
        AppSettings.TopPos = 30;
        frmOptions* dialog = Open();
        dialog->chkStartMinimized->click();
        dialog->chkDblClickMinimize->click();
        dialog->optLastDefault->click();
        dialog->cboDefaultEngine->setCurrentIndex(1);
        // Taken as typed, even while the box is disabled by the default-browser choice.
        dialog->txtBrowserPath->setText(QStringLiteral(" /opt/my browser "));
        dialog->cmdOK->click();
        Flush();
        QVERIFY(!frmOptions::Current());
        QVERIFY(AppSettings.StartMinimized);
        QVERIFY(AppSettings.DblClickMinimize);
        QVERIFY(AppSettings.RememberLastEngine);
        QCOMPARE(AppSettings.DefaultEngine, QStringLiteral("E2"));
        QCOMPARE(AppSettings.BrowserPath, QStringLiteral(" /opt/my browser "));
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()),
                 QByteArray("T|30\r\nL|-120\r\nSM|True\r\nDB|True\r\nAOT|False\r\nLD|True\r\n"
                            "DCM|True\r\nBP| /opt/my browser \r\nDE|E2\r\n"));
        // The strip's engine box was refilled and selects the new default.
        QCOMPARE(env->strip.selectedEngine, QStringLiteral("E2"));
    }

    void enterPressesOk() {
        frmOptions* dialog = Open();
        dialog->chkStartMinimized->setChecked(true);
        dialog->cboEngines->setFocus();
        QTest::keyClick(dialog->cboEngines, Qt::Key_Return);
        Flush();
        QVERIFY(!frmOptions::Current());
        QVERIFY(AppSettings.StartMinimized);
    }

    void theDefaultEngineListSelectsByName_data() {
        QTest::addColumn<QString>("defaultEngine");
        QTest::addColumn<int>("selectedIndex");
        QTest::newRow("named") << "E3" << 3;
        QTest::newRow("no such engine: the first") << "Nothing" << 1;
        QTest::newRow("case matters") << "e3" << 1;
        QTest::newRow("same name twice: the later") << "Twin" << 5;
    }

    void theDefaultEngineListSelectsByName() {
        QFETCH(QString, defaultEngine);
        QFETCH(int, selectedIndex);
        Engines = {SearchEngine{},
                   E1,
                   E2,
                   E3,
                   SearchEngine{"Twin", "http://a/", ""},
                   SearchEngine{"Twin", "http://b/", ""}};
        AppSettings.DefaultEngine = defaultEngine;
        frmOptions* dialog = Open();
        QCOMPARE(dialog->SelectedDefaultEngine(), qint16(selectedIndex));
        QCOMPARE(dialog->cboEngines->currentIndex(), 0);
        dialog->cmdOK->click();
        QCOMPARE(AppSettings.DefaultEngine, Engines[selectedIndex].Name);
    }

    // An unnamed entry in front shifts every list position against the Engines index.
    void everyItemActsOnTheEntryItShows() {
        Engines = {SearchEngine{}, E1, SearchEngine{"   ", "http://blank.example/", ""}, E2, E3};
        frmOptions* dialog = Open();
        QCOMPARE(Items(dialog->cboEngines), (QStringList{"E1", "   ", "E2", "E3"}));

        dialog->cboEngines->setCurrentIndex(2);
        QCOMPARE(dialog->SelectedEngine(), qint16(3));
        QString editorName;
        WhenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(editor);
            QCOMPARE(editor->parentWidget(), dialog);
            editorName = editor->txtName->text();
            editor->txtName->setText(QStringLiteral("E2 renamed"));
            editor->OKButton->click();
        });
        dialog->cmdEdit->click();
        QCOMPARE(editorName, QStringLiteral("E2"));
        QCOMPARE(Engines[3].Name, QStringLiteral("E2 renamed"));
        QCOMPARE(Engines[3].UrlPrefix, E2.UrlPrefix);
        QCOMPARE(Items(dialog->cboEngines), (QStringList{"E1", "   ", "E2 renamed", "E3"}));

        env->dialogs.yesNoAnswer = platform::MsgAnswer::Yes;
        dialog->cboEngines->setCurrentIndex(3);
        dialog->cmdRemove->click();
        QCOMPARE(Engines.size(), 4);
        QCOMPARE(Engines.last().Name, QStringLiteral("E2 renamed"));
        // The entry with the blank name is listed here but never written to the file.
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()),
                 EngineLines({E1, SearchEngine{"E2 renamed", E2.UrlPrefix, E2.UrlSuffix}}));
    }

    void removeAsksAndOnlyYesRemoves_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("E2, yes") << 1 << true << QStringList{"E1", "E3"};
        QTest::newRow("E3, yes") << 2 << true << QStringList{"E1", "E2"};
        QTest::newRow("E1, yes") << 0 << true << QStringList{"E2", "E3"};
        QTest::newRow("E2, no") << 1 << false << QStringList{"E1", "E2", "E3"};
    }

    void removeAsksAndOnlyYesRemoves() {
        QFETCH(int, selected);
        QFETCH(bool, yes);
        QFETCH(QStringList, remaining);
        frmOptions* dialog = Open();
        const QByteArray fileBefore = ReadFile(modSearch::EnginesFilePath());
        env->dialogs.yesNoAnswer = yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
        dialog->cboEngines->setCurrentIndex(selected);
        dialog->cmdRemove->click();

        QCOMPARE(env->dialogs.messages.size(), 1);
        const fakes::FakeDialogs::Shown& question = env->dialogs.messages[0];
        QCOMPARE(question.text,
                 QStringLiteral("Are you sure you want to remove this search engine?"));
        QCOMPARE(question.icon, platform::MsgIcon::Exclamation);
        QCOMPARE(question.buttons, platform::MsgButtons::YesNo);
        QVERIFY(question.caption.isEmpty());

        QStringList names;
        for (const SearchEngine& e : Engines)
            names.append(e.Name);
        QCOMPARE(names, remaining);
        QCOMPARE(Items(dialog->cboEngines), remaining);
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), yes ? EngineLines(Engines) : fileBefore);
        QCOMPARE(env->strip.engineEntries, remaining + QStringList{"Website"});
    }

    void removingTheOnlyEngineEmptiesTheLists() {
        Engines = {E1};
        frmOptions* dialog = Open();
        env->dialogs.yesNoAnswer = platform::MsgAnswer::Yes;
        dialog->cmdRemove->click();
        QCOMPARE(Engines, QList<SearchEngine>{SearchEngine{}});
        QCOMPARE(dialog->cboEngines->count(), 0);
        QCOMPARE(dialog->cboDefaultEngine->count(), 0);
        QVERIFY(!dialog->cmdRemove->isEnabled());
        QVERIFY(!dialog->cmdEdit->isEnabled());
        QVERIFY(dialog->cmdAdd->isEnabled());
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), QByteArray());
        QCOMPARE(env->strip.engineEntries, QStringList{"Website"});
        dialog->cmdOK->click();
        QCOMPARE(AppSettings.DefaultEngine, QString());
    }

    void addCancelledStillRefillsAndSaves() {
        frmOptions* dialog = Open();
        QFile::remove(modSearch::EnginesFilePath());
        Engines.append(SearchEngine{"Unsaved", "http://u.example/", ""});
        bool editorSeen = false;
        WhenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(editor);
            QCOMPARE(editor->EditIndex(), qint16(-1));
            editorSeen = true;
            editor->CancelButton->click();
        });
        dialog->cmdAdd->click();
        QVERIFY(editorSeen);
        QCOMPARE(Engines.size(), 4);
        QCOMPARE(Items(dialog->cboEngines), (QStringList{"E1", "E2", "E3", "Unsaved"}));
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), EngineLines(Engines));
        QCOMPARE(env->strip.engineEntries.size(), 5);
    }

    void addStoresANewEngine() {
        frmOptions* dialog = Open();
        WhenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(editor);
            editor->txtName->setText(QStringLiteral("Example"));
            editor->txtTerms->setText(QStringLiteral("hello"));
            editor->txtURL->setText(QStringLiteral("http://example.org/?q=hello&x=1"));
            editor->cmdTest->click();
            editor->OKButton->click();
        });
        dialog->cmdAdd->click();
        QCOMPARE(env->shell.Addresses(), QStringList{"http://example.org/?q=hello&x=1"});
        const SearchEngine added{"Example", "http://example.org/?q=", "&x=1",
                                 modSearch::QueryCharset::Utf8};
        QCOMPARE(Engines, (QList<SearchEngine>{E1, E2, E3, added}));
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), EngineLines({E1, E2, E3, added}));
        QCOMPARE(env->strip.engineEntries, (QStringList{"E1", "E2", "E3", "Example", "Website"}));
    }

    void resetListAsksAndRestoresTheBuiltInEngines_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void resetListAsksAndRestoresTheBuiltInEngines() {
        QFETCH(bool, yes);
        frmOptions* dialog = Open();
        const QByteArray fileBefore = ReadFile(modSearch::EnginesFilePath());
        env->dialogs.yesNoAnswer = yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
        dialog->cmdResetList->click();
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages[0].text,
                 QStringLiteral("Are you sure you want to reset the search engine list?  All "
                                "changes you have made will be permanently lost!"));
        QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::Exclamation);
        QCOMPARE(env->dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
        if (!yes) {
            QCOMPARE(Engines, (QList<SearchEngine>{E1, E2, E3}));
            QCOMPARE(ReadFile(modSearch::EnginesFilePath()), fileBefore);
            return;
        }
        const QStringList builtIn = {"AltaVista", "Excite", "Google", "HotBot", "Lycos", "Yahoo"};
        QCOMPARE(Items(dialog->cboEngines), builtIn);
        QCOMPARE(Items(dialog->cboDefaultEngine), builtIn);
        QCOMPARE(env->strip.engineEntries, builtIn + QStringList{"Website"});
        const QByteArray file = ReadFile(modSearch::EnginesFilePath());
        QCOMPARE(file, EngineLines(Engines));
        QCOMPARE(file.count("\r\n"), 6);
        QVERIFY(file.startsWith("AltaVista|http://"));
    }

    void resetPositionAsksMovesTheStripAndSaves_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void resetPositionAsksMovesTheStripAndSaves() {
        QFETCH(bool, yes);
        // The strip takes its new place shown or hidden: tst_frmSearch's moveToTwips.
        fakes::FakeStrip& strip = env->strip;
        AppSettings.LeftPos = 45;
        AppSettings.TopPos = 600;
        frmOptions* dialog = Open();
        dialog->chkAlwaysOnTop->click();    // applied at once, so saved with the position
        dialog->chkStartMinimized->click(); // waits for OK, so not saved
        env->dialogs.yesNoAnswer = yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
        dialog->tabOptions->setCurrentIndex(2);
        dialog->cmdResetPosition->click();
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(
            env->dialogs.messages[0].text,
            QStringLiteral("Are you sure you want to reset Seekstrip to it's default position?"));
        QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::Exclamation);
        if (!yes) {
            QCOMPARE(AppSettings.LeftPos, 45);
            QVERIFY(strip.calls.filter(QStringLiteral("MoveToTwips")).isEmpty());
            QCOMPARE(ReadFile(modSearch::SettingsFilePath()), QByteArray("<missing>"));
            return;
        }
        const double free = 15360 - strip.OuterWidthTwips();
        const auto left = static_cast<qint32>(std::nearbyint(free * 4 / 5));
        QCOMPARE(AppSettings.LeftPos, left);
        QCOMPARE(AppSettings.TopPos, 0);
        QCOMPARE(strip.calls.filter(QStringLiteral("MoveToTwips")),
                 QStringList{QStringLiteral("MoveToTwips(%1,0)").arg(left)});
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()),
                 QByteArray("T|0\r\nL|") + QByteArray::number(left) +
                     "\r\nSM|False\r\nDB|True\r\nAOT|True\r\nLD|False\r\nDCM|False\r\n"
                     "BP|/usr/bin/firefox\r\nDE|\r\n");
    }

    void clearHistoryAsksAndEmptiesTheHistory_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void clearHistoryAsksAndEmptiesTheHistory() {
        QFETCH(bool, yes);
        frmOptions* dialog = Open();
        env->dialogs.yesNoAnswer = yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
        dialog->cmdClearHistory->click();
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages[0].text,
                 QStringLiteral("Are you sure you want to clear the search history?"));
        QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::Exclamation);
        QCOMPARE(env->dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
        if (!yes) {
            QCOMPARE(modSearch::History, (QStringList{"newest", "older"}));
            QCOMPARE(ReadFile(modSearch::HistoryFilePath()), QByteArray("<missing>"));
            QCOMPARE(env->strip.historyEntries, 2);
            return;
        }
        QCOMPARE(modSearch::History, QStringList{QString()});
        QCOMPARE(ReadFile(modSearch::HistoryFilePath()), QByteArray());
        QCOMPARE(env->strip.historyEntries, 0);
    }

    void addPopularEnginesAsksThenAppendsOnce_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void addPopularEnginesAsksThenAppendsOnce() {
        QFETCH(bool, yes);
        const SearchEngine myBing{"Bing", "http://mybing.example/?q=", "&x"};
        Engines = {E1, myBing, E3};
        frmOptions* dialog = Open();
        const QByteArray fileBefore = ReadFile(modSearch::EnginesFilePath());
        env->dialogs.yesNoAnswer = yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
        dialog->tabOptions->setCurrentIndex(2);
        dialog->cmdAddPopularEngines->click();
        QCOMPARE(env->dialogs.messages.size(), 1);
        QVERIFY(env->dialogs.messages[0].text.contains(
            QStringLiteral("today's popular search engines")));
        QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::Exclamation);
        QCOMPARE(env->dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
        if (!yes) {
            QCOMPARE(Engines, (QList<SearchEngine>{E1, myBing, E3}));
            QCOMPARE(ReadFile(modSearch::EnginesFilePath()), fileBefore);
            QCOMPARE(env->strip.engineEntries.size(), 4);
            return;
        }
        QList<SearchEngine> expected = {E1, myBing, E3};
        for (const SearchEngine& e : modSearch::PopularEngines()) {
            if (e.Name != QStringLiteral("Bing"))
                expected.append(e);
        }
        QCOMPARE(expected.size(), 13);
        QCOMPARE(Engines, expected);
        QStringList names;
        for (const SearchEngine& e : expected)
            names.append(e.Name);
        QCOMPARE(Items(dialog->cboEngines), names);
        QCOMPARE(Items(dialog->cboDefaultEngine), names);
        QCOMPARE(env->strip.engineEntries, names + QStringList{"Website"});
        const QByteArray file = ReadFile(modSearch::EnginesFilePath());
        QCOMPARE(file, EngineLines(expected));
        QVERIFY(file.contains("\r\nDuckDuckGo|https://duckduckgo.com/?q=||utf-8\r\n"));

        // A second click adds nothing.
        dialog->cmdAddPopularEngines->click();
        QCOMPARE(env->dialogs.messages.size(), 2);
        QCOMPARE(Engines, expected);
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), file);
    }

    void addPopularEnginesRefusesAFullList() {
        Engines = QList<SearchEngine>(modSearch::MaxListEntries - 10, E1);
        frmOptions* dialog = Open();
        env->dialogs.yesNoAnswer = platform::MsgAnswer::Yes;
        dialog->cmdAddPopularEngines->click();
        QCOMPARE(env->dialogs.messages.size(), 2);
        QCOMPARE(env->dialogs.messages[1].text, frmAddEngineEasy::ListFullText());
        QCOMPARE(env->dialogs.messages[1].icon, platform::MsgIcon::Exclamation);
        QCOMPARE(Engines.size(), modSearch::MaxListEntries - 10);
        QCOMPARE(dialog->cboEngines->count(), modSearch::MaxListEntries - 10);
    }

    // The fourth Maintenance button stands under the other three, as wide as they are and
    // as far from the one above it as they are from each other.
    void maintenanceButtonsShareWidthAndSpacing() {
        frmOptions* dialog = Open();
        dialog->tabOptions->setCurrentIndex(2);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_VERIFY(dialog->cmdAddPopularEngines->isVisible());
        const QList<QPushButton*> buttons = {dialog->cmdClearHistory, dialog->cmdResetList,
                                             dialog->cmdResetPosition,
                                             dialog->cmdAddPopularEngines};
        const QRect first = buttons[0]->geometry();
        const int step = buttons[1]->y() - buttons[0]->y();
        QVERIFY(step > first.height());
        for (int i = 1; i < buttons.size(); ++i) {
            const QRect at = buttons[i]->geometry();
            QCOMPARE(at.x(), first.x());
            QCOMPARE(at.width(), first.width());
            QCOMPARE(at.height(), first.height());
            QCOMPARE(at.y() - buttons[i - 1]->y(), step);
            QVERIFY(buttons[i]->sizeHint().width() <= at.width()); // the caption shows whole
        }
        const QWidget* page = dialog->tabOptions->currentWidget();
        QVERIFY(buttons.last()->geometry().bottom() < page->height());
    }

    void browsePicksAProgramAtOnce_data() {
        QTest::addColumn<bool>("picked");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }

    void browsePicksAProgramAtOnce() {
        QFETCH(bool, picked);
        AppSettings.UseDefaultBrowser = false;
        frmOptions* dialog = Open();
        QVERIFY(dialog->cmdBrowse->isEnabled());
        dialog->txtBrowserPath->setText(QStringLiteral("typed"));
        env->dialogs.programFile =
            picked ? std::optional<QString>(QStringLiteral("/opt/web/browser")) : std::nullopt;
        dialog->cmdBrowse->click();
        QCOMPARE(env->dialogs.programFileRequests, 1);
        QCOMPARE(dialog->txtBrowserPath->text(),
                 picked ? QStringLiteral("/opt/web/browser") : QStringLiteral("typed"));
        QCOMPARE(AppSettings.BrowserPath,
                 picked ? QStringLiteral("/opt/web/browser") : QStringLiteral("/usr/bin/firefox"));
        QVERIFY(!AppSettings.UseDefaultBrowser);
        CloseBox(dialog);
        QCOMPARE(AppSettings.BrowserPath,
                 picked ? QStringLiteral("/opt/web/browser") : QStringLiteral("/usr/bin/firefox"));
    }

    void captions() {
        frmOptions* dialog = Open();
        QCOMPARE(dialog->lblEngines->text(), QStringLiteral("Search engines:"));
        QCOMPARE(dialog->cmdAdd->text(), QStringLiteral("Add new search engine"));
        QCOMPARE(dialog->cmdRemove->text(), QStringLiteral("Remove selected search engine"));
        QCOMPARE(dialog->cmdEdit->text(), QStringLiteral("Edit selected search engine"));
        QCOMPARE(dialog->frmDefaultEngine->title(), QStringLiteral("Default Search Engine"));
        QCOMPARE(dialog->optLastDefault->text(),
                 QStringLiteral("Remember last search engine used"));
        QCOMPARE(dialog->optChooseDefault->text(),
                 QStringLiteral("Let me choose the default search engine"));
        QCOMPARE(dialog->chkStartMinimized->text(), QStringLiteral("Start Seekstrip minimized"));
        QCOMPARE(dialog->chkAlwaysOnTop->text(), QStringLiteral("Keep Seekstrip always on top"));
        QCOMPARE(dialog->chkDblClickMinimize->text(),
                 QStringLiteral("Double-click on Seekstrip to minimize"));
        QCOMPARE(dialog->fraBrowsers->title(), QStringLiteral("Web Browsers"));
        QCOMPARE(dialog->optChooseBrowser->text(),
                 QStringLiteral("Let me choose which web browser to use"));
        QCOMPARE(dialog->Label1->text(),
                 QStringLiteral("Type the path of the web browser you wish to use or click Browse "
                                "to look for it.  "));
        QCOMPARE(dialog->cmdBrowse->text(), QStringLiteral("Browse..."));
        QCOMPARE(dialog->cmdClearHistory->text(), QStringLiteral("Clear search history"));
        QCOMPARE(dialog->cmdResetList->text(),
                 QStringLiteral("Reset search engine list to defaults"));
        QCOMPARE(dialog->cmdResetPosition->text(),
                 QStringLiteral("Reset position of Seekstrip to default"));
        QCOMPARE(dialog->cmdAddPopularEngines->text(),
                 QStringLiteral("Add today's popular search engines"));
        QCOMPARE(dialog->cmdOK->text(), QStringLiteral("OK"));
        QVERIFY(!dialog->cboEngines->isEditable());
        // OK stays centred under the tabs, also when a text makes them wider.
        for (const int extra : {0, 300}) {
            dialog->tabOptions->setMinimumWidth(dialog->tabOptions->width() + extra);
            dialog->adjustSize();
            const QRect tabs = dialog->tabOptions->geometry();
            const QRect ok = dialog->cmdOK->geometry();
            QVERIFY2(qAbs((ok.left() + ok.right()) - (tabs.left() + tabs.right())) <= 1,
                     qPrintable(QStringLiteral("OK %1..%2, tabs %3..%4")
                                    .arg(ok.left())
                                    .arg(ok.right())
                                    .arg(tabs.left())
                                    .arg(tabs.right())));
        }
        QVERIFY(!dialog->cboDefaultEngine->isEditable());
    }
};

QTEST_MAIN(tst_frmOptions)
#include "tst_frmOptions.moc"
