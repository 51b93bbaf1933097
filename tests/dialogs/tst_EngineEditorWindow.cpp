// The engine editor as a window: "Advanced...", the separator, modality, Enter, Escape and
// the close box, the tab order and the texts.

#include "EngineEditorFixture.h"

// Drives a real frmAddEngineEasy through its own widgets and reads the result from its boxes, from
// Pending() and from the shared Engines list. Tests that need no modal loop hold the dialog that
// Open returns; the others call Start, which returns only when the dialog has closed, so their
// checks are handed to WhenModal beforehand. Index -1 asks for a new engine, 0 and 1 for Google
// and Lycos. Answers to prompts are queued in env->dialogs before the click, and what was shown is
// read back from there.
class tst_EngineEditorWindow : public QObject, EngineEditorFixture {
    Q_OBJECT

  private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void advancedAsksUntilTheAnswerHasOneBar() {
        auto dialog = Open(-1);
        // The answers are used up in order. The first has no bar and the second has two, so each
        // is refused with a message and the question comes again; the third has exactly one bar
        // and ends the loop. That makes three prompts but only two messages.
        env->dialogs.inputAnswers = {QStringLiteral("http://x.org/?q=hello"),
                                     QStringLiteral("http://x.org/?q=|&r=|"),
                                     QStringLiteral(" http://x.org/?q=|&r=1 ")};
        dialog->cmdAdvanced->click();
        QCOMPARE(env->dialogs.prompts.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(env->dialogs.inputTitles[i], QStringLiteral("Add New Search Engine"));
            QVERIFY(env->dialogs.prompts[i].startsWith(
                QStringLiteral("Please enter the formatted URL that you received.")));
            QVERIFY(env->dialogs.defaultTexts[i].isEmpty());
        }
        QCOMPARE(env->dialogs.messages.size(), 2);
        for (const fakes::FakeDialogs::Shown& message : env->dialogs.messages) {
            QCOMPARE(message.text,
                     QStringLiteral("The URL was not formatted correctly.  Please try again."));
            QCOMPARE(message.icon, platform::MsgIcon::Exclamation);
        }
        // The answer is cut at the bar and not trimmed, so the leading space stays with the prefix
        // and the trailing one with the suffix.
        QCOMPARE(dialog->Pending().UrlPrefix, QStringLiteral(" http://x.org/?q="));
        QCOMPARE(dialog->Pending().UrlSuffix, QStringLiteral("&r=1 "));
        // The dialog supplies the test words itself and puts them where the bar stood, so the URL
        // box shows prefix, "Seekstrip" and suffix joined.
        QCOMPARE(dialog->txtTerms->text(), QStringLiteral("Seekstrip"));
        QCOMPARE(dialog->txtURL->text(), QStringLiteral(" http://x.org/?q=Seekstrip&r=1 "));
    }

    void advancedWithOnlyABarLeavesJustTheTestWords() {
        auto dialog = Open(-1);
        // One bar is enough to be accepted even with nothing on either side: both halves are
        // empty, and "" + "Seekstrip" + "" leaves the test words alone in the URL box.
        env->dialogs.inputAnswers = {QStringLiteral("|")};
        dialog->cmdAdvanced->click();
        QCOMPARE(dialog->txtURL->text(), QStringLiteral("Seekstrip"));
        QCOMPARE(dialog->Pending().UrlPrefix, QString());
        QCOMPARE(dialog->Pending().UrlSuffix, QString());
    }

    void advancedCancelledOrBlankChangesNothing_data() {
        QTest::addColumn<QString>("answer");
        // The null string plays the cancelled prompt. Both rows must end the same way, so blank
        // input counts as giving up and not as a malformed URL.
        QTest::newRow("cancel") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }

    void advancedCancelledOrBlankChangesNothing() {
        QFETCH(QString, answer);
        auto dialog = Open(1);
        const QString url = dialog->txtURL->text();
        env->dialogs.inputAnswers = {answer};
        dialog->cmdAdvanced->click();
        QCOMPARE(env->dialogs.prompts.size(), 1);
        // No message and a single prompt show that the retry loop was left at once, unlike an
        // answer with the wrong number of bars.
        QVERIFY(env->dialogs.messages.isEmpty());
        QCOMPARE(dialog->txtURL->text(), url);
        QCOMPARE(dialog->Pending().UrlPrefix, Lycos.UrlPrefix);
        QCOMPARE(dialog->Pending().UrlSuffix, Lycos.UrlSuffix);
        // No change recorded: a new name alone still enables OK.
        Do(dialog.get(), QStringLiteral("name=Lycos 2"));
        QVERIFY(dialog->OKButton->isEnabled());
    }

    void theSeparatorNeverReachesABox() {
        auto dialog = Open(-1);
        for (QLineEdit* box :
             {dialog->txtName, dialog->txtTerms, dialog->txtURL, dialog->txtKeyword}) {
            QTest::keyClicks(box, QStringLiteral("a|b"));
            QCOMPARE(box->text(), QStringLiteral("ab"));
            // insert() changes the text without key events, so a filter that watched only the
            // keyboard would pass the check above and fail here. The cursor stands at the end
            // after typing, which is why "cd" follows "ab".
            box->insert(QStringLiteral("|c|d|")); // what a paste does
            QCOMPARE(box->text(), QStringLiteral("abcd"));
            // A line break would end the engine's line in the file as a "|" splits it.
            box->insert(QStringLiteral("e\r\nf\ng\r"));
            QCOMPARE(box->text(), QStringLiteral("abcdefg"));
        }
        QCOMPARE(dialog->Pending().Name, QStringLiteral("abcdefg"));
    }

