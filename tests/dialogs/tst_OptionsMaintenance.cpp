// The options dialog's engine list buttons and its Maintenance tab: add, edit, remove,
// reset the list and the position, clear the history, add today's popular engines.

#include "OptionsFixture.h"

// Works the options dialog's list buttons and Maintenance tab and checks that the same change
// shows up in Engines, in both combo boxes, in the strip's entries and in the file on disk. The
// fixture starts with E1, E2 and E3 and a two-entry history. Questions are answered by
// env->dialogs, so yesNoAnswer has to be set before the click; an editor opened by a button blocks
// that click, so its handler goes to WhenModal first. The _data functions feed the yes and no
// cases, where "no" must leave memory and disk untouched.
class tst_OptionsMaintenance : public QObject, OptionsFixture {
    Q_OBJECT

  private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // An unnamed entry in front shifts every list position against the Engines index.
    void everyItemActsOnTheEntryItShows() {
        // The combo box leaves out the entry with the empty name but lists the one made of spaces,
        // so positions 0 to 3 stand for Engines 1 to 4.
        Engines = {SearchEngine{}, E1,
                   SearchEngine{QStringLiteral("   "), QStringLiteral("http://blank.example/"),
                                QStringLiteral("")},
                   E2, E3};
        frmOptions* dialog = Open();
        QCOMPARE(Items(dialog->cboEngines),
                 (QStringList{QStringLiteral("E1"), QStringLiteral("   "), QStringLiteral("E2"),
                              QStringLiteral("E3")}));

        dialog->cboEngines->setCurrentIndex(2);
        // Position 2 shows E2, which is Engines[3]. An action that took the list position as an
        // index would hit the blank entry instead.
        QCOMPARE(dialog->SelectedEngine(), qint16(3));
        QString editorName;
        // Registered before the click on Edit, which returns only after the editor has closed. The
        // name is read before it is overwritten, to prove that the editor was opened on the
        // selected entry.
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
        QCOMPARE(Items(dialog->cboEngines),
                 (QStringList{QStringLiteral("E1"), QStringLiteral("   "),
                              QStringLiteral("E2 renamed"), QStringLiteral("E3")}));

        env->dialogs.yesNoAnswer = platform::MsgAnswer::Yes;
        // Position 3 is E3 at Engines[4]. Used directly as an index it would remove the renamed
        // E2, which the check on the last entry would reveal.
        dialog->cboEngines->setCurrentIndex(3);
        dialog->cmdRemove->click();
        QCOMPARE(Engines.size(), 4);
        QCOMPARE(Engines.last().Name, QStringLiteral("E2 renamed"));
        // The entry with the blank name is listed here but never written to the file.
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()),
                 EngineLines(
                     {E1, SearchEngine{QStringLiteral("E2 renamed"), E2.UrlPrefix, E2.UrlSuffix}}));
    }

    void removeAsksAndOnlyYesRemoves_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("remaining");
        // "selected" is a position in the combo box. It equals the Engines index here, because all
        // three engines have names. The rows remove from the middle, the end and the front.
        QTest::newRow("E2, yes") << 1 << true
                                 << QStringList{QStringLiteral("E1"), QStringLiteral("E3")};
        QTest::newRow("E3, yes") << 2 << true
                                 << QStringList{QStringLiteral("E1"), QStringLiteral("E2")};
        QTest::newRow("E1, yes") << 0 << true
                                 << QStringList{QStringLiteral("E2"), QStringLiteral("E3")};
        QTest::newRow("E2, no") << 1 << false
                                << QStringList{QStringLiteral("E1"), QStringLiteral("E2"),
                                               QStringLiteral("E3")};
    }

    void removeAsksAndOnlyYesRemoves() {
        QFETCH(int, selected);
        QFETCH(bool, yes);
        QFETCH(QStringList, remaining);
        frmOptions* dialog = Open();
        // ReadFile gives "<missing>" for a file that is not there, so the comparison after "no"
        // would also notice a file that was newly created.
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
        // The strip lists the engines and then "Website". This is checked after "no" as well,
        // where the entries must be the ones it had before.
        QCOMPARE(env->strip.engineEntries, remaining + QStringList{QStringLiteral("Website")});
    }

    void removingTheOnlyEngineEmptiesTheLists() {
        Engines = {E1};
        frmOptions* dialog = Open();
        env->dialogs.yesNoAnswer = platform::MsgAnswer::Yes;
        // Nothing is picked first: the dialog selects an entry when it opens, otherwise Remove
        // would have nothing to act on.
        dialog->cmdRemove->click();
        // An emptied list keeps one default-constructed engine instead of having size 0. Code that
        // goes through Engines has to expect it; the combo boxes skip it because it has no name,
        // hence their count of 0.
        QCOMPARE(Engines, QList<SearchEngine>{SearchEngine{}});
        QCOMPARE(dialog->cboEngines->count(), 0);
        QCOMPARE(dialog->cboDefaultEngine->count(), 0);
        QVERIFY(!dialog->cmdRemove->isEnabled());
        QVERIFY(!dialog->cmdEdit->isEnabled());
        QVERIFY(dialog->cmdAdd->isEnabled());
        // An empty array means that the file exists with no content. A file that had not been
        // written would read as "<missing>".
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), QByteArray());
        QCOMPARE(env->strip.engineEntries, QStringList{QStringLiteral("Website")});
        // With no entry to choose from, OK must store an empty default engine and not keep an old
        // name.
        dialog->cmdOK->click();
        QCOMPARE(AppSettings.DefaultEngine, QString());
    }

    void addCancelledStillRefillsAndSaves() {
        frmOptions* dialog = Open();
        // The file is deleted and the list changed behind the dialog's back. Only a refill and a
        // save after the cancelled editor can bring the file back and make "Unsaved" appear.
        QFile::remove(modSearch::EnginesFilePath());
        Engines.append(SearchEngine{QStringLiteral("Unsaved"), QStringLiteral("http://u.example/"),
                                    QStringLiteral("")});
        bool editorSeen = false;
        WhenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(editor);
            // -1 is the index for a new engine, so Add does not open the editor on the selected
            // one.
            QCOMPARE(editor->EditIndex(), qint16(-1));
            editorSeen = true;
            editor->CancelButton->click();
        });
        dialog->cmdAdd->click();
        QVERIFY(editorSeen);
        QCOMPARE(Engines.size(), 4);
        QCOMPARE(Items(dialog->cboEngines),
                 (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"),
                              QStringLiteral("Unsaved")}));
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), EngineLines(Engines));
        // Four engines plus the closing "Website" entry.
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
            // A new engine has to be tested before OK accepts it, so swapping these two clicks
            // would add nothing.
            editor->cmdTest->click();
            editor->OKButton->click();
        });
        dialog->cmdAdd->click();
        // The test opens the address as typed, with the search words still in it, and exactly
        // once.
        QCOMPARE(env->shell.Addresses(),
                 QStringList{QStringLiteral("http://example.org/?q=hello&x=1")});
        // The charset is part of the comparison: an engine added through the editor is stored as
        // UTF-8.
        const SearchEngine added{QStringLiteral("Example"),
                                 QStringLiteral("http://example.org/?q="), QStringLiteral("&x=1"),
                                 modSearch::QueryCharset::Utf8};
        QCOMPARE(Engines, (QList<SearchEngine>{E1, E2, E3, added}));
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), EngineLines({E1, E2, E3, added}));
        QCOMPARE(env->strip.engineEntries,
                 (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"),
                              QStringLiteral("Example"), QStringLiteral("Website")}));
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
        // After "no" the three engines and the bytes of the file are as before, and the checks on
        // the built-in list do not apply.
        if (!yes) {
            QCOMPARE(Engines, (QList<SearchEngine>{E1, E2, E3}));
            QCOMPARE(ReadFile(modSearch::EnginesFilePath()), fileBefore);
            return;
        }
        const QStringList builtIn = {QStringLiteral("AltaVista"), QStringLiteral("Excite"),
                                     QStringLiteral("Google"),    QStringLiteral("HotBot"),
                                     QStringLiteral("Lycos"),     QStringLiteral("Yahoo")};
        QCOMPARE(Items(dialog->cboEngines), builtIn);
        QCOMPARE(Items(dialog->cboDefaultEngine), builtIn);
        QCOMPARE(env->strip.engineEntries, builtIn + QStringList{QStringLiteral("Website")});
        const QByteArray file = ReadFile(modSearch::EnginesFilePath());
        // The file has to agree with the list in memory. The two checks below do not depend on the
        // EngineLines helper: six line ends for six engines, with AltaVista first.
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
        // Both values differ from the place that a reset gives, so either one left unchanged would
        // show.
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
            // Toggling the first check box takes effect without writing the settings, so after
            // "no" there is still no file.
            QCOMPARE(ReadFile(modSearch::SettingsFilePath()), QByteArray("<missing>"));
            return;
        }
        // The expected left edge is four fifths of the width that the strip leaves free, rounded
        // to a whole number. With an outer width of 3360, free is 12000 and left is 9600; with
        // 3359 it is 12001, giving 9600.8 and so 9601.
        const double free = 15360 - strip.OuterWidthTwips();
        const auto left = static_cast<qint32>(std::nearbyint(free * 4 / 5));
        QCOMPARE(AppSettings.LeftPos, left);
        QCOMPARE(AppSettings.TopPos, 0);
        // Filtering the log shows that the strip was moved once, and to the very position that was
        // stored.
        QCOMPARE(strip.calls.filter(QStringLiteral("MoveToTwips")),
                 QStringList{QStringLiteral("MoveToTwips(%1,0)").arg(left)});
        // The whole file is compared, so the order of the keys and the line ends are fixed too. A
        // new setting that gets saved has to be added here.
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
            QCOMPARE(modSearch::History,
                     (QStringList{QStringLiteral("newest"), QStringLiteral("older")}));
            // The fixture's history exists only in memory, so after "no" there must still be no
            // file.
            QCOMPARE(ReadFile(modSearch::HistoryFilePath()), QByteArray("<missing>"));
            QCOMPARE(env->strip.historyEntries, 2);
            return;
        }
        // A cleared history is a list with one empty string, not an empty list. The strip shows no
        // entry for it, and the file is written with no content.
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
        // This engine shares its name with a popular one but has another address. Duplicates are
        // told by name alone, so it must keep its place and its URL.
        const SearchEngine myBing{QStringLiteral("Bing"),
                                  QStringLiteral("http://mybing.example/?q="),
                                  QStringLiteral("&x")};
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
        // The expected list keeps the user's engines in front and adds the popular ones behind
        // them in their own order, leaving out the name already present.
        QList<SearchEngine> expected = {E1, myBing, E3};
        for (const SearchEngine& e : modSearch::PopularEngines()) {
            if (e.Name != QStringLiteral("Bing"))
                expected.append(e);
        }
        // Three own engines and ten popular ones not called "Bing". A change to the popular list
        // makes this number fail first.
        QCOMPARE(expected.size(), 13);
        QCOMPARE(Engines, expected);
        QStringList names;
        for (const SearchEngine& e : expected)
            names.append(e.Name);
        QCOMPARE(Items(dialog->cboEngines), names);
        QCOMPARE(Items(dialog->cboDefaultEngine), names);
        QCOMPARE(env->strip.engineEntries, names + QStringList{QStringLiteral("Website")});
        const QByteArray file = ReadFile(modSearch::EnginesFilePath());
        QCOMPARE(file, EngineLines(expected));
        // One line is spelled out in full so that the format does not rest on the helper alone.
        // The two bars after "?q=" enclose an empty suffix; charset, keyword and suggestion
        // address follow in that order.
        QVERIFY(file.contains("\r\nDuckDuckGo|https://duckduckgo.com/?q=||utf-8|keyword=!ddg|"
                              "suggest=https://ac.duckduckgo.com/ac/?q={searchTerms}&type=list"
                              "\r\n"));

        // A second click adds nothing.
        dialog->cmdAddPopularEngines->click();
        QCOMPARE(env->dialogs.messages.size(), 2);
        QCOMPARE(Engines, expected);
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), file);
    }

    void addPopularEnginesRefusesAFullList() {
        // Only ten places are left below the limit. The addition is all or nothing: it is refused
        // without filling even those ten.
        Engines = QList<SearchEngine>(modSearch::MaxListEntries - 10, E1);
        frmOptions* dialog = Open();
        env->dialogs.yesNoAnswer = platform::MsgAnswer::Yes;
        dialog->cmdAddPopularEngines->click();
        // The first message is the question and the second the refusal, so the room in the list is
        // judged only after the user has said yes.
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
        // Positions mean something only after the page has been shown and laid out, so the test
        // waits for the button to be visible.
        QTRY_VERIFY(dialog->cmdAddPopularEngines->isVisible());
        const QList<QPushButton*> buttons = {dialog->cmdClearHistory, dialog->cmdResetList,
                                             dialog->cmdResetPosition,
                                             dialog->cmdAddPopularEngines};
        const QRect first = buttons[0]->geometry();
        // The distance between the first two buttons is the measure for the rest: tops at 10 and
        // 40 give a step of 30, so the next must be at 70 and 100. A step larger than the height
        // leaves a gap between them.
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
        // The last row of the lowest button must lie inside the page, whose rows run from 0 to
        // height() - 1; otherwise the button would be cut off.
        QVERIFY(buttons.last()->geometry().bottom() < page->height());
    }
};

QTEST_MAIN(tst_OptionsMaintenance)
#include "tst_OptionsMaintenance.moc"
