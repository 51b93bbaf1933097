// The engine editor under Qt's offscreen platform, with fake boxes and a fake shell.

#include "Fakes.h"
#include "ModalSteps.h"
#include "dialogs/frmAddEngineEasy.h"
#include "modSearch.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using modSearch::Engines;
using modSearch::QueryCharset;
using modSearch::SearchEngine;

namespace {

const SearchEngine Google{QStringLiteral("Google"),
                          QStringLiteral("http://www.google.com/search?q="), QString()};
const SearchEngine Lycos{QStringLiteral("Lycos"),
                         QStringLiteral("http://search.lycos.com/srch/?lpv=1&query="),
                         QStringLiteral("&x=33&y=7")};
const SearchEngine Today{QStringLiteral("Today"), QStringLiteral("https://today.example/?q="),
                         QString(), QueryCharset::Utf8};

// Types into a box as a user does: everything selected, then the new text (or a Backspace
// for an empty one).
void TypeInto(QLineEdit* box, const QString& text) {
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

} // namespace

class tst_frmAddEngineEasy : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::FakeProgram> env;

    std::unique_ptr<frmAddEngineEasy> Open(qint16 index) {
        auto dialog = std::make_unique<frmAddEngineEasy>(nullptr);
        if (!dialog->Prepare(index))
            return nullptr;
        return dialog;
    }

