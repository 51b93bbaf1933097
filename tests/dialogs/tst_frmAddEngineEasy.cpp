// The engine editor learning an engine: the enabling of OK, the sample search, the test,
// editing, and the limits of the list.

#include "EngineEditorFixture.h"

// Drives the engine editor with short text steps such as "name=...", "url=..." or "test", which Do
// applies to a dialog made by Open. Index -1 adds an engine, and another index edits that element
// of Engines, the list the tests share with the editor. A test step reads the boxes, finds the
// words in the address and opens the result through the fake shell; what was learned shows in
// Pending and reaches Engines only when OK is clicked. Changes a test needs in Engines are
// therefore made before Open, and the stored engine is read after the click. Tests count on Google
// at 0 and Lycos at 1 as the starting list.
class tst_frmAddEngineEasy : public QObject, EngineEditorFixture {
    Q_OBJECT

  private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    // okAfterEachStep has one character for each step, "1" where OK is enabled after it. The
    // strings are compared whole, so a new step needs a new character.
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
            << -1 << QStringList{name, words, url, QStringLiteral("test")} << "0001";
        // What the test learned belongs to the words and address it read. Changing either makes it
        // out of date, so OK goes off until the next test: 0, 0, 0, then 1 after the test, then 0.
        QTest::newRow("add: new words after the test disable")
            << -1
            << QStringList{name, words, url, QStringLiteral("test"), QStringLiteral("terms=hello2")}
            << "00010";
        QTest::newRow("add: new address after the test disables")
            << -1
            << QStringList{name, words, url, QStringLiteral("test"),
                           QStringLiteral("url=http://example.org/?q=hello")}
            << "00010";
        // The name plays no part in the sample search, so changing it does not undo the test.
        QTest::newRow("add: a new name after the test keeps OK")
            << -1
            << QStringList{name, words, url, QStringLiteral("test"), QStringLiteral("name=Other")}
            << "00011";
        // A failed start leaves OK as it was: off here, where no test has succeeded yet, and on in
        // the next row, where one has.
        QTest::newRow("add: a failed browser start leaves OK off")
            << -1 << QStringList{name, words, url, QStringLiteral("testfail")} << "0000";
        QTest::newRow("add: a failed browser start leaves OK on")
            << -1
            << QStringList{name, words, url, QStringLiteral("test"), QStringLiteral("testfail")}
            << "00011";
        // "bye" is nowhere in the address, so there is no place to cut it into prefix and suffix,
        // and the test fails.
        QTest::newRow("add: words not in the address")
            << -1 << QStringList{name, QStringLiteral("terms=bye"), url, QStringLiteral("test")}
            << "0000";
        QTest::newRow("add: no words")
            << -1 << QStringList{name, url, QStringLiteral("test")} << "000";
        // "|" marks the place of the search words. Advanced fills the boxes itself, so no terms
        // step is needed, but the address it gives is as untested as a typed one.
        QTest::newRow("add: advanced needs a test")
            << -1
            << QStringList{name, QStringLiteral("adv=http://example.org/?q=|"),
                           QStringLiteral("test")}
            << "001";
        // An empty "adv=" stands for Cancel. The boxes keep their texts, so the earlier test still
        // counts.
        QTest::newRow("add: cancelled advanced changes nothing")
            << -1 << QStringList{name, words, url, QStringLiteral("test"), QStringLiteral("adv=")}
            << "00011";

