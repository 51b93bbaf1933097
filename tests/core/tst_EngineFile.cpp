/*
 * Checks how the list of search engines is read from its file, changed in memory and written back,
 * one engine a line with its fields parted by "|". The data-driven tests write raw bytes, call
 * LoadEngines, compare the global Engines, then call SaveEngines and compare the bytes on disk.
 * The others fill Engines themselves to test editing, the search for the default engine, the
 * adding of popular engines and the size limit. Because Engines and AppSettings are global, each
 * test and each data row starts from a new CoreFixture.
 */
#include "CoreFixture.h"
#include "core/EngineListModel.h"

#include <algorithm>
#include <memory>

using namespace modSearch;

namespace {
// The exact bytes expected both when LoadEngines finds no file and when the built-in list is
// saved. An engine without a suffix still ends in "|", and no fourth field is written because
// these engines use Windows-1252.
const QByteArray BuiltInFile =
    "AltaVista|http://www.altavista.com/cgi-bin/query?pg=q&spage=search%2Fresults.htm&q=|"
    "&stype=stext\r\n"
    "Excite|http://search.excite.com/search.gw?|\r\n"
    "Google|http://www.google.com/search?q=|\r\n"
    "HotBot|http://www.hotbot.com/?MT=|&SM=MC&DV=0&LG=any&DC=10&DE=2&AM1=MC\r\n"
    "Lycos|http://search.lycos.com/srch/?lpv=1&loc=searchhp&query=|&x=33&y=7\r\n"
    "Yahoo|http://search.yahoo.com/bin/search?p=|\r\n";

// What an empty line or an empty file loads as, and what stays in the list when its only engine is
// removed.
const SearchEngine Empty{};
constexpr auto Utf8 = QueryCharset::Utf8;
constexpr auto Cp1252 = QueryCharset::Windows1252;

// Builds the lines SaveEngines should write for engines that are UTF-8 and have no suffix, blank
// form, icon or unknown fields; none of these is looked at here. The keyword comes before the
// suggestion address, as in the file. Since toLatin1 makes the bytes, the fields must hold nothing
// beyond Latin-1.
QByteArray PopularLines(const QList<SearchEngine>& engines) {
    QByteArray bytes;
    for (const SearchEngine& e : engines)
        bytes +=
            (e.Name + u'|' + e.UrlPrefix + u"||utf-8"_qs +
             (e.Keyword.isEmpty() ? QString() : u"|keyword="_qs + e.Keyword) +
             (e.SuggestUrl.isEmpty() ? QString() : u"|suggest="_qs + e.SuggestUrl) + u"\r\n"_qs)
                .toLatin1();
    return bytes;
}
} // namespace