    // One step of a user's session: "name=…", "terms=…", "url=…" type into a box, "test"
    // presses Test with the browser starting, "testfail" with the browser failing,
    // "adv=…" answers the "Advanced..." input box.
    void Do(frmAddEngineEasy* dialog, const QString& step) {
        const QString value = step.section(QLatin1Char('='), 1);
        if (step.startsWith(QLatin1String("name=")))
            TypeInto(dialog->txtName, value);
        else if (step.startsWith(QLatin1String("terms=")))
            TypeInto(dialog->txtTerms, value);
        else if (step.startsWith(QLatin1String("url=")))
            TypeInto(dialog->txtURL, value);
        else if (step.startsWith(QLatin1String("adv="))) {
            env->dialogs.inputAnswers = {value};
            dialog->cmdAdvanced->click();
        } else if (step == QLatin1String("test") || step == QLatin1String("testfail")) {
            env->shell.openResult = step == QLatin1String("test") ? platform::OpenSucceeded
                                                                  : platform::OpenFileNotFound;
            dialog->cmdTest->click();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

  private slots:
    void init() {
        env = std::make_unique<fakes::FakeProgram>();
        UseFakeStrip(*env);
        modSearch::InitSafeChars();
        Engines = {Google, Lycos};
    }
    void cleanup() { env.reset(); }

    void okFollowsTheEnablingTable_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("okAfterEachStep");

        const QString name = QStringLiteral("name=Example");
        const QString words = QStringLiteral("terms=hello");
        const QString url = QStringLiteral("url=http://example.org/s?q=hello&x=1");

        QTest::newRow("add: typing alone never enables")
            << -1 << QStringList{name, words, url} << "000";
        QTest::newRow("add: a successful test enables")
            << -1 << QStringList{name, words, url, "test"} << "0001";
        QTest::newRow("add: new words after the test disable")
            << -1 << QStringList{name, words, url, "test", "terms=hello2"} << "00010";
        QTest::newRow("add: new address after the test disables")
            << -1 << QStringList{name, words, url, "test", "url=http://example.org/?q=hello"}
            << "00010";
        QTest::newRow("add: a new name after the test keeps OK")
            << -1 << QStringList{name, words, url, "test", "name=Other"} << "00011";
        QTest::newRow("add: a failed browser start leaves OK off")
            << -1 << QStringList{name, words, url, "testfail"} << "0000";
        QTest::newRow("add: a failed browser start leaves OK on")
            << -1 << QStringList{name, words, url, "test", "testfail"} << "00011";
        QTest::newRow("add: words not in the address")
            << -1 << QStringList{name, "terms=bye", url, "test"} << "0000";
        QTest::newRow("add: no words") << -1 << QStringList{name, url, "test"} << "000";
        QTest::newRow("add: advanced needs a test")
            << -1 << QStringList{name, "adv=http://example.org/?q=|", "test"} << "001";
        QTest::newRow("add: cancelled advanced changes nothing")
            << -1 << QStringList{name, words, url, "test", "adv="} << "00011";

        QTest::newRow("edit: a new name alone enables") << 1 << QStringList{"name=Lycos 2"} << "1";
        QTest::newRow("edit: clearing the name enables") << 1 << QStringList{"name="} << "1";
        QTest::newRow("edit: new address disables, and the name then too")
            << 1 << QStringList{"url=http://lycos.example/?q=Seekstrip", "name=Lycos 2"} << "00";
        QTest::newRow("edit: address, test, then the name disables again")
            << 1
            << QStringList{"url=http://lycos.example/?q=Seekstrip", "test", "name=Lycos 2", "test"}
            << "0101";
        QTest::newRow("edit: test without any change enables") << 1 << QStringList{"test"} << "1";
        QTest::newRow("edit: advanced counts as a change")
            << 1 << QStringList{"adv=http://lycos.example/?q=|", "name=Lycos 2"} << "00";
        QTest::newRow("edit: advanced giving the same texts still counts")
            << 1
            << QStringList{"name=Lycos 2",
                           "adv=http://search.lycos.com/srch/?lpv=1&query=|&x=33&y=7"}
            << "10";
    }

    void okFollowsTheEnablingTable() {
        QFETCH(int, index);
        QFETCH(QStringList, steps);
        QFETCH(QString, okAfterEachStep);

        auto dialog = Open(static_cast<qint16>(index));
        QVERIFY(dialog);
        QVERIFY(!dialog->OKButton->isEnabled());
        QString seen;
        for (const QString& step : steps) {
            Do(dialog.get(), step);
            seen += dialog->OKButton->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        QCOMPARE(seen, okAfterEachStep);
    }

    void addLearnsTheEngineFromTheSampleSearch() {
        auto dialog = Open(-1);
        for (const char* step :
             {"name=Example", "terms=hello", "url=http://example.org/s?q=hello&x=1", "test"})
            Do(dialog.get(), QString::fromLatin1(step));
        QCOMPARE(env->shell.Addresses(), QStringList{"http://example.org/s?q=hello&x=1"});
        QCOMPARE(env->shell.opens.value(0).owner.data(), dialog.get());
        Do(dialog.get(), QStringLiteral("name=Example 2"));
        dialog->OKButton->click();
        QCOMPARE(Engines.size(), 3);
        // Words that prove no character set: a new engine reads UTF-8.
        QCOMPARE(Engines[2], (SearchEngine{"Example 2", "http://example.org/s?q=", "&x=1",
                                           QueryCharset::Utf8}));
        QCOMPARE(Engines[0], Google);
        QCOMPARE(dialog->EditIndex(), qint16(-1));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // The character set an engine is stored with, learned from its sample search. Edited
    // engines: 1 is a Windows-1252 engine, 2 a UTF-8 one. "words" and "url" (when given)
    // are put into their boxes before the test; "adv" answers "Advanced..." first.
    void learnsTheCharacterSetFromTheSample_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("adv");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("utf8");

        const QString utf8Url = QStringLiteral("https://d.example/?q=caf%C3%A9+cr%C3%A8me&t=1");
        const QString cafeCreme = u"caf\u00e9 cr\u00e8me"_qs;
        QTest::newRow("add: UTF-8 address") << -1 << "" << cafeCreme << utf8Url << utf8Url << true;
        QTest::newRow("add: Windows-1252 address")
            << -1 << "" << cafeCreme << "http://o.example/?q=caf%E9+cr%E8me"
            << "http://o.example/?q=caf%E9+cr%E8me" << false;
        QTest::newRow("add: words as typed, in the engine's character set")
            << -1 << "" << u"Caf\u00e9"_qs << "https://x.example/?q=caf%c3%a9&p"
            << "https://x.example/?q=Caf%C3%A9&p" << true;
        QTest::newRow("add: ASCII words prove nothing: UTF-8")
            << -1 << ""
            << "hello"
            << "http://x.example/?q=hello"
            << "http://x.example/?q=hello" << true;
        QTest::newRow("add: from Advanced: UTF-8") << -1 << "http://adv.example/?q=|"
                                                   << "Seekstrip"
                                                   << ""
                                                   << "http://adv.example/?q=Seekstrip" << true;
        QTest::newRow("edit Windows-1252: ASCII test keeps it")
            << 1 << ""
            << "Seekstrip"
            << ""
            << "http://search.lycos.com/srch/?lpv=1&query=Seekstrip&x=33&y=7" << false;
        QTest::newRow("edit Windows-1252: Advanced keeps it")
            << 1 << "http://lycos.example/?q=|"
            << "Seekstrip"
            << ""
            << "http://lycos.example/?q=Seekstrip" << false;
        QTest::newRow("edit UTF-8: ASCII test keeps it")
            << 2 << ""
            << "Seekstrip"
            << ""
            << "https://today.example/?q=Seekstrip" << true;
        QTest::newRow("edit Windows-1252: a UTF-8 sample proves UTF-8")
            << 1 << "" << cafeCreme << utf8Url << utf8Url << true;
        QTest::newRow("edit UTF-8: a Windows-1252 sample proves Windows-1252")
            << 2 << "" << u"\u20ac"_qs << "https://today.example/?q=%80"
            << "https://today.example/?q=%80" << false;
        QTest::newRow("edit UTF-8: words Windows-1252 lacks keep it")
            << 2 << "" << u"\u6771"_qs << "https://today.example/?q=%E6%9D%B1"
            << "https://today.example/?q=%E6%9D%B1" << true;
    }

    void learnsTheCharacterSetFromTheSample() {
        QFETCH(int, index);
        QFETCH(QString, adv);
        QFETCH(QString, words);
        QFETCH(QString, url);
        QFETCH(QString, opened);
        QFETCH(bool, utf8);

        Engines.append(Today);
        auto dialog = Open(static_cast<qint16>(index));
        if (index == -1)
            dialog->txtName->setText(QStringLiteral("New"));
        if (!adv.isEmpty())
            Do(dialog.get(), QStringLiteral("adv=") + adv);
        dialog->txtTerms->setText(words);
        if (!url.isEmpty())
            dialog->txtURL->setText(url);
        Do(dialog.get(), QStringLiteral("test"));
        QCOMPARE(env->shell.Addresses(), QStringList{opened});
        QVERIFY(dialog->OKButton->isEnabled());
        dialog->OKButton->click();
        const SearchEngine& stored = index == -1 ? Engines.last() : Engines.at(index);
        QCOMPARE(Engines.size(), index == -1 ? 4 : 3);
        QCOMPARE(stored.Charset, utf8 ? QueryCharset::Utf8 : QueryCharset::Windows1252);
        QCOMPARE(stored.UrlPrefix + modSearch::EncodeQuery(words, stored.Charset) +
                     stored.UrlSuffix,
                 opened);
    }

    void onlyTheLastSampleCounts() {
        // A test that proved Windows-1252, then one with ASCII words on a new address: the
        // new engine reads UTF-8 like today's engines. A name-only edit keeps the set.
        auto dialog = Open(-1);
        Do(dialog.get(), QStringLiteral("name=New"));
        dialog->txtTerms->setText(u"\u00e9"_qs);
        dialog->txtURL->setText(QStringLiteral("http://o.example/?q=%E9"));
        Do(dialog.get(), QStringLiteral("test"));
        QCOMPARE(dialog->PendingCharset(), QueryCharset::Windows1252);
        Do(dialog.get(), QStringLiteral("terms=abc"));
        Do(dialog.get(), QStringLiteral("url=https://n.example/?q=abc"));
        Do(dialog.get(), QStringLiteral("test"));
        QCOMPARE(dialog->PendingCharset(), QueryCharset::Utf8);

        Engines.append(Today);
        auto edit = Open(2);
        Do(edit.get(), QStringLiteral("name=Today 2"));
        edit->OKButton->click();
        QCOMPARE(Engines[2], (SearchEngine{"Today 2", Today.UrlPrefix, "", QueryCharset::Utf8}));
    }

    void theTestAddressCarriesTheWordsAsTyped() {
        auto dialog = Open(-1);
        for (const char* step : {"name=X", "terms=Hello World",
                                 "url=http://x.org/?q=hello+world&q2=hello+world", "test"})
            Do(dialog.get(), QString::fromLatin1(step));
        QCOMPARE(env->shell.Addresses(), QStringList{"http://x.org/?q=Hello+World&q2=hello+world"});
        QCOMPARE(dialog->PendingPrefix(), QStringLiteral("http://x.org/?q="));
        QCOMPARE(dialog->PendingSuffix(), QStringLiteral("&q2=hello+world"));
        // The test changes none of the boxes.
        QCOMPARE(dialog->txtURL->text(),
                 QStringLiteral("http://x.org/?q=hello+world&q2=hello+world"));
    }

    void failedTestsSayWhyAndKeepWhatWasRead() {
        auto dialog = Open(-1);
        Do(dialog.get(), QStringLiteral("name=First"));
        Do(dialog.get(), QStringLiteral("url=http://x.org/?q=abc"));
        Do(dialog.get(), QStringLiteral("test"));
        Do(dialog.get(), QStringLiteral("terms=xyz"));
        Do(dialog.get(), QStringLiteral("test"));
        QCOMPARE(env->dialogs.messages.size(), 2);
        QCOMPARE(env->dialogs.messages[0].text,
                 QStringLiteral("You must enter at least one valid search term."));
        QCOMPARE(env->dialogs.messages[1].text,
                 QStringLiteral("The search terms were not found in the search url."));
        for (const fakes::FakeDialogs::Shown& message : env->dialogs.messages) {
            QCOMPARE(message.icon, platform::MsgIcon::Critical);
            QCOMPARE(message.buttons, platform::MsgButtons::Ok);
            QVERIFY(message.caption.isEmpty()); // the program's title
        }
        QVERIFY(env->shell.Addresses().isEmpty());
        QCOMPARE(dialog->PendingName(), QStringLiteral("First"));
    }

    void editShowsTheEngineAndStoresANewNameWithTheOldAddress() {
        auto dialog = Open(1);
        QCOMPARE(dialog->txtName->text(), QStringLiteral("Lycos"));
        QCOMPARE(dialog->txtTerms->text(), QStringLiteral("Seekstrip"));
        QCOMPARE(dialog->txtURL->text(),
                 QStringLiteral("http://search.lycos.com/srch/?lpv=1&query=Seekstrip&x=33&y=7"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Search Engine"));
        Do(dialog.get(), QStringLiteral("name=Lycos Web"));
        dialog->OKButton->click();
        QCOMPARE(Engines.size(), 2);
        QCOMPARE(Engines[1], (SearchEngine{"Lycos Web", Lycos.UrlPrefix, Lycos.UrlSuffix}));
    }

    void editTestCutsAtTheFirstPlaceOfTheTestWords() {
        Engines[1].UrlPrefix = QStringLiteral("http://seekstrip.example/?q=");
        auto dialog = Open(1);
        Do(dialog.get(), QStringLiteral("test"));
        dialog->OKButton->click();
        QCOMPARE(Engines[1].UrlPrefix, QStringLiteral("http://"));
        QCOMPARE(Engines[1].UrlSuffix, QStringLiteral(".example/?q=Seekstrip&x=33&y=7"));
    }

    void okRefusesABlankName() {
        auto dialog = Open(1);
        Do(dialog.get(), QStringLiteral("name=   "));
        QVERIFY(dialog->OKButton->isEnabled());
        dialog->OKButton->click();
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages[0].text,
                 QStringLiteral("You must provide a name for this search engine."));
        QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::None);
        QCOMPARE(env->dialogs.messages[0].buttons, platform::MsgButtons::Ok);
        QVERIFY(dialog->OKButton->isEnabled());
        QCOMPARE(dialog->EditIndex(), qint16(1));
        QCOMPARE(Engines[1], Lycos);
    }

    void addAfterTheEmptyStateKeepsTheBlankElementInFront() {
        modSearch::SetEnginesEmpty();
        auto dialog = Open(-1);
        for (const char* step : {"name=Google", "terms=zz", "url=http://g.example/?q=zz", "test"})
            Do(dialog.get(), QString::fromLatin1(step));
        dialog->OKButton->click();
        QCOMPARE(Engines.size(), 2);
        QCOMPARE(Engines[0], SearchEngine{});
        QCOMPARE(Engines[1],
                 (SearchEngine{"Google", "http://g.example/?q=", "", QueryCharset::Utf8}));
    }

    void aFullListStoresNothingAndSaysSo() {
        Engines = QList<SearchEngine>(modSearch::MaxListEntries, Google);
        auto dialog = Open(-1);
        for (const char* step : {"name=One more", "terms=a", "url=http://x.org/?q=a", "test"})
            Do(dialog.get(), QString::fromLatin1(step));
        dialog->OKButton->click();
        QCOMPARE(Engines.size(), modSearch::MaxListEntries);
        QCOMPARE(Engines.last(), Google);
        QCOMPARE(env->dialogs.messages.size(), 1);
        QVERIFY(env->dialogs.messages[0].text.contains(QStringLiteral("list is full")));
        QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::Exclamation);
    }

    void advancedAsksUntilTheAnswerHasOneBar() {
        auto dialog = Open(-1);
        env->dialogs.inputAnswers = {"http://x.org/?q=hello", "http://x.org/?q=|&r=|",
                                     " http://x.org/?q=|&r=1 "};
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
        QCOMPARE(dialog->PendingPrefix(), QStringLiteral(" http://x.org/?q="));
        QCOMPARE(dialog->PendingSuffix(), QStringLiteral("&r=1 "));
        QCOMPARE(dialog->txtTerms->text(), QStringLiteral("Seekstrip"));
        QCOMPARE(dialog->txtURL->text(), QStringLiteral(" http://x.org/?q=Seekstrip&r=1 "));
    }

    void advancedWithOnlyABarLeavesJustTheTestWords() {
        auto dialog = Open(-1);
        env->dialogs.inputAnswers = {"|"};
        dialog->cmdAdvanced->click();
        QCOMPARE(dialog->txtURL->text(), QStringLiteral("Seekstrip"));
        QCOMPARE(dialog->PendingPrefix(), QString());
        QCOMPARE(dialog->PendingSuffix(), QString());
    }

    void advancedCancelledOrBlankChangesNothing_data() {
        QTest::addColumn<QString>("answer");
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
        QVERIFY(env->dialogs.messages.isEmpty());
        QCOMPARE(dialog->txtURL->text(), url);
        QCOMPARE(dialog->PendingPrefix(), Lycos.UrlPrefix);
        QCOMPARE(dialog->PendingSuffix(), Lycos.UrlSuffix);
        // No change recorded: a new name alone still enables OK.
        Do(dialog.get(), QStringLiteral("name=Lycos 2"));
        QVERIFY(dialog->OKButton->isEnabled());
    }

    void theSeparatorNeverReachesABox() {
        auto dialog = Open(-1);
        for (QLineEdit* box : {dialog->txtName, dialog->txtTerms, dialog->txtURL}) {
            QTest::keyClicks(box, QStringLiteral("a|b"));
            QCOMPARE(box->text(), QStringLiteral("ab"));
            box->insert(QStringLiteral("|c|d|")); // what a paste does
            QCOMPARE(box->text(), QStringLiteral("abcd"));
        }
        QCOMPARE(dialog->PendingName(), QStringLiteral("abcd"));
    }

    void startRunsModalOverItsOwnerAndEscapeCancels() {
        QWidget owner;
        owner.resize(600, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        bool checked = false;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmAddEngineEasy*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), &owner);
            QVERIFY(dialog->isModal());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Search Engine"));
            QCOMPARE(dialog->windowIcon().cacheKey(), env->strip.icon.cacheKey());
            QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
            QCOMPARE(dialog->focusWidget(), dialog->txtName);
            QVERIFY(dialog->txtName->text().isEmpty());
            QVERIFY(!dialog->OKButton->isEnabled());
            // Centred over the owner.
            // Centred over the owner, frames included once the window manager has drawn them
            // (a fixed dialog's frame may be a few pixels thinner than a resizable owner's).
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QTRY_VERIFY((dialog->frameGeometry().center() - owner.frameGeometry().center())
                            .manhattanLength() <= 6);
            TypeInto(dialog->txtName, QStringLiteral("Nothing"));
            // Enter in a box presses no button.
            QTest::keyClick(dialog->txtName, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QTest::keyClick(dialog->txtName, Qt::Key_Escape);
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
            dialog->OKButton->setFocus();
            QTest::keyClick(dialog->OKButton, Qt::Key_Return);
            checked = true;
        });
        frmAddEngineEasy::Start(0, &owner);
        QVERIFY(checked);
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
            dialog->close();
        });
        frmAddEngineEasy::Start(0, &owner);
        QCOMPARE(Engines[0], Google);
    }

    void anIndexOfNoEntryOpensNothing() {
        QVERIFY(!Open(2));
        QVERIFY(!Open(-2));
        frmAddEngineEasy::Start(7, nullptr); // returns at once instead of waiting
        QCOMPARE(Engines, (QList<SearchEngine>{Google, Lycos}));
    }

    void tabOrderFollowsTheDesign() {
        auto dialog = Open(-1);
        const QList<QWidget*> expected = {
            dialog->txtName,  dialog->txtTerms,     dialog->txtURL,      dialog->cmdTest,
            dialog->OKButton, dialog->CancelButton, dialog->cmdAdvanced, dialog->txtName};
        QWidget* at = dialog->txtName;
        for (int i = 1; i < expected.size(); ++i) {
            do
                at = at->nextInFocusChain();
            while (!(at->focusPolicy() & Qt::TabFocus));
            QCOMPARE(at, expected[i]);
        }
    }

    void texts() {
        auto dialog = Open(-1);
        QCOMPARE(dialog->lblMustTest->text(),
                 QStringLiteral("You must test the search engine before adding it."));
        QVERIFY(
            dialog->lblInstr->text().startsWith(QStringLiteral("How to add a new search engine:")));
        QCOMPARE(dialog->lblName->text(), QStringLiteral("Engine Name:"));
        QCOMPARE(dialog->lblTerms->text(), QStringLiteral("Search Terms:"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("Search URL:"));
        QCOMPARE(dialog->cmdAdvanced->text(), QStringLiteral("Advanced..."));
        QCOMPARE(dialog->cmdTest->text(), QStringLiteral("Test"));
        QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(tst_frmAddEngineEasy)
#include "tst_frmAddEngineEasy.moc"