        // An engine being edited already has an address, so a changed name is enough as long as
        // the address is untouched.
        QTest::newRow("edit: a new name alone enables")
            << 1 << QStringList{QStringLiteral("name=Lycos 2")} << "1";
        // Even an empty name enables OK. A blank name is refused only on the click, as
        // okRefusesABlankName shows.
        QTest::newRow("edit: clearing the name enables")
            << 1 << QStringList{QStringLiteral("name=")} << "1";
        // Once the address has changed, the name can no longer enable OK: only a test can.
        QTest::newRow("edit: new address disables, and the name then too")
            << 1
            << QStringList{QStringLiteral("url=http://lycos.example/?q=Seekstrip"),
                           QStringLiteral("name=Lycos 2")}
            << "00";
        // Unlike when adding, a name typed after the test turns OK off again if the address was
        // changed before. The steps give 0 for the address, 1 for the test, 0 for the name and 1
        // for the second test.
        QTest::newRow("edit: address, test, then the name disables again")
            << 1
            << QStringList{QStringLiteral("url=http://lycos.example/?q=Seekstrip"),
                           QStringLiteral("test"), QStringLiteral("name=Lycos 2"),
                           QStringLiteral("test")}
            << "0101";
        // A successful test enables OK by itself, even with nothing to store that differs.
        QTest::newRow("edit: test without any change enables")
            << 1 << QStringList{QStringLiteral("test")} << "1";
        QTest::newRow("edit: advanced counts as a change")
            << 1
            << QStringList{QStringLiteral("adv=http://lycos.example/?q=|"),
                           QStringLiteral("name=Lycos 2")}
            << "00";
        // The template is the Lycos address itself with "|" for the words. The name first enables
        // OK, and the answer from Advanced then turns it off although no text differs: the answer
        // counts, not a comparison.
        QTest::newRow("edit: advanced giving the same texts still counts")
            << 1
            << QStringList{QStringLiteral("name=Lycos 2"),
                           QStringLiteral(
                               "adv=http://search.lycos.com/srch/?lpv=1&query=|&x=33&y=7")}
            << "10";