class tst_EngineFile : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

  private slots:
    void init() { core = std::make_unique<CoreFixture>(); }
    // The fixture must go here and not wait for the next init: the assignment there builds the new
    // fixture before it destroys the old one, whose destructor would then reset the state just set
    // up.
    void cleanup() { core.reset(); }

    void noFileGivesTheBuiltInEngines() {
        LoadEngines();
        QCOMPARE(Engines.size(), 6);
        QCOMPARE(Engines[0].Name, u"AltaVista"_qs);
        QCOMPARE(Engines[5].UrlPrefix, u"http://search.yahoo.com/bin/search?p="_qs);
        // Loading without a file also creates it, so the built-in engines are on disk before any
        // save is asked for.
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), BuiltInFile);
        for (const SearchEngine& engine : Engines)
            QCOMPARE(engine.Charset, Cp1252);
    }

    // Each row gives the bytes to load, the engines expected in memory and the bytes a save then
    // writes. The last differ from the first wherever saving brings a line into its standard form
    // or leaves an engine out.
    void lines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<SearchEngine>>("engines");
        QTest::addColumn<QByteArray>("saved");
        // An empty file counts as one empty line: it gives a single empty engine, neither an empty
        // list nor the built-in engines. That engine has no name, so the save writes nothing.
        QTest::newRow("empty file") << QByteArray() << QList<SearchEngine>{Empty} << QByteArray();
        QTest::newRow("three pieces, suffix empty")
            << QByteArray("G|http://g/?q=|\r\n")
            << QList<SearchEngine>{{QStringLiteral("G"), QStringLiteral("http://g/?q="),
                                    QStringLiteral("")}}
            << QByteArray("G|http://g/?q=|\r\n");
        // The fourth piece "x" names no known charset, so it is dropped and the engine is
        // Windows-1252. The fifth, "y", goes to UnknownFields. The save writes an empty fourth
        // field so that "y" stays in fifth place.
        QTest::newRow("more than three pieces: a fourth of no meaning dropped, later ones kept")
            << QByteArray("A|p|s|x|y\r\n")
            << QList<SearchEngine>{{QStringLiteral("A"),
                                    QStringLiteral("p"),
                                    QStringLiteral("s"),
                                    Cp1252,
                                    {QStringLiteral("y")}}}
            << QByteArray("A|p|s||y\r\n");
        QTest::newRow("fourth field utf-8")
            << QByteArray("D|https://d/?q=||utf-8\r\nS|p|&x=1|utf-8\r\n")
            << QList<SearchEngine>{{QStringLiteral("D"), QStringLiteral("https://d/?q="),
                                    QStringLiteral(""), Utf8},
                                   {QStringLiteral("S"), QStringLiteral("p"),
                                    QStringLiteral("&x=1"), Utf8}}
            << QByteArray("D|https://d/?q=||utf-8\r\nS|p|&x=1|utf-8\r\n");
        QTest::newRow("fourth field in any letter case, written in small letters")
            << QByteArray("A|p||UTF-8\r\nB|p||Utf-8\r\n")
            << QList<SearchEngine>{{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral(""),
                                    Utf8},
                                   {QStringLiteral("B"), QStringLiteral("p"), QStringLiteral(""),
                                    Utf8}}
            << QByteArray("A|p||utf-8\r\nB|p||utf-8\r\n");
        QTest::newRow("pieces after utf-8 kept") << QByteArray("A|p|s|utf-8|x\r\n")
                                                 << QList<SearchEngine>{{QStringLiteral("A"),
                                                                         QStringLiteral("p"),
                                                                         QStringLiteral("s"),
                                                                         Utf8,
                                                                         {QStringLiteral("x")}}}
                                                 << QByteArray("A|p|s|utf-8|x\r\n");
        // Blanks and tabs are trimmed around the fourth field only; the name, prefix and suffix
        // keep theirs, as a later row shows.
        QTest::newRow("blanks around the fourth field")
            << QByteArray("A|p|s| utf-8\r\nB|p|s|utf-8 \r\nC|p|s|\tUTF-8  \r\n")
            << QList<SearchEngine>{{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("s"),
                                    Utf8},
                                   {QStringLiteral("B"), QStringLiteral("p"), QStringLiteral("s"),
                                    Utf8},
                                   {QStringLiteral("C"), QStringLiteral("p"), QStringLiteral("s"),
                                    Utf8}}
            << QByteArray("A|p|s|utf-8\r\nB|p|s|utf-8\r\nC|p|s|utf-8\r\n");
        // A blank inside the word is not trimmed away, so "utf -8" is no match. On line D the
        // "utf-8" is the third piece and therefore the suffix, which is why it is saved back while
        // the unknown fourth fields of A and B vanish.
        QTest::newRow("any other fourth field is Windows-1252")
            << QByteArray("A|p|s|utf8\r\nB|p|s|utf -8\r\nC|p|s|\r\nD|p|utf-8\r\n")
            << QList<SearchEngine>{{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("s"),
                                    Cp1252},
                                   {QStringLiteral("B"), QStringLiteral("p"), QStringLiteral("s"),
                                    Cp1252},
                                   {QStringLiteral("C"), QStringLiteral("p"), QStringLiteral("s"),
                                    Cp1252},
                                   {QStringLiteral("D"), QStringLiteral("p"),
                                    QStringLiteral("utf-8"), Cp1252}}
            << QByteArray("A|p|s\r\nB|p|s\r\nC|p|s\r\nD|p|utf-8\r\n");
        // The encoding is judged line by line: a lone \xe9 is not valid UTF-8 and is read as
        // Windows-1252, while \xc3\xa9 is read as UTF-8, and both give the same letter. The second
        // engine is saved with \xe9 although its fourth field is utf-8, so that field does not
        // decide how the line itself is stored.
        QTest::newRow("both kinds, accented names")
            << QByteArray("Caf\xe9|http://c/?q=|\r\nCaf\xc3\xa9 2|https://c/?q=||utf-8\r\n")
            << QList<SearchEngine>{{u"Caf\u00e9"_qs, QStringLiteral("http://c/?q="),
                                    QStringLiteral(""), Cp1252},
                                   {u"Caf\u00e9 2"_qs, QStringLiteral("https://c/?q="),
                                    QStringLiteral(""), Utf8}}
            << QByteArray("Caf\xe9|http://c/?q=|\r\nCaf\xe9 2|https://c/?q=||utf-8\r\n");
        // Missing pieces are filled with empty strings, and the blank third line becomes an empty
        // engine, but the line end that closes the file does not start a fourth. Only A is saved,
        // because B has no prefix.
        QTest::newRow("fewer than three pieces")
            << QByteArray("A|p\r\nB\r\n\r\n")
            << QList<SearchEngine>{{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("")},
                                   {QStringLiteral("B"), QStringLiteral(""), QStringLiteral("")},
                                   Empty}
            << QByteArray("A|p|\r\n");
        // A name or prefix made up of blanks alone counts as missing when saving. The prefix " x "
        // has something in it and is written with its blanks.
        QTest::newRow("blank name or prefix kept in memory, not saved")
            << QByteArray("|p|s\r\n  |p|s\r\nN|  |s\r\nOk| x |\r\n")
            << QList<SearchEngine>{{QStringLiteral(""), QStringLiteral("p"), QStringLiteral("s")},
                                   {QStringLiteral("  "), QStringLiteral("p"), QStringLiteral("s")},
                                   {QStringLiteral("N"), QStringLiteral("  "), QStringLiteral("s")},
                                   {QStringLiteral("Ok"), QStringLiteral(" x "),
                                    QStringLiteral("")}}
            << QByteArray("Ok| x |\r\n");
        QTest::newRow("fields kept untrimmed")
            << QByteArray(" My Engine | http://x/?q= | &a=1 \r\n")
            << QList<SearchEngine>{{QStringLiteral(" My Engine "), QStringLiteral(" http://x/?q= "),
                                    QStringLiteral(" &a=1 ")}}
            << QByteArray(" My Engine | http://x/?q= | &a=1 \r\n");
        QTest::newRow("LF and no last line end")
            << QByteArray("A|p|s\nB|q|t")
            << QList<SearchEngine>{{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("s")},
                                   {QStringLiteral("B"), QStringLiteral("q"), QStringLiteral("t")}}
            << QByteArray("A|p|s\r\nB|q|t\r\n");
        // The character of the second line does not exist in Windows-1252, so its line is written
        // as UTF-8 next to a Windows-1252 line in the same file.
        QTest::newRow("Windows-1252 and UTF-8 lines")
            << QByteArray("Caf\xe9|http://c/?q=|\r\n\xe6\x9d\xb1|http://t/?q=|\r\n")
            << QList<SearchEngine>{{u"Caf\u00e9"_qs, QStringLiteral("http://c/?q="),
                                    QStringLiteral("")},
                                   {u"\u6771"_qs, QStringLiteral("http://t/?q="),
                                    QStringLiteral("")}}
            << QByteArray("Caf\xe9|http://c/?q=|\r\n\xe6\x9d\xb1|http://t/?q=|\r\n");
    }
    void lines() {
        QFETCH(QByteArray, file);
        QFETCH(QList<SearchEngine>, engines);
        QFETCH(QByteArray, saved);
        // Puts the six built-in engines in memory first, so that the comparison below also proves
        // that loading replaces the list and does not add to it.
        LoadDefaultEngines();
        CoreFixture::Write(EnginesFilePath(), file);
        LoadEngines();
        QCOMPARE(Engines, engines);
        QCOMPARE(CoreFixture::Read(EnginesFilePath()),
                 file); // loading an existing file never writes
        SaveEngines();
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), saved);
        QVERIFY(core->failures.isEmpty());
    }

    // Fields a later version wrote after the fourth: kept in their order, empty ones too,
    // and written back as read; the fourth field is written as before ("utf-8", or nothing
    // on a Windows-1252 engine), empty in front of later fields.
    void unknownFieldsKept_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QStringList>>("unknownFields");
        QTest::addColumn<QByteArray>("saved");
        // A marker for rows whose file must come back byte for byte; unknownFieldsKept swaps it
        // for the row's own input.
        const QByteArray same = "<same>";
        // After the fourth field come four more: "icon.png", an empty one, "kw" and another empty
        // one made by the closing "|". Dropping either empty one would change the line on the next
        // save.
        QTest::newRow("UTF-8 engine, empty fields between and at the end")
            << QByteArray("A|p|s|utf-8|icon.png||kw|\r\n")
            << QList<QStringList>{{u"icon.png"_qs, u""_qs, u"kw"_qs, u""_qs}} << same;
        QTest::newRow("one empty later field")
            << QByteArray("A|p||utf-8|\r\n") << QList<QStringList>{{u""_qs}} << same;
        QTest::newRow("Windows-1252 engine with later fields")
            << QByteArray("A|p|s||x|y\r\nCaf\xe9|p|s||\xe9t\xe9\r\n")
            << QList<QStringList>{{u"x"_qs, u"y"_qs}, {u"\u00e9t\u00e9"_qs}} << same;
        QTest::newRow("UTF-8 line with later fields")
            << QByteArray("\xe6\x9d\xb1|p|s|utf-8|\xe6\x9d\xb1\r\n")
            << QList<QStringList>{{u"\u6771"_qs}} << same;
        // The unreadable "utf8" is not kept, but its place is. Without the empty field, "x" would
        // move up to fourth place and be taken for a charset on the next load. For B the one later
        // field is empty, which leaves two bars at the end.
        QTest::newRow("unknown fourth field written empty in front of later fields")
            << QByteArray("A|p|s|utf8|x\r\nB|p|s|utf -8|\r\n")
            << QList<QStringList>{{u"x"_qs}, {u""_qs}} << QByteArray("A|p|s||x\r\nB|p|s||\r\n");
        QTest::newRow("no later fields: the line as before")
            << QByteArray("A|p|s|utf8\r\nB|p|s|\r\nC|p|s|UTF-8\r\nD|p|s\r\n")
            << QList<QStringList>{{}, {}, {}, {}}
            << QByteArray("A|p|s\r\nB|p|s\r\nC|p|s|utf-8\r\nD|p|s\r\n");
        // Both engines are in memory with their fields, as the two lists show. The save leaves out
        // the first because its name is blank, and its "x" must not end up on another line.
        QTest::newRow("unusable engine left out with its fields")
            << QByteArray(" |p|s||x\r\nA|p|s||y\r\n") << QList<QStringList>{{u"x"_qs}, {u"y"_qs}}
            << QByteArray("A|p|s||y\r\n");
    }
    void unknownFieldsKept() {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, unknownFields);
        QFETCH(QByteArray, saved);
        CoreFixture::Write(EnginesFilePath(), file);
        LoadEngines();
        // A failed QCOMPARE leaves the test function, so this check also keeps unknownFields.at(i)
        // below within range.
        QCOMPARE(Engines.size(), unknownFields.size());
        for (qsizetype i = 0; i < Engines.size(); ++i)
            QCOMPARE(Engines.at(i).UnknownFields, unknownFields.at(i));
        SaveEngines();
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), saved == "<same>" ? file : saved);
        // What a save wrote, the next load and save keep the same way.
        const QByteArray written = CoreFixture::Read(EnginesFilePath());
        LoadEngines();
        SaveEngines();
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), written);
    }

    // The name=value pairs this version knows fill the engine's fields and are written in
    // one order, after the fourth field and before the fields it does not know.
    void knownPairs_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<SearchEngine>("engine");
        QTest::addColumn<QByteArray>("saved");
        // Here too, "<same>" stands for a save that gives back the bytes of the input.
        const QByteArray same = "<same>";
        SearchEngine all{u"W"_qs, u"https://w/?q="_qs, u""_qs, Utf8};
        all.Keyword = u"!w"_qs;
        all.Blank = BlankForm::Percent20;
        // Only the first "=" parts a pair's name from its value. The address has more of them, as
        // in "x=a=b", and they must stay in it unchanged.
        all.SuggestUrl = u"https://w/s?q={searchTerms}&x=a=b"_qs;
        all.IconFile = u"w.png"_qs;
        // This row is already in the order the save uses: keyword, space, suggest, icon.
        // BlankForm::Percent20 is the form written as "space=%20".
        QTest::newRow("every known pair")
            << QByteArray("W|https://w/?q=||utf-8|keyword=!w|space=%20|"
                          "suggest=https://w/s?q={searchTerms}&x=a=b|icon=w.png\r\n")
            << all << same;
        // The first keyword fills the field; the second, "keyword=k2", is kept whole among the
        // unknown fields, behind "later=1" as in the file. On saving, the known pairs move to the
        // front, so the icon that was read first is written after the keyword.
        SearchEngine mixed{u"A"_qs, u"p"_qs, u"s"_qs, Cp1252, {u"later=1"_qs, u"keyword=k2"_qs}};
        mixed.Keyword = u"k"_qs;
        mixed.IconFile = u"a.png"_qs;
        QTest::newRow("pairs in another order, a second keyword and an unknown pair kept")
            << QByteArray("A|p|s||icon=a.png|later=1|keyword=k|keyword=k2\r\n") << mixed
            << QByteArray("A|p|s||keyword=k|icon=a.png|later=1|keyword=k2\r\n");
        // A known name does not make a pair known when its value cannot be used. Both pairs go to
        // UnknownFields, so Blank and IconFile keep their defaults and the text still survives a
        // save.
        SearchEngine odd{u"A"_qs, u"p"_qs, u"s"_qs, Cp1252, {u"space=+"_qs, u"icon="_qs}};
        QTest::newRow("a blank form this version cannot read and an empty icon kept as read")
            << QByteArray("A|p|s||space=+|icon=\r\n") << odd << same;
        // The suffix and the fourth field are both empty, hence the three bars in a row before the
        // pair. The accented keyword is stored as the single byte \xe9, like the name.
        SearchEngine latin{u"Caf\u00e9"_qs, u"p"_qs, u""_qs, Cp1252};
        latin.Keyword = u"caf\u00e9"_qs;
        QTest::newRow("Windows-1252 engine with a pair: empty fourth field")
            << QByteArray("Caf\xe9|p|||keyword=caf\xe9\r\n") << latin << same;
    }
    void knownPairs() {
        QFETCH(QByteArray, file);
        QFETCH(SearchEngine, engine);
        QFETCH(QByteArray, saved);
        CoreFixture::Write(EnginesFilePath(), file);
        LoadEngines();
        // Checked first because at(0) needs an engine to be there.
        QCOMPARE(Engines.size(), 1);
        QCOMPARE(Engines.at(0), engine);
        SaveEngines();
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), saved == "<same>" ? file : saved);
    }

    void roundTrip() {
        LoadDefaultEngines();
        // The accented name and the "=" signs in the prefix must survive the trip, as must the
        // UTF-8 setting of the next engine.
        QVERIFY(AppendEngine({u"Pipe-free \u00e9"_qs, u"http://e/?a=1&q="_qs, u"&x"_qs}));
        QVERIFY(AppendEngine({u"Today"_qs, u"https://t/?q="_qs, QString(), Utf8}));
        const QList<SearchEngine> before = Engines;
        SaveEngines();
        // Empties the memory so that the final comparison can only succeed with engines read from
        // the file.
        SetEnginesEmpty();
        LoadEngines();
        QCOMPARE(Engines, before);
    }

    // A line break written as it stands would split one engine into two lines on the next load.
    // Each character is replaced by itself, so "\r\n" turns into two blanks.
    void lineBreakInAFieldIsWrittenAsBlank() {
        Engines = {{u"A\nB"_qs, u"http://x/\r\n"_qs, u"s"_qs}};
        SaveEngines();
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), QByteArray("A B|http://x/  |s\r\n"));
    }

    // The index 0 can mean either a match on the first engine or no match at all, so a caller
    // cannot tell the two apart from the result. Equal names give the later index: "A" is at 0 and
    // 2, and 2 is returned. The empty name in the last row finds the engine without a name at 3.
    void findDefaultEngine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint16>("index");
        QTest::newRow("match") << u"B"_qs << qint16(1);
        QTest::newRow("last of equal names wins") << u"A"_qs << qint16(2);
        QTest::newRow("case-sensitive") << u"b"_qs << qint16(0);
        QTest::newRow("no match") << u"Z"_qs << qint16(0);
        QTest::newRow("empty matches empty name") << QString() << qint16(3);
    }
    void findDefaultEngine() {
        QFETCH(QString, name);
        QFETCH(qint16, index);
        Engines = {{QStringLiteral("A"), QStringLiteral("p"), QStringLiteral("")},
                   {QStringLiteral("B"), QStringLiteral("p"), QStringLiteral("")},
                   {QStringLiteral("A"), QStringLiteral("q"), QStringLiteral("")},
                   {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}};
        AppSettings.DefaultEngine = name;
        QCOMPARE(FindDefaultEngine(), index);
    }

    void editing() {
        Engines = {{QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("")},
                   {QStringLiteral("2"), QStringLiteral("p"), QStringLiteral("")},
                   {QStringLiteral("3"), QStringLiteral("p"), QStringLiteral("")},
                   {QStringLiteral("4"), QStringLiteral("p"), QStringLiteral("")},
                   {QStringLiteral("5"), QStringLiteral("p"), QStringLiteral("")}};
        // Indexes count from 0, so this removes the engine named "3", and the later ones move up
        // one place.
        RemoveEngine(2);
        QCOMPARE(Engines, (QList<SearchEngine>{
                              {QStringLiteral("1"), QStringLiteral("p"), QStringLiteral("")},
                              {QStringLiteral("2"), QStringLiteral("p"), QStringLiteral("")},
                              {QStringLiteral("4"), QStringLiteral("p"), QStringLiteral("")},
                              {QStringLiteral("5"), QStringLiteral("p"), QStringLiteral("")}}));
        ReplaceEngine(0, {u"X"_qs, u"q"_qs, u"s"_qs, Utf8});
        QCOMPARE(Engines[0], (SearchEngine{QStringLiteral("X"), QStringLiteral("q"),
                                           QStringLiteral("s"), Utf8}));
        // The charset is replaced along with the texts, here from UTF-8 back to Windows-1252.
        ReplaceEngine(0, {u"X"_qs, u"q"_qs, u"s"_qs, Cp1252});
        QCOMPARE(Engines[0], (SearchEngine{QStringLiteral("X"), QStringLiteral("q"),
                                           QStringLiteral("s"), Cp1252}));
        QCOMPARE(Engines.size(), 4);
        RemoveEngine(99); // not an index: nothing happens
        ReplaceEngine(-1, {u"Y"_qs, u""_qs, u""_qs, Cp1252});
        QCOMPARE(Engines.size(), 4);
    }

    // Removing the only engine leaves an empty one in its place, so the list still has an element.
    // AppendEngine does not reuse that element: the new engine lands at index 1. The empty one is
    // not saved, so after a reload the same engine is at index 0, and an index remembered from
    // before would no longer fit.
    void removeOnlyThenAppend() {
        Engines = {{QStringLiteral("Only"), QStringLiteral("p"), QStringLiteral("")}};
        RemoveEngine(0);
        QCOMPARE(Engines, QList<SearchEngine>{Empty});
        QVERIFY(AppendEngine({u"New"_qs, u"http://n/?q="_qs, QString()}));
        QCOMPARE(Engines,
                 (QList<SearchEngine>{
                     Empty,
                     {QStringLiteral("New"), QStringLiteral("http://n/?q="), QStringLiteral("")}}));
        SaveEngines();
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), QByteArray("New|http://n/?q=|\r\n"));
        SetEnginesEmpty();
        LoadEngines();
        QCOMPARE(Engines,
                 (QList<SearchEngine>{
                     {QStringLiteral("New"), QStringLiteral("http://n/?q="), QStringLiteral("")}}));
    }

    // The user's own engine is replaced and not kept beside the built-in ones, and the saved file
    // has the same bytes as the one created when none exists.
    void resetToBuiltIn() {
        Engines = {{QStringLiteral("Mine"), QStringLiteral("p"), QStringLiteral("")}};
        LoadDefaultEngines();
        QCOMPARE(Engines.size(), 6);
        SaveEngines();
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), BuiltInFile);
    }

    void popularEnginesAreAppendedOnceWithoutTouchingTheList() {
        const QList<SearchEngine> popular = PopularEngines();
        QCOMPARE(popular.size(), 11);
        SearchEngine duckDuckGo{QStringLiteral("DuckDuckGo"),
                                QStringLiteral("https://duckduckgo.com/?q="), QStringLiteral(""),
                                Utf8};
        duckDuckGo.Keyword = QStringLiteral("!ddg");
        duckDuckGo.SuggestUrl =
            QStringLiteral("https://ac.duckduckgo.com/ac/?q={searchTerms}&type=list");
        QCOMPARE(popular.first(), duckDuckGo);
        // Every suggestion address is an https address with a place for the words.
        for (const SearchEngine& e : popular) {
            // An engine may have no suggestion address; the last one, GitHub, has none.
            if (!e.SuggestUrl.isEmpty()) {
                QVERIFY2(e.SuggestUrl.startsWith(u"https://"_qs), qPrintable(e.Name));
                QVERIFY2(e.SuggestUrl.contains(u"{searchTerms}"_qs), qPrintable(e.Name));
            }
        }
        QCOMPARE(popular.last(), (SearchEngine{QStringLiteral("GitHub"),
                                               QStringLiteral("https://github.com/search?q="),
                                               QStringLiteral(""),
                                               Utf8,
                                               {},
                                               QStringLiteral("!gh")}));
        // Pins both the keywords and the order of the engines, since they are joined in list
        // order.
        QStringList keywords;
        for (const SearchEngine& e : popular)
            keywords.append(e.Keyword);
        QCOMPARE(keywords.join(u' '),
                 u"!ddg !w !b !brave !sp !ecosia !qwant !wikt !osm !yt !gh"_qs);

        // A blank element, an engine of a popular name, one whose name differs in case.
        const SearchEngine myBing{QStringLiteral("Bing"), QStringLiteral("http://bing.example/?q="),
                                  QStringLiteral("&x"), Cp1252};
        const SearchEngine lowerCase{QStringLiteral("github"),
                                     QStringLiteral("http://gh.example/?q="), QStringLiteral(""),
                                     Cp1252};
        // Names are compared with letter case: "Bing" is already there and is passed over, while
        // "github" does not stop "GitHub" from being added. The list grows from 3 to 13 engines,
        // and the second call below adds nothing.
        Engines = {Empty, myBing, lowerCase};
        QVERIFY(AppendMissingEngines(popular));
        QList<SearchEngine> expected = {Empty, myBing, lowerCase};
        for (const SearchEngine& e : popular) {
            if (e.Name != u"Bing"_qs)
                expected.append(e);
        }
        QCOMPARE(Engines, expected);
        QVERIFY(AppendMissingEngines(popular));
        QCOMPARE(Engines, expected);

        SaveEngines();
        // The empty engine at the front has no line of its own in the file. mid(3) passes over the
        // three engines placed by hand and leaves the ten that were appended.
        QCOMPARE(CoreFixture::Read(EnginesFilePath()),
                 "Bing|http://bing.example/?q=|&x\r\ngithub|http://gh.example/?q=|\r\n" +
                     PopularLines(expected.mid(3)));
        QVERIFY(CoreFixture::Read(EnginesFilePath())
                    .contains("Wikipedia|https://en.wikipedia.org/w/index.php?search=||utf-8|"
                              "keyword=!w|suggest=https://en.wikipedia.org/w/api.php?action="
                              "opensearch&search={searchTerms}&namespace=0\r\n"));
    }

    // The keywords of today's engines: one that another engine has is left off (letter
    // case ignored), and an engine an earlier click added gets its keyword later; an
    // engine of the same name but another address, or with a keyword, is never touched.
    void popularKeywordsAreGivenWhereFree() {
        const QList<SearchEngine> popular = PopularEngines();
        // Returns a copy, so the changes made below do not reach the popular list. The search
        // result is used without a check, so the name asked for must be in that list.
        const auto named = [&popular](const QString& name) {
            return *std::find_if(popular.cbegin(), popular.cend(),
                                 [&name](const SearchEngine& e) { return e.Name == name; });
        };
        SearchEngine mine{u"Mine"_qs, u"http://mine.example/?q="_qs, QString()};
        mine.Keyword = u"!W"_qs;                        // Wikipedia's, in capitals
        SearchEngine oldDuck = named(u"DuckDuckGo"_qs); // added by an earlier version
        oldDuck.Keyword.clear();
        // An unknown field does not make this a different engine: it still gets its keyword, and
        // the field is kept.
        oldDuck.UnknownFields = {u"later=1"_qs};
        SearchEngine otherBing = named(u"Bing"_qs);
        otherBing.Keyword.clear();
        // A different suffix alone is enough to count as another address, so this engine stays
        // without a keyword even though its name and prefix match.
        otherBing.UrlSuffix = u"&cc=fr"_qs;
        SearchEngine ownYouTube = named(u"YouTube"_qs);
        ownYouTube.Keyword = u"yt"_qs;
        SearchEngine oldGitHub = named(u"GitHub"_qs); // keyword taken by Mine below
        oldGitHub.Keyword.clear();
        SearchEngine takesGh{u"Hub"_qs, u"http://hub.example/?q="_qs, QString()};
        // This engine stands after GitHub in the list and still keeps "!gh" from it, so the whole
        // list is searched for a keyword in use and not just the engines before.
        takesGh.Keyword = u"!GH"_qs;
        Engines = {mine, oldDuck, otherBing, ownYouTube, oldGitHub, takesGh};

        QVERIFY(AppendMissingEngines(popular));
        QCOMPARE(Engines.at(0), mine);
        QCOMPARE(Engines.at(1).Keyword, u"!ddg"_qs);
        QCOMPARE(Engines.at(1).UnknownFields, QStringList{u"later=1"_qs});
        QCOMPARE(Engines.at(2), otherBing);
        QCOMPARE(Engines.at(3), ownYouTube);
        QCOMPARE(Engines.at(4), oldGitHub);
        QCOMPARE(Engines.at(5), takesGh);
        QStringList appended;
        for (const SearchEngine& e : Engines.mid(6))
            appended.append(e.Name + u'=' + e.Keyword);
        // Four of the eleven popular engines are there by name, so seven are appended. Wikipedia
        // comes without a keyword because Mine has "!W", yet the engine itself is still added.
        QCOMPARE(appended,
                 (QStringList{u"Wikipedia="_qs, u"Brave Search=!brave"_qs, u"Startpage=!sp"_qs,
                              u"Ecosia=!ecosia"_qs, u"Qwant=!qwant"_qs, u"Wiktionary=!wikt"_qs,
                              u"OpenStreetMap=!osm"_qs}));
        // Once Mine lets "!w" go, a second click gives it to Wikipedia.
        Engines[0].Keyword.clear();
        const QList<SearchEngine> before = Engines;
        QVERIFY(AppendMissingEngines(popular));
        QCOMPARE(Engines.size(), before.size());
        // Index 6 is Wikipedia, the first of the engines appended after the six set up above.
        QCOMPARE(Engines.at(6).Keyword, u"!w"_qs);
    }

    void popularEnginesAllOrNothingAtTheLimit() {
        const QList<SearchEngine> popular = PopularEngines();
        // Leaves room for ten engines while eleven are missing, one too many. The call must then
        // fail without adding the ten that would fit.
        Engines = QList<SearchEngine>(
            MaxListEntries - 10,
            SearchEngine{QStringLiteral("e"), QStringLiteral("p"), QStringLiteral("")});
        QVERIFY(!AppendMissingEngines(popular));
        QCOMPARE(Engines.size(), MaxListEntries - 10);
        // The ones already there take no room.
        Engines.last() = popular.first();
        // DuckDuckGo now stands in the last place, so only ten are missing and they fill the list
        // exactly to its limit.
        QVERIFY(AppendMissingEngines(popular));
        QCOMPARE(Engines.size(), MaxListEntries);
        QCOMPARE(Engines.last(), popular.last());
    }

    void listLimit() {
        // One place is left: the first AppendEngine takes it, and the second returns false and
        // leaves the list as it was.
        Engines = QList<SearchEngine>(
            MaxListEntries - 1,
            SearchEngine{QStringLiteral("e"), QStringLiteral("p"), QStringLiteral("")});
        QVERIFY(AppendEngine({u"last"_qs, u"p"_qs, QString()}));
        QCOMPARE(Engines.size(), MaxListEntries);
        QVERIFY(!AppendEngine({u"one too many"_qs, u"p"_qs, QString()}));
        QCOMPARE(Engines.size(), MaxListEntries);
        QCOMPARE(Engines.last().Name, u"last"_qs);

        QByteArray file;
        // Writes three lines more than the list may hold. Loading keeps the first ones and drops
        // the rest, and as the names count from e0, the last one kept is numbered MaxListEntries -
        // 1.
        for (int i = 0; i < MaxListEntries + 3; ++i)
            file += "e" + QByteArray::number(i) + "|p|\r\n";
        CoreFixture::Write(EnginesFilePath(), file);
        LoadEngines();
        QCOMPARE(Engines.size(), MaxListEntries);
        QCOMPARE(Engines.last().Name, QStringLiteral("e%1").arg(MaxListEntries - 1));
    }
};

// This macro creates no application object, so the tests must not need one or its event loop.
QTEST_APPLESS_MAIN(tst_EngineFile)
#include "tst_EngineFile.moc"
