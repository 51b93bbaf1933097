// The options dialog as a window and its settings: loading, OK, Enter and Escape, the
// default engine, the browser and the captions.

#include "OptionsFixture.h"

// Drives the options dialog through its widgets and checks it against the global AppSettings and
// Engines and against the two files on disk. The dialog reads the globals as it opens, so a case
// that needs special values sets them before Open. It then works the widgets and leaves through
// OK, Enter or CloseBox. Which way out is taken matters: some controls write to AppSettings on the
// click, the others only at OK, and the settings file is expected only after OK. Where a case
// expects the dialog to be gone, Flush runs before Current() is asked.
class tst_frmOptions : public QObject, OptionsFixture {
    Q_OBJECT

  private slots:
    // Qt Test finds this pair by name and runs it around every test function, and again for each
    // data row, so rows do not share one set-up.
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void loadShowsTheSettingsAndSavesTheEngineFile() {
        // The first three differ from the false that the other cases start from, so a ticked box
        // below proves that the value was loaded.
        AppSettings.RememberLastEngine = true;
        AppSettings.StartMinimized = true;
        AppSettings.DblClickMinimize = true;
        AppSettings.AlwaysOnTop = false;
        // The middle entry has a name but a prefix of spaces only. That is what tells the lists
        // (three items) from the file (two lines) further down.
        Engines = {
            E1,
            SearchEngine{QStringLiteral("Blank prefix"), QStringLiteral("  "), QStringLiteral("")},
            E2};
        frmOptions* dialog = Open();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Seekstrip Options"));
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->cmdOK->isDefault());
        // QIcon has no equality operator. Equal cache keys mean that both icons share the same
        // data.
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
        // Remembering the last engine leaves nothing to choose, so the list is filled but
        // disabled.
        QVERIFY(!dialog->cboDefaultEngine->isEnabled());
        QVERIFY(dialog->optWindowsBrowser->isChecked());
        QCOMPARE(dialog->optWindowsBrowser->text(),
                 QStringLiteral("Use system default web browser"));
        // The system browser is selected, so path and button are disabled, yet the stored path is
        // still shown.
        QVERIFY(!dialog->txtBrowserPath->isEnabled());
        QVERIFY(!dialog->cmdBrowse->isEnabled());
        QCOMPARE(dialog->txtBrowserPath->text(), QStringLiteral("/usr/bin/firefox"));
        // Both lists hold every named entry; the file only the usable ones.
        const QStringList named = {QStringLiteral("E1"), QStringLiteral("Blank prefix"),
                                   QStringLiteral("E2")};
        QCOMPARE(Items(dialog->cboEngines), named);
        QCOMPARE(Items(dialog->cboDefaultEngine), named);
        QCOMPARE(ReadFile(modSearch::EnginesFilePath()), EngineLines({E1, E2}));
        // Opening and closing at once changes no setting.
        const modSearch::Settings before = AppSettings;
        CloseBox(dialog);
        QVERIFY(!frmOptions::Current());
        QCOMPARE(AppSettings, before);
        // Closing writes no settings file, although the engine file checked above exists by now.
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()), QByteArray("<missing>"));
    }

    void aSecondShowingBringsTheOpenDialogForward() {
        frmOptions* dialog = Open();
        dialog->tabOptions->setCurrentIndex(2);
        // Serves as a marker: AppSettings still holds false, so loading the dialog a second time
        // would clear the tick.
        dialog->chkStartMinimized->setChecked(true);
        frmOptions::ShowSingle();
        QCOMPARE(frmOptions::Current(), dialog);
        // Not loaded again: the unconfirmed tick and the tab stay.
        QVERIFY(dialog->chkStartMinimized->isChecked());
        QCOMPARE(dialog->tabOptions->currentIndex(), 2);
        // The old dialog has to go first, as a further showing would only bring it forward with
        // its third tab.
        CloseBox(dialog);
        // A new opening always starts on the first tab.
        QCOMPARE(Open()->tabOptions->currentIndex(), 0);
    }

    void escapeLeavesTheDialogOpen() {
        frmOptions* dialog = Open();
        // QDialog closes on Escape unless told otherwise; this dialog must not.
        QTest::keyClick(dialog, Qt::Key_Escape);
        Flush();
        QCOMPARE(frmOptions::Current(), dialog);
        QVERIFY(dialog->isVisible());
    }

    void clicksApplyAtOnceAndTheRestWaitsForOk() {
        frmOptions* dialog = Open();
        dialog->tabOptions->setCurrentIndex(1);
        // Forgets requests made up to now, so that the comparison below proves that the click made
        // exactly one, with true.
        env->strip.topmostRequests.clear();
        // click() acts like the user and emits clicked(), which setChecked() does not. It does
        // nothing on a disabled button.
        dialog->chkAlwaysOnTop->click();
        QVERIFY(AppSettings.AlwaysOnTop);
        QCOMPARE(env->strip.topmostRequests, QList<bool>{true});
        // Applied at once, and the path controls follow in the same step, without OK.
        dialog->optChooseBrowser->click();
        QVERIFY(!AppSettings.UseDefaultBrowser);
        QVERIFY(dialog->txtBrowserPath->isEnabled());
        QVERIFY(dialog->cmdBrowse->isEnabled());
        dialog->chkStartMinimized->click();
        dialog->chkDblClickMinimize->click();
        dialog->txtBrowserPath->setText(QStringLiteral("/opt/typed/browser"));
        dialog->tabOptions->setCurrentIndex(0);
        // The two radio buttons switch the engine list on and off at once, while the setting
        // behind them waits. Ending on the last-engine button makes widget and setting differ, so
        // the false checked below means something.
        dialog->optChooseDefault->click();
        QVERIFY(dialog->cboDefaultEngine->isEnabled());
        dialog->optLastDefault->click();
        QVERIFY(!dialog->cboDefaultEngine->isEnabled());
        // Moves the selection in the disabled list; DefaultEngine must still be empty afterwards.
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
        // The two settings applied by clicks have changed in memory only; without OK nothing
        // reaches the disk.
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()), QByteArray("<missing>"));

        // A new dialog takes its state from AppSettings: the two applied choices are back, while
        // the tick and the typed path are gone.
        dialog = Open();
        QVERIFY(dialog->chkAlwaysOnTop->isChecked());
        QVERIFY(dialog->optChooseBrowser->isChecked());
        QVERIFY(!dialog->chkStartMinimized->isChecked());
        QCOMPARE(dialog->txtBrowserPath->text(), QStringLiteral("/usr/bin/firefox"));
    }

    void okTakesTheRestSavesAndCloses() {
        // The dialog has no field for the position, but OK saves all settings, so these values
        // must turn up in the file as T and L. The negative one shows that the sign is kept.
        AppSettings.LeftPos = -120;
        AppSettings.TopPos = 30;
        frmOptions* dialog = Open();
        dialog->chkStartMinimized->click();
        dialog->chkDblClickMinimize->click();
        dialog->optLastDefault->click();
        // Index 1 counts from 0 and is E2. OK stores the name, not the index, and does so although
        // the last-engine choice has disabled the list.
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
        // The spaces at both ends stay; the path is not trimmed.
        QCOMPARE(AppSettings.BrowserPath, QStringLiteral(" /opt/my browser "));
        // Compared byte for byte: nine lines in a fixed order, each ending with CR LF. History and
        // suggestions stand at their defaults here and so have no line. A change in order,
        // spelling or line ends fails at this point.
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()),
                 QByteArray("T|30\r\nL|-120\r\nSM|True\r\nDB|True\r\nAOT|False\r\nLD|True\r\n"
                            "DCM|True\r\nBP| /opt/my browser \r\nDE|E2\r\n"));
        // The strip's engine box was refilled and selects the new default.
        QCOMPARE(env->strip.selectedEngine, QStringLiteral("E2"));
    }

    // Ticked by default; unticked it applies at OK like the tab's other boxes, and only then
    // does the settings file get its line.
    void keepHistoryAppliesAtOk() {
        frmOptions* dialog = Open();
        QCOMPARE(dialog->chkKeepHistory->text(), QStringLiteral("Keep a history of searches"));
        QVERIFY(dialog->chkKeepHistory->isChecked());
        dialog->tabOptions->setCurrentIndex(1);
        dialog->chkKeepHistory->click();
        // The click alone changes only the box; the setting still holds its old value.
        QVERIFY(AppSettings.KeepHistory);
        CloseBox(dialog);
        QVERIFY(AppSettings.KeepHistory); // closed without OK: lost

        dialog = Open();
        QVERIFY(dialog->chkKeepHistory->isChecked());
        dialog->chkKeepHistory->click();
        dialog->cmdOK->click();
        Flush();
        QVERIFY(!AppSettings.KeepHistory);
        // The first line and the count show that the nine usual lines are still there, with KH
        // added as the tenth and last.
        const QByteArray saved = ReadFile(modSearch::SettingsFilePath());
        QVERIFY(saved.startsWith("T|"));
        QVERIFY(saved.endsWith("\r\nKH|False\r\n"));
        QCOMPARE(saved.count('\n'), 10);

        dialog = Open();
        QVERIFY(!dialog->chkKeepHistory->isChecked());
        dialog->chkKeepHistory->click();
        dialog->cmdOK->click();
        Flush();
        QVERIFY(AppSettings.KeepHistory);
        // Back at the default the KH line is gone, so ten lines become nine again: OK replaces the
        // file rather than adding to it.
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()).count('\n'), 9);
    }

    // Unticked by default, so nothing typed is sent anywhere; ticked it applies at OK, and
    // only then does the settings file get its line, after the nine.
    void showSuggestionsAppliesAtOk() {
        frmOptions* dialog = Open();
        QCOMPARE(dialog->chkShowSuggestions->text(),
                 QStringLiteral("Show suggestions from search engines while typing"));
        QVERIFY(!dialog->chkShowSuggestions->isChecked());
        dialog->tabOptions->setCurrentIndex(1);
        // A widget on a page that is not current counts as invisible, so the tab has to be
        // switched first. The check thereby also ties the box to the second tab.
        QVERIFY(dialog->chkShowSuggestions->isVisible());
        dialog->chkShowSuggestions->click();
        CloseBox(dialog);
        QVERIFY(!AppSettings.ShowSuggestions); // closed without OK: lost

        dialog = Open();
        dialog->chkShowSuggestions->click();
        dialog->cmdOK->click();
        Flush();
        QVERIFY(AppSettings.ShowSuggestions);
        const QByteArray saved = ReadFile(modSearch::SettingsFilePath());
        QVERIFY(saved.startsWith("T|"));
        QVERIFY(saved.endsWith("\r\nSUG|True\r\n"));
        // Nine usual lines plus SUG make ten. KeepHistory is still true and adds none.
        QCOMPARE(saved.count('\n'), 10);

        // The way back: unticking removes the line. SUG is written for true and KH for false, each
        // only when it differs from its default.
        dialog = Open();
        QVERIFY(dialog->chkShowSuggestions->isChecked());
        dialog->chkShowSuggestions->click();
        dialog->cmdOK->click();
        Flush();
        QVERIFY(!AppSettings.ShowSuggestions);
        QCOMPARE(ReadFile(modSearch::SettingsFilePath()).count('\n'), 9);
    }

    void enterPressesOk() {
        frmOptions* dialog = Open();
        // setChecked() is enough here, because OK reads the state of the box and needs no click on
        // it.
        dialog->chkStartMinimized->setChecked(true);
        dialog->cboEngines->setFocus();
        // The key goes to the engine list, not to the button, so it must travel up to the dialog
        // and press the default button from there.
        QTest::keyClick(dialog->cboEngines, Qt::Key_Return);
        Flush();
        QVERIFY(!frmOptions::Current());
        QVERIFY(AppSettings.StartMinimized);
    }

    // Supplies the rows for the test of the same name without _data. The indexes count in Engines
    // as set up there: 0 is nameless, 1 to 3 are E1 to E3, and 4 and 5 are both Twin. A name that
    // is not found gives 1, the first entry with a name.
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
        // The nameless entry at the front shifts the lists against Engines: E1 is item 0 in the
        // list but entry 1 in Engines. Mixing up the two indexes would therefore show.
        Engines = {
            SearchEngine{},
            E1,
            E2,
            E3,
            SearchEngine{QStringLiteral("Twin"), QStringLiteral("http://a/"), QStringLiteral("")},
            SearchEngine{QStringLiteral("Twin"), QStringLiteral("http://b/"), QStringLiteral("")}};
        AppSettings.DefaultEngine = defaultEngine;
        frmOptions* dialog = Open();
        // This is an index into Engines, not a position in the box. The list for editing ignores
        // the default and starts on its first item.
        QCOMPARE(dialog->SelectedDefaultEngine(), qint16(selectedIndex));
        QCOMPARE(dialog->cboEngines->currentIndex(), 0);
        dialog->cmdOK->click();
        // OK stores what is selected, so a name without a match is replaced: both "Nothing" and
        // "e3" become "E1".
        QCOMPARE(AppSettings.DefaultEngine, Engines[selectedIndex].Name);
    }

    void browsePicksAProgramAtOnce_data() {
        QTest::addColumn<bool>("picked");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }

    void browsePicksAProgramAtOnce() {
        QFETCH(bool, picked);
        // Browse is disabled while the system browser is chosen, and click() would then do
        // nothing.
        AppSettings.UseDefaultBrowser = false;
        frmOptions* dialog = Open();
        QVERIFY(dialog->cmdBrowse->isEnabled());
        // Differs from the stored path, so a cancelled choice can be seen to leave both the box
        // and the setting alone.
        dialog->txtBrowserPath->setText(QStringLiteral("typed"));
        // An empty optional stands for a cancelled file dialog.
        env->dialogs.programFile =
            picked ? std::optional<QString>(QStringLiteral("/opt/web/browser")) : std::nullopt;
        dialog->cmdBrowse->click();
        QCOMPARE(env->dialogs.programFileRequests, 1);
        QCOMPARE(dialog->txtBrowserPath->text(),
                 picked ? QStringLiteral("/opt/web/browser") : QStringLiteral("typed"));
        // A picked program is stored without waiting for OK. After a cancel the box says "typed"
        // while the setting keeps the old path.
        QCOMPARE(AppSettings.BrowserPath,
                 picked ? QStringLiteral("/opt/web/browser") : QStringLiteral("/usr/bin/firefox"));
        QVERIFY(!AppSettings.UseDefaultBrowser);
        CloseBox(dialog);
        // The picked path outlives closing without OK, unlike a typed one.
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
        // The two spaces at the end belong to the expected text.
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
            // The first round keeps the present width, the second forces 300 pixels more.
            // adjustSize() then lays the dialog out again before the positions are read.
            dialog->tabOptions->setMinimumWidth(dialog->tabOptions->width() + extra);
            dialog->adjustSize();
            const QRect tabs = dialog->tabOptions->geometry();
            const QRect ok = dialog->cmdOK->geometry();
            // left + right is twice the centre, which avoids halving. Tabs at 10..409 give 419; OK
            // at 170..249 gives 419 as well, and one pixel wider, at 169..249, gives 418. The 1
            // allows for that half pixel.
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

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(tst_frmOptions)
#include "tst_frmOptions.moc"