        // This row and the three below it show that a keyword acts on OK as a name does: never
        // enough to add an engine, harmless after a test, enough alone for an edit, and powerless
        // once the address has changed.
        QTest::newRow("add: a keyword never enables")
            << -1 << QStringList{name, QStringLiteral("key=ex"), words, url} << "0000";
        QTest::newRow("add: a keyword after the test keeps OK")
            << -1 << QStringList{name, words, url, QStringLiteral("test"), QStringLiteral("key=ex")}
            << "00011";
        QTest::newRow("edit: a new keyword alone enables")
            << 1 << QStringList{QStringLiteral("key=ly")} << "1";
        QTest::newRow("edit: new address, then a keyword keeps OK off")
            << 1
            << QStringList{QStringLiteral("url=http://lycos.example/?q=Seekstrip"),
                           QStringLiteral("key=ly")}
            << "00";
    }

    void okFollowsTheEnablingTable() {
        QFETCH(int, index);
        QFETCH(QStringList, steps);
        QFETCH(QString, okAfterEachStep);

        auto dialog = Open(static_cast<qint16>(index));
        QVERIFY(dialog);
        QVERIFY(!dialog->OKButton->isEnabled());
        // Collected into one string, so that a failure shows the whole course of the row and not
        // just the first wrong step.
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
        QCOMPARE(env->shell.Addresses(),
                 QStringList{QStringLiteral("http://example.org/s?q=hello&x=1")});
        // The browser is started on behalf of the dialog, not of some other window.
        QCOMPARE(env->shell.opens.value(0).owner.data(), dialog.get());
        Do(dialog.get(), QStringLiteral("name=Example 2"));
        dialog->OKButton->click();
        QCOMPARE(Engines.size(), 3);
        // Words that prove no character set: a new engine reads UTF-8.
        QCOMPARE(Engines[2], (SearchEngine{QStringLiteral("Example 2"),
                                           QStringLiteral("http://example.org/s?q="),
                                           QStringLiteral("&x=1"), QueryCharset::Utf8}));
        QCOMPARE(Engines[0], Google);
        // Storing the new engine does not turn the dialog into an editor of it: the index stays at
        // -1.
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
        // The words are matched without regard to case, in letters and in hex digits alike. The
        // opened address is then built from the words as typed, so "caf%c3%a9" is found and
        // "Caf%C3%A9" is sent.
        QTest::newRow("add: words as typed, in the engine's character set")
            << -1 << "" << u"Caf\u00e9"_qs << "https://x.example/?q=caf%c3%a9&p"
            << "https://x.example/?q=Caf%C3%A9&p" << true;
        // ASCII letters are the same bytes in both sets, so the sample fits both. A new engine
        // then gets UTF-8, while an edited one keeps the set it had, as the rows below show.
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
        // The euro sign is the byte 80 in Windows-1252 but E2 82 AC in UTF-8, so "%80" can only be
        // the former, and it overrides the stored set.
        QTest::newRow("edit UTF-8: a Windows-1252 sample proves Windows-1252")
            << 2 << "" << u"\u20ac"_qs << "https://today.example/?q=%80"
            << "https://today.example/?q=%80" << false;
        // Windows-1252 has no byte for this character, so only the UTF-8 form can match.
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

        // Gives index 2 a UTF-8 engine to edit. It has to be in the list before Open, and it is
        // why the list holds 3 engines after an edit and 4 after an addition.
        Engines.append(Today);
        auto dialog = Open(static_cast<qint16>(index));
        if (index == -1)
            dialog->txtName->setText(QStringLiteral("New"));
        if (!adv.isEmpty())
            Do(dialog.get(), QStringLiteral("adv=") + adv);
        dialog->txtTerms->setText(words);
        // An empty "url" leaves the address as the editor or Advanced has filled it in.
        if (!url.isEmpty())
            dialog->txtURL->setText(url);
        Do(dialog.get(), QStringLiteral("test"));
        QCOMPARE(env->shell.Addresses(), QStringList{opened});
        QVERIFY(dialog->OKButton->isEnabled());
        dialog->OKButton->click();
        // Taken only after the click: an addition makes the list grow, which may move its elements
        // and leave an earlier reference dangling.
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
        QCOMPARE(dialog->Pending().Charset, QueryCharset::Windows1252);
        // Words and address both change, as the new words must occur in the new address for the
        // second test to succeed.
        Do(dialog.get(), QStringLiteral("terms=abc"));
        Do(dialog.get(), QStringLiteral("url=https://n.example/?q=abc"));
        Do(dialog.get(), QStringLiteral("test"));
        QCOMPARE(dialog->Pending().Charset, QueryCharset::Utf8);

        Engines.append(Today);
        auto edit = Open(2);
        Do(edit.get(), QStringLiteral("name=Today 2"));
        edit->OKButton->click();
        QCOMPARE(Engines[2], (SearchEngine{QStringLiteral("Today 2"), Today.UrlPrefix,
                                           QStringLiteral(""), QueryCharset::Utf8}));
    }

    void theTestAddressCarriesTheWordsAsTyped() {
        auto dialog = Open(-1);
        for (const char* step : {"name=X", "terms=Hello World",
                                 "url=http://x.org/?q=hello+world&q2=hello+world", "test"})
            Do(dialog.get(), QString::fromLatin1(step));
        QCOMPARE(env->shell.Addresses(),
                 QStringList{QStringLiteral("http://x.org/?q=Hello+World&q2=hello+world")});
        QCOMPARE(dialog->Pending().UrlPrefix, QStringLiteral("http://x.org/?q="));
        QCOMPARE(dialog->Pending().UrlSuffix, QStringLiteral("&q2=hello+world"));
        // The test changes none of the boxes.
        QCOMPARE(dialog->txtURL->text(),
                 QStringLiteral("http://x.org/?q=hello+world&q2=hello+world"));
    }

    // The first test fails for want of words, the second because "xyz" is not in the address.
    // Neither reaches the shell, yet the name read on the way is kept in Pending.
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
        QCOMPARE(dialog->Pending().Name, QStringLiteral("First"));
    }

    void editShowsTheEngineAndStoresANewNameWithTheOldAddress() {
        auto dialog = Open(1);
        QCOMPARE(dialog->txtName->text(), QStringLiteral("Lycos"));
        QCOMPARE(dialog->txtTerms->text(), QStringLiteral("Seekstrip"));
        // The sample address is built from the stored prefix, the word "Seekstrip" shown in the
        // terms box, and the stored suffix.
        QCOMPARE(dialog->txtURL->text(),
                 QStringLiteral("http://search.lycos.com/srch/?lpv=1&query=Seekstrip&x=33&y=7"));
        // The title is the same whether an engine is added or edited.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Search Engine"));
        Do(dialog.get(), QStringLiteral("name=Lycos Web"));
        dialog->OKButton->click();
        QCOMPARE(Engines.size(), 2);
        QCOMPARE(Engines[1],
                 (SearchEngine{QStringLiteral("Lycos Web"), Lycos.UrlPrefix, Lycos.UrlSuffix}));
    }

    void editTestCutsAtTheFirstPlaceOfTheTestWords() {
        Engines[1].UrlPrefix = QStringLiteral("http://seekstrip.example/?q=");
        auto dialog = Open(1);
        Do(dialog.get(), QStringLiteral("test"));
        dialog->OKButton->click();
        QCOMPARE(Engines[1].UrlPrefix, QStringLiteral("http://"));
        QCOMPARE(Engines[1].UrlSuffix, QStringLiteral(".example/?q=Seekstrip&x=33&y=7"));
    }

    // An edit changes the fields the editor shows and keeps every other one: an engine read
    // with fields from a later version keeps them through a new name and a new address.
    void editKeepsTheFieldsItDoesNotShow() {
        // The empty string in the middle checks that the fields also keep their places: dropping
        // it would move "ly" forward.
        Engines[1].UnknownFields = {QStringLiteral("icon.png"), QString(), QStringLiteral("ly")};
        auto dialog = Open(1);
        Do(dialog.get(), QStringLiteral("name=Lycos Web"));
        Do(dialog.get(), QStringLiteral("adv=http://l.example/?q=|&x=1"));
        Do(dialog.get(), QStringLiteral("test"));
        dialog->OKButton->click();
        QCOMPARE(Engines[1].Name, QStringLiteral("Lycos Web"));
        QCOMPARE(Engines[1].UrlPrefix, QStringLiteral("http://l.example/?q="));
        QCOMPARE(Engines[1].UnknownFields,
                 (QStringList{QStringLiteral("icon.png"), QString(), QStringLiteral("ly")}));
    }

    // Typing three blanks is a change and enables OK; the check comes with the click. After the
    // refusal the dialog still edits index 1, and the stored engine is untouched.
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

    // SetEnginesEmpty leaves one blank element in the list, not a list of size 0. The new engine
    // goes behind it, at index 1, and does not fill it.
    void addAfterTheEmptyStateKeepsTheBlankElementInFront() {
        modSearch::SetEnginesEmpty();
        auto dialog = Open(-1);
        for (const char* step : {"name=Google", "terms=zz", "url=http://g.example/?q=zz", "test"})
            Do(dialog.get(), QString::fromLatin1(step));
        dialog->OKButton->click();
        QCOMPARE(Engines.size(), 2);
        QCOMPARE(Engines[0], SearchEngine{});
        QCOMPARE(Engines[1],
                 (SearchEngine{QStringLiteral("Google"), QStringLiteral("http://g.example/?q="),
                               QStringLiteral(""), QueryCharset::Utf8}));
    }

    // The limit is checked on OK, not earlier: the sample test succeeds as usual, and the single
    // message comes from the click. The last element is still Google, so no entry was replaced to
    // make room.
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

    void keywordBoxShowsAndStoresTheKeyword() {
        Engines[1].Keyword = QStringLiteral("ly");
        auto dialog = Open(1);
        QCOMPARE(dialog->txtKeyword->text(), QStringLiteral("ly"));
        QVERIFY(!dialog->OKButton->isEnabled());
        // A typed "|" never reaches the box.
        Do(dialog.get(), QStringLiteral("key=l|y2"));
        QCOMPARE(dialog->txtKeyword->text(), QStringLiteral("ly2"));
        dialog->OKButton->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // Comparing the whole engine shows that the keyword is the only field the edit changed.
        SearchEngine expected = Lycos;
        expected.Keyword = QStringLiteral("ly2");
        QCOMPARE(Engines[1], expected);

        // Emptied, the engine has no keyword any more.
        auto again = Open(1);
        Do(again.get(), QStringLiteral("key="));
        again->OKButton->click();
        QCOMPARE(Engines[1], Lycos);

        auto added = Open(-1);
        // A keyword may begin with a sign such as "!"; the bad ones are listed in
        // okRefusesABadKeyword_data.
        for (const char* step :
             {"name=Example", "key=!ex", "terms=hello", "url=https://e.example/?q=hello", "test"})
            Do(added.get(), QString::fromLatin1(step));
        added->OKButton->click();
        QCOMPARE(Engines.last().Keyword, QStringLiteral("!ex"));
    }

    // A keyword OK refuses: the message says why, and the dialog stays open with nothing
    // stored. Google (0) has the keyword "gg".
    void okRefusesABadKeyword_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("message");

        // Keywords are compared without regard to case, so "GG" collides with "gg". The message
        // quotes the keyword as typed and names the engine that has it.
        QTest::newRow("taken, in another case")
            << "GG"
            << "The keyword \"GG\" is already used by the search engine \"Google\".";
        QTest::newRow("a blank") << "l y"
                                 << "A keyword cannot contain blanks.";
        // A blank at the end is refused like one in the middle; it is not trimmed away.
        QTest::newRow("a blank behind") << "ly "
                                        << "A keyword cannot contain blanks.";
        // One character more than the 32 allowed.
        QTest::newRow("too long") << QString(33, u'x')
                                  << "A keyword can be at most 32 characters long.";
        QTest::newRow("a scheme") << "ftp:"
                                  << "A keyword cannot end in \":\", as the start of an address "
                                     "such as \"http:\" does.";
    }

    void okRefusesABadKeyword() {
        QFETCH(QString, keyword);
        QFETCH(QString, message);

        // Set before the copy below is taken and before the dialog opens, so that a later
        // difference from "before" can only come from the editor.
        Engines[0].Keyword = QStringLiteral("gg");
        const QList<SearchEngine> before = Engines;
        auto dialog = Open(1);
        Do(dialog.get(), QStringLiteral("key=") + keyword);
        // A bad keyword does not turn OK off while it is typed; it is judged on the click.
        QVERIFY(dialog->OKButton->isEnabled());
        dialog->OKButton->click();
        QCOMPARE(env->dialogs.messages.size(), 1);
        QCOMPARE(env->dialogs.messages[0].text, message);
        QCOMPARE(env->dialogs.messages[0].icon, platform::MsgIcon::Exclamation);
        QVERIFY(env->dialogs.messages[0].caption.isEmpty()); // the program's title
        QCOMPARE(Engines, before);
        QCOMPARE(dialog->EditIndex(), qint16(1));
        QVERIFY(dialog->result() != int(QDialog::Accepted));
        QVERIFY(dialog->OKButton->isEnabled());
        // Mended, the same OK stores it.
        Do(dialog.get(), QStringLiteral("key=ly"));
        dialog->OKButton->click();
        QCOMPARE(Engines[1].Keyword, QStringLiteral("ly"));
    }

    // The blank form an engine is stored with: learned from a sample the user typed, kept
    // by a test of the editor's own address, and "+" after "Advanced...". Engine 1 (Lycos)
    // is edited; "%" marks an engine stored with "%20" for a blank.
    void learnsTheBlankFormFromTheSample_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("blank");

        // The words stand in the address as "big%20cat", so the sample itself shows the form the
        // site uses.
        QTest::newRow("add: %20 between the words")
            << -1
            << QStringList{QStringLiteral("name=E"), QStringLiteral("terms=big cat"),
                           QStringLiteral("url=https://e.example/find?q=big%20cat&n=1"),
                           QStringLiteral("test")}
            << "https://e.example/find?q=big%20cat&n=1"
            << "%20";
        // One word has no blank to learn from, so its place decides: it stands in the path, with
        // no "?" before it, and there a blank is written "%20".
        QTest::newRow("add: a word in the path")
            << -1
            << QStringList{QStringLiteral("name=E"), QStringLiteral("terms=cat"),
                           QStringLiteral("url=https://e.example/wiki/cat"), QStringLiteral("test")}
            << "https://e.example/wiki/cat"
            << "%20";
        QTest::newRow("add: plus between the words")
            << -1
            << QStringList{QStringLiteral("name=E"), QStringLiteral("terms=big cat"),
                           QStringLiteral("url=https://e.example/?q=big+cat"),
                           QStringLiteral("test")}
            << "https://e.example/?q=big+cat"
            << "+";
        // Nobody typed this address as a sample, so its place teaches nothing: the engine gets "+"
        // even though the word is in the path, unlike in the row "a word in the path".
        QTest::newRow("add: advanced keeps plus, also in the path")
            << -1
            << QStringList{QStringLiteral("name=E"), QStringLiteral("adv=https://e.example/wiki/|"),
                           QStringLiteral("test")}
            << "https://e.example/wiki/Seekstrip"
            << "+";
        // The address typed over the one from Advanced is a sample again, so the rule for the path
        // applies and gives "%20".
        QTest::newRow("add: a sample typed after advanced teaches again")
            << -1
            << QStringList{QStringLiteral("name=E"), QStringLiteral("adv=https://e.example/?q=|"),
                           QStringLiteral("url=https://e.example/wiki/Seekstrip"),
                           QStringLiteral("test")}
            << "https://e.example/wiki/Seekstrip"
            << "%20";
        // The editor built this address itself, so testing it proves nothing new, and the stored
        // form stays.
        QTest::newRow("edit: a test of the shown address keeps the form")
            << 1 << QStringList{QStringLiteral("test")}
            << "http://search.lycos.com/srch/?lpv=1&query=Seekstrip&x=33&y=7"
            << "%20";
        // "a+b" shows the form openly and replaces the stored "%20".
        QTest::newRow("edit: a new sample with plus")
            << 1
            << QStringList{QStringLiteral("terms=a b"),
                           QStringLiteral("url=http://search.lycos.com/?query=a+b"),
                           QStringLiteral("test")}
            << "http://search.lycos.com/?query=a+b"
            << "+";
        // A single word after the "?" fits both forms, so the engine keeps the one it had.
        QTest::newRow("edit: a new one-word sample after the ? keeps the form")
            << 1
            << QStringList{QStringLiteral("url=http://search.lycos.com/?query=Seekstrip"),
                           QStringLiteral("test")}
            << "http://search.lycos.com/?query=Seekstrip"
            << "%20";
    }

    void learnsTheBlankFormFromTheSample() {
        QFETCH(int, index);
        QFETCH(QStringList, steps);
        QFETCH(QString, opened);
        QFETCH(QString, blank);

        // Set before Open, and different from the "+" a new sample can teach, so that the rows for
        // editing can tell a kept form from a learned one.
        Engines[1].Blank = modSearch::BlankForm::Percent20;
        auto dialog = Open(static_cast<qint16>(index));
        for (const QString& step : steps)
            Do(dialog.get(), step);
        QCOMPARE(env->shell.Addresses(), QStringList{opened});
        dialog->OKButton->click();
        const SearchEngine& stored = index == -1 ? Engines.last() : Engines.at(index);
        // The row's text is turned into the enum here and into the expected address below: "x y"
        // must become "x%20y" or "x+y".
        QCOMPARE(stored.Blank,
                 blank == u"%20"_qs ? modSearch::BlankForm::Percent20 : modSearch::BlankForm::Plus);
        // Its searches write a blank that way.
        QVERIFY(modSearch::SearchAddress(stored, QStringLiteral("x y"))
                    .contains(QStringLiteral("x") + (blank == u"%20"_qs ? u"%20"_qs : u"+"_qs) +
                              QStringLiteral("y")));
    }
};

QTEST_MAIN(tst_frmAddEngineEasy)
#include "tst_frmAddEngineEasy.moc"