    void startRunsModalOverItsOwnerAndEscapeCancels() {
        QWidget owner;
        owner.resize(600, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        bool checked = false;
        // The handler has to be in place before Start is called, because Start blocks until the
        // dialog closes. Its captures by reference hold because the locals outlive that call.
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), &owner);
            QVERIFY(dialog->isModal());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Search Engine"));
            // QIcon has no equality operator; equal cache keys mean that both icons share the same
            // data.
            QCOMPARE(dialog->windowIcon().cacheKey(), env->strip.icon.cacheKey());
            QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
            QCOMPARE(dialog->focusWidget(), dialog->txtName);
            QVERIFY(dialog->txtName->text().isEmpty());
            QVERIFY(!dialog->OKButton->isEnabled());
            // Centred over the owner.
            // Centred over the owner, frames included once the window manager has drawn them
            // (a fixed dialog's frame may be a few pixels thinner than a resizable owner's).
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // The Manhattan length adds the horizontal and vertical offsets: 3 and 3 pass, 4 and 3
            // do not. The check is retried because the window manager may place or frame the
            // window a little later.
            QTRY_VERIFY((dialog->frameGeometry().center() - owner.frameGeometry().center())
                            .manhattanLength() <= 6);
            TypeInto(dialog->txtName, QStringLiteral("Nothing"));
            // Enter in a box presses no button.
            QTest::keyClick(dialog->txtName, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QTest::keyClick(dialog->txtName, Qt::Key_Escape);
            // A failed check leaves only the lambda, not the test function, so this flag is what
            // tells the outer test that the handler ran to its end.
            checked = true;
        });
        frmAddEngineEasy::Start(-1, &owner);
        QVERIFY(checked);
        QCOMPARE(Engines, (QList<SearchEngine>{Google, Lycos}));
    }

    void enterPressesTheButtonThatHasTheFocus() {
        QWidget owner;
        owner.show();
        bool checked = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->txtName->text(), QStringLiteral("Google"));
            TypeInto(dialog->txtName, QStringLiteral("Google Web"));
            // The focus decides what Enter does: with it on OK the key presses the button, while
            // in a text box it presses none.
            dialog->OKButton->setFocus();
            QTest::keyClick(dialog->OKButton, Qt::Key_Return);
            checked = true;
        });
        frmAddEngineEasy::Start(0, &owner);
        QVERIFY(checked);
        // For an existing engine a new name alone may be accepted without a test of the URL, and
        // the stored prefix is left as it was.
        QCOMPARE(Engines[0].Name, QStringLiteral("Google Web"));
        QCOMPARE(Engines[0].UrlPrefix, Google.UrlPrefix);
    }

    void theCloseBoxCancels() {
        QWidget owner;
        owner.show();
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(dialog);
            TypeInto(dialog->txtName, QStringLiteral("Changed"));
            // close() sends the same close event as the title bar's box. The typed name must then
            // be dropped, just as with Escape.
            dialog->close();
        });
        frmAddEngineEasy::Start(0, &owner);
        QCOMPARE(Engines[0], Google);
    }

    void anIndexOfNoEntryOpensNothing() {
        // With two engines the accepted indexes are -1, 0 and 1, so 2 is the first one past the
        // end and -2 the first one below. Open gives back an empty pointer for both.
        QVERIFY(!Open(2));
        QVERIFY(!Open(-2));
        frmAddEngineEasy::Start(7, nullptr); // returns at once instead of waiting
        QCOMPARE(Engines, (QList<SearchEngine>{Google, Lycos}));
    }

    void tabOrderFollowsTheDesign() {
        auto dialog = Open(-1);
        // The name box stands at both ends, so the walk also proves that the chain closes into a
        // ring after the ninth stop.
        const QList<QWidget*> expected = {
            dialog->txtName,        dialog->txtTerms, dialog->txtURL,       dialog->txtKeyword,
            dialog->cmdTest,        dialog->OKButton, dialog->CancelButton, dialog->cmdAdvanced,
            dialog->cmdFromWebsite, dialog->txtName};
        QWidget* at = dialog->txtName;
        for (int i = 1; i < expected.size(); ++i) {
            // The focus chain also runs through widgets that Tab skips, such as labels, so those
            // are stepped over. Only the focus policy is looked at, which keeps the disabled OK
            // button in the sequence.
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus));
            QCOMPARE(at, expected[i]);
        }
    }

    // In the right column under "Advanced...", as large as it, above the test reminder.
    void fromWebsiteSitsBelowAdvanced() {
        auto dialog = Open(-1);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QRect advanced = dialog->cmdAdvanced->geometry();
        const QRect fromWebsite = dialog->cmdFromWebsite->geometry();
        QCOMPARE(fromWebsite.size(), advanced.size());
        QCOMPARE(fromWebsite.left(), advanced.left());
        // bottom() is the last pixel row inside the rectangle, so buttons that touch would pass
        // and an overlap of one row would fail.
        QVERIFY(fromWebsite.top() > advanced.bottom());
        QVERIFY(fromWebsite.bottom() < dialog->lblMustTest->geometry().top());
    }

    void texts() {
        auto dialog = Open(-1);
        QCOMPARE(dialog->lblMustTest->text(),
                 QStringLiteral("You must test the search engine before adding it."));
        // Only the opening of the instructions is fixed here; the text after it can change without
        // failing this test.
        QVERIFY(
            dialog->lblInstr->text().startsWith(QStringLiteral("How to add a new search engine:")));
        QCOMPARE(dialog->lblName->text(), QStringLiteral("Engine Name:"));
        QCOMPARE(dialog->lblTerms->text(), QStringLiteral("Search Terms:"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("Search URL:"));
        QCOMPARE(dialog->lblKeyword->text(), QStringLiteral("Keyword:"));
        QCOMPARE(dialog->lblKeyword->buddy(), dialog->txtKeyword);
        QCOMPARE(dialog->cmdAdvanced->text(), QStringLiteral("Advanced..."));
        QCOMPARE(dialog->cmdFromWebsite->text(), QStringLiteral("From website..."));
        QCOMPARE(dialog->cmdTest->text(), QStringLiteral("Test"));
        QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(tst_EngineEditorWindow)
#include "tst_EngineEditorWindow.moc"
