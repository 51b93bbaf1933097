/*
 * Checks how the settings table turns the global AppSettings into lines of key, pipe and value,
 * and back. Many tests put a state into AppSettings or bytes into the settings file, call
 * SaveSettings or LoadSettings, and compare the other side. Others feed the two text converters
 * directly, compute positions against a fake strip window, or pass a longer key list to the
 * functions in the settings namespace. AppSettings and the file are shared state, so a CoreFixture
 * is made before each data row and dropped after it.
 */
#include "../support/Fakes.h"
#include "CoreFixture.h"
#include "core/SettingsTable.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

using namespace modSearch;

namespace {

// A file of the nine lines only, as a first run writes it.
const QByteArray NineLines("T|0\r\nL|5844\r\nSM|False\r\nDB|True\r\nAOT|True\r\nLD|False\r\n"
                           "DCM|False\r\nBP|\r\nDE|AltaVista\r\n");

} // namespace

class tst_SettingsFile : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

  private slots:
    // Qt Test calls init before each data row, not just once per function, so whatever a row needs
    // must be set up within that row.
    void init() { core = std::make_unique<CoreFixture>(); }
    // The old fixture must be gone before init builds the next one: the assignment in init alone
    // would construct the new fixture first and destroy the old one afterwards.
    void cleanup() { core.reset(); }

    // Not every field of Settings{} is zero: KeepHistory starts as true, which is why saving such
    // a state gives no KH line.
    void zeroBeforeLoading() { QCOMPARE(AppSettings, Settings{}); }

    void saveWritesNineLinesInOrder() {
        // The values follow member order, not file order: LeftPos comes before TopPos although T
        // is written before L, and the last one is DCM's, which is written before BP and DE.
        // Members after the ninth keep their defaults, so no KH or SUG line appears.
        AppSettings = {-120, 45, true, false, true, false, u"C:\\a b|c.exe"_qs, u"Yahoo"_qs, true};
        SaveSettings();
        QCOMPARE(CoreFixture::Read(SettingsFilePath()),
                 QByteArray("T|45\r\nL|-120\r\nSM|True\r\nDB|False\r\nAOT|True\r\nLD|False\r\n"
                            "DCM|True\r\nBP|C:\\a b|c.exe\r\nDE|Yahoo\r\n"));
    }

    void roundTrip_data() {
        QTest::addColumn<Settings>("settings");
        QTest::newRow("zero") << Settings{};
        QTest::newRow("negative, empty path")
            << Settings{-120, -1, false, true, false, true, QString(), u"Google"_qs, false};
        // The texts carry what careless parsing would lose: outer blanks, a pipe inside the value
        // and characters outside ASCII. The integers are the two ends of qint32, so neither
        // writing nor the range check may clip them.
        QTest::newRow("extremes and text") << Settings{std::numeric_limits<qint32>::min(),
                                                       std::numeric_limits<qint32>::max(),
                                                       true,
                                                       true,
                                                       true,
                                                       true,
                                                       u"  /usr/bin/fire fox | x  "_qs,
                                                       u"caf\u00e9 \u6771"_qs,
                                                       true};
    }
    void roundTrip() {
        QFETCH(Settings, settings);
        AppSettings = settings;
        SaveSettings();
        // Clears memory between saving and loading, so that equal settings can only have come from
        // the file.
        AppSettings = {};
        LoadSettings();
        QCOMPARE(AppSettings, settings);
        QVERIFY(core->failures.isEmpty());
    }

    // A line break inside a value would end its line early, and the rest would be read as a line
    // of its own. Each break character becomes one blank, so CR LF between a and b leaves two
    // blanks, and the single LF between x and y leaves one.
    void lineBreakInTextIsWrittenAsBlank() {
        AppSettings.BrowserPath = u"a\r\nb"_qs;
        AppSettings.DefaultEngine = u"x\ny"_qs;
        SaveSettings();
        const QByteArray bytes = CoreFixture::Read(SettingsFilePath());
        QVERIFY(bytes.contains("\r\nBP|a  b\r\nDE|x y\r\n"));
        QCOMPARE(bytes.count('\n'), 9);
    }

    // One line on top of a known state; the field that changes and its value afterwards.
    void lines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Settings>("expected");

        // The nine values are all non-zero and non-empty, so a line that wrongly resets a field
        // shows up. lines() sets the same values again; the two lists must stay equal, because a
        // row that expects base means that nothing changed.
        Settings base{10, 20, true, true, true, true, u"path"_qs, u"engine"_qs, true};
        auto with = [&](auto change) {
            Settings s = base;
            change(s);
            return s;
        };
        QTest::newRow("lower-case key skipped") << QByteArray("l|100\r\n") << base;
        QTest::newRow("unknown key skipped") << QByteArray("XYZ|1\r\n") << base;
        QTest::newRow("empty line skipped") << QByteArray("\r\n") << base;
        // Both lines are beginnings of known prefixes, "AOT|" and "L|". Matching must cope with a
        // line shorter than the prefix, and a key without its pipe does not count.
        QTest::newRow("line shorter than prefix") << QByteArray("AO\r\nL\r\n") << base;
        QTest::newRow("pipe in path")
            << QByteArray("BP|/opt/a|b c\r\n")
            << with([](Settings& s) { s.BrowserPath = QStringLiteral("/opt/a|b c"); });
        QTest::newRow("empty path")
            << QByteArray("BP|\r\n") << with([](Settings& s) { s.BrowserPath.clear(); });
        QTest::newRow("key twice, last wins")
            << QByteArray("T|5\r\nT|7\r\n") << with([](Settings& s) { s.TopPos = 7; });
        QTest::newRow("negative") << QByteArray("L|-120\r\n")
                                  << with([](Settings& s) { s.LeftPos = -120; });
        QTest::newRow("AOT|false")
            << QByteArray("AOT|false\r\n") << with([](Settings& s) { s.AlwaysOnTop = false; });
        QTest::newRow("AOT|FALSE")
            << QByteArray("AOT|FALSE\r\n") << with([](Settings& s) { s.AlwaysOnTop = false; });
        QTest::newRow("AOT|0") << QByteArray("AOT|0\r\n")
                               << with([](Settings& s) { s.AlwaysOnTop = false; });
        // AlwaysOnTop is already on in base, so the first line switches it off. Without that, an
        // ignored line would look the same as one that worked.
        QTest::newRow("AOT|1 after false") << QByteArray("AOT|0\r\nAOT|1\r\n") << base;
        QTest::newRow("AOT|true after false") << QByteArray("AOT|False\r\nAOT|true\r\n") << base;
        QTest::newRow("AOT|TRUE after false") << QByteArray("AOT|False\r\nAOT|TRUE\r\n") << base;
        // Neither "yes" nor an empty value turns the field off; it stays true as it was. The DB
        // line after them shows that reading goes on.
        QTest::newRow("boolean that does not convert")
            << QByteArray("SM|yes\r\nSM|\r\nDB|False\r\n")
            << with([](Settings& s) { s.UseDefaultBrowser = false; });
        // Letters, an empty value and a number beyond qint32 each leave LeftPos at 10.
        QTest::newRow("integer that does not convert, reading goes on")
            << QByteArray("L|abc\r\nL|\r\nL|99999999999\r\nT|3\r\n")
            << with([](Settings& s) { s.TopPos = 3; });
        // Blanks and tabs around a number are dropped, and a half goes to the even neighbour: 2.5
        // gives 2 and -3.5 gives -4.
        QTest::newRow("integer with blanks and fraction")
            << QByteArray("L| 2.5 \r\nT|\t-3.5\r\n") << with([](Settings& s) {
                   s.LeftPos = 2;
                   s.TopPos = -4;
               });
        QTest::newRow("text value kept exactly")
            << QByteArray("DE|  Goo gle \r\n")
            << with([](Settings& s) { s.DefaultEngine = QStringLiteral("  Goo gle "); });
        // Saving writes CR LF, but reading takes a bare LF as well.
        QTest::newRow("LF line ends") << QByteArray("T|1\nL|2\nDE|x\n") << with([](Settings& s) {
            s.TopPos = 1;
            s.LeftPos = 2;
            s.DefaultEngine = QStringLiteral("x");
        });
        QTest::newRow("empty file") << QByteArray() << base;
    }
    void lines() {
        QFETCH(QByteArray, file);
        QFETCH(Settings, expected);
        AppSettings = {10, 20, true, true, true, true, u"path"_qs, u"engine"_qs, true};
        CoreFixture::Write(SettingsFilePath(), file);
        LoadSettings();
        QCOMPARE(AppSettings, expected);
        QCOMPARE(CoreFixture::Read(SettingsFilePath()), file); // reading never writes
    }

    // The history setting's line is there only when it is off; a file without it, an old one
    // or one the user edited, keeps the history even when it was off before the read.
    void keepHistoryLine_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("expected");
        const QByteArray nine = NineLines;
        // Loading in effect starts KeepHistory from true, so a missing line, or one that does not
        // convert, gives true even if memory held false. The nine keys tested in lines() behave
        // differently: without a usable line they keep the value they had.
        QTest::newRow("nine lines, was off") << false << nine << true;
        QTest::newRow("KH|False") << true << nine + "KH|False\r\n" << false;
        QTest::newRow("KH|0 first") << true << "KH|0\r\n" + nine << false;
        QTest::newRow("KH|True, was off") << false << QByteArray("KH|True\r\n") << true;
        QTest::newRow("kh|False is another key") << true << QByteArray("kh|False\r\n") << true;
        QTest::newRow("KH| does not convert") << false << QByteArray("KH|\r\n") << true;
    }
    void keepHistoryLine() {
        QFETCH(bool, before);
        QFETCH(QByteArray, file);
        QFETCH(bool, expected);
        AppSettings.KeepHistory = before;
        CoreFixture::Write(SettingsFilePath(), file);
        LoadSettings();
        QCOMPARE(AppSettings.KeepHistory, expected);
        SaveSettings();
        const QByteArray saved = CoreFixture::Read(SettingsFilePath());
        // Saving what was just loaded checks the writing side: nine lines while the history is
        // kept, and a tenth, at the end, when it is off.
        QCOMPARE(saved.count('\n'), expected ? 9 : 10);
        QCOMPARE(saved.endsWith("\r\nKH|False\r\n"), !expected);
    }

    // Suggestions are off until ticked: their line is written only when they are on, and a
    // file without it (every older file, every first run) leaves them off.
    void showSuggestionsLine_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("expected");
        const QByteArray nine = NineLines;
        QTest::newRow("nine lines, was on") << true << nine << false;
        QTest::newRow("SUG|True") << false << nine + "SUG|True\r\n" << true;
        // Here the file has SUG before KH and both before the nine lines. Reading does not depend
        // on that order and saving restores the fixed one, giving 9 + 1 + 1 = 11 lines.
        QTest::newRow("SUG|True before KH|False")
            << false << "SUG|True\r\nKH|False\r\n" + nine << true;
        QTest::newRow("SUG|False, was on") << true << QByteArray("SUG|False\r\n") << false;
        QTest::newRow("SUG| does not convert") << true << QByteArray("SUG|\r\n") << false;
    }
    void showSuggestionsLine() {
        QFETCH(bool, before);
        QFETCH(QByteArray, file);
        QFETCH(bool, expected);
        AppSettings.ShowSuggestions = before;
        CoreFixture::Write(SettingsFilePath(), file);
        LoadSettings();
        QCOMPARE(AppSettings.ShowSuggestions, expected);
        SaveSettings();
        const QByteArray saved = CoreFixture::Read(SettingsFilePath());
        // This looks at the text of the row's file, not at the loaded setting, so a row that turns
        // the history off has to spell it exactly "KH|False".
        const bool historyOff = file.contains("KH|False");
        QCOMPARE(saved.count('\n'), 9 + int(expected) + int(historyOff));
        // After the nine lines and the history's line, in that order.
        QCOMPARE(saved.endsWith("\r\nSUG|True\r\n"), expected);
        QCOMPARE(saved.contains("KH|False\r\nSUG|True\r\n"), expected && historyOff);
        AppSettings.ShowSuggestions = false;
    }

    void firstRunAfterHistoryWasOff() {
        // The file deleted while the strip was hidden: the new file is the first run's.
        LoadDefaultEngines();
        AppSettings.KeepHistory = false;
        LoadSettings();
        QVERIFY(AppSettings.KeepHistory);
        // Nine lines and not ten: KeepHistory is back to true before the new file is saved, so no
        // KH line is written.
        QCOMPARE(CoreFixture::Read(SettingsFilePath()).count('\n'), 9);
    }

    // An empty optional stands for text that is no number or whose rounded value does not fit
    // qint32. That keeps failure apart from a true zero, such as 0.5 rounded to 0.
    void convertInteger_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<qint32>>("expected");
        using I = std::optional<qint32>;
        QTest::newRow("plain") << u"5844"_qs << I(5844);
        QTest::newRow("sign") << u"+7"_qs << I(7);
        QTest::newRow("blanks") << u" \t-12 \t"_qs << I(-12);
        QTest::newRow("half to even down") << u"0.5"_qs << I(0);
        QTest::newRow("half to even up") << u"1.5"_qs << I(2);
        QTest::newRow("negative half") << u"-2.5"_qs << I(-2);
        // A double cannot tell this value from 2.5 and would round it to 2. Getting 3 takes a look
        // at the decimal digits themselves.
        QTest::newRow("just above half") << u"2.50000000000000000001"_qs << I(3);
        QTest::newRow("just below half") << u"2.49999999999999999999"_qs << I(2);
        QTest::newRow("leading point") << u".7"_qs << I(1);
        QTest::newRow("trailing point") << u"7."_qs << I(7);
        QTest::newRow("exponent") << u"1.5e3"_qs << I(1500);
        QTest::newRow("negative exponent") << u"25E-1"_qs << I(2);
        // The exponent itself is too large for 32 bits, so reading it must not overflow. A tiny
        // value still is a number and rounds to 0, while the huge one further down is out of
        // range.
        QTest::newRow("tiny") << u"1e-999999999999"_qs << I(0);
        QTest::newRow("max") << u"2147483647"_qs << I(2147483647);
        QTest::newRow("min") << u"-2147483648"_qs << I(std::numeric_limits<qint32>::min());
        QTest::newRow("rounds into range") << u"2147483647.4"_qs << I(2147483647);
        // The range counts after rounding. 2147483647 is odd, so its half goes up to the even
        // 2147483648, one past the maximum, whereas .4 goes down and fits.
        QTest::newRow("rounds out of range") << u"2147483647.5"_qs << I();
        QTest::newRow("too big") << u"2147483648"_qs << I();
        QTest::newRow("too small") << u"-2147483649"_qs << I();
        QTest::newRow("huge exponent") << u"1e999999999999"_qs << I();
        QTest::newRow("leading zeros") << u"000000000000042"_qs << I(42);
        QTest::newRow("empty") << QString() << I();
        QTest::newRow("blanks only") << u"  "_qs << I();
        QTest::newRow("letters") << u"12a"_qs << I();
        QTest::newRow("separator") << u"1,000"_qs << I();
        QTest::newRow("blank inside") << u"1 2"_qs << I();
        QTest::newRow("sign alone") << u"-"_qs << I();
        QTest::newRow("point alone") << u"."_qs << I();
        QTest::newRow("exponent without digits") << u"1e"_qs << I();
        QTest::newRow("two points") << u"1.2.3"_qs << I();
        // U+0661 is a digit to Unicode, and QChar::isDigit would accept it; the converter takes
        // ASCII digits only.
        QTest::newRow("non-ASCII digits") << u"\u0661"_qs << I();
    }
    void convertInteger() {
        QFETCH(QString, value);
        QFETCH(std::optional<qint32>, expected);
        QCOMPARE(ConvertInteger(value), expected);
    }

    // The words True and False match in any case, with blanks around them dropped. Other text must
    // be a number, where zero is false and the rest true; failing that, the result is empty rather
    // than false.
    void convertBoolean_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::optional<bool>>("expected");
        using B = std::optional<bool>;
        QTest::newRow("True") << u"True"_qs << B(true);
        QTest::newRow("tRuE") << u"tRuE"_qs << B(true);
        QTest::newRow("False") << u"False"_qs << B(false);
        QTest::newRow("FALSE blanks") << u" FALSE\t"_qs << B(false);
        QTest::newRow("0") << u"0"_qs << B(false);
        QTest::newRow("0.0") << u"0.0"_qs << B(false);
        QTest::newRow("1") << u"1"_qs << B(true);
        QTest::newRow("-1") << u"-1"_qs << B(true);
        // ConvertInteger would round 0.25 to 0 and refuse 1e20. Both are true here, so the test
        // for zero must use the unrounded number and must not be bound by the range of qint32.
        QTest::newRow("0.25") << u"0.25"_qs << B(true);
        QTest::newRow("large") << u"1e20"_qs << B(true);
        QTest::newRow("empty") << QString() << B();
        QTest::newRow("yes") << u"yes"_qs << B();
        QTest::newRow("Truee") << u"Truee"_qs << B();
    }
    void convertBoolean() {
        QFETCH(QString, value);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(ConvertBoolean(value), expected);
    }

    void defaultPosition_data() {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("width");
        QTest::addColumn<qint32>("left");
        // The left edge is four fifths of the free width, rounded half to even: 15360 - 8055 =
        // 7305, and 7305 * 0.8 = 5844.
        QTest::newRow("example") << 15360.0 << 8055.0 << 5844;
        QTest::newRow("half to even down") << 10.0 << 7.5 << 2; // 2.0 exactly
        QTest::newRow("half down") << 10.0 << 6.875 << 2;       // 2.5 -> 2
        QTest::newRow("half up") << 10.0 << 5.625 << 4;         // 3.5 -> 4
        // The free width is -1000 here, and the result of -800 is kept, not raised to zero.
        QTest::newRow("wider than screen") << 1000.0 << 2000.0 << -800;
    }
    void defaultPosition() {
        QFETCH(double, screen);
        QFETCH(double, width);
        QFETCH(qint32, left);
        fakes::FakeStrip window;
        window.screenWidth = screen;
        window.outerWidth = width;
        window.Install();
        // A value other than zero shows that ComputeDefaultPosition sets the top itself.
        AppSettings.TopPos = 77;
        ComputeDefaultPosition();
        QCOMPARE(AppSettings.LeftPos, left);
        QCOMPARE(AppSettings.TopPos, 0);
        QVERIFY(!QFile::exists(SettingsFilePath())); // neither moves nor saves
        // Call 0 is the loading of the window; its width is asked for only after that.
        QCOMPARE(window.calls.value(1), u"OuterWidthTwips"_qs);
    }

    // With no strip to measure, the position becomes 0,0; the former 5 and 6 are not kept.
    void defaultPositionWithoutWindow() {
        AppSettings.LeftPos = 5;
        AppSettings.TopPos = 6;
        ComputeDefaultPosition();
        QCOMPARE(AppSettings.LeftPos, 0);
        QCOMPARE(AppSettings.TopPos, 0);
    }

    void savePosition() {
        fakes::FakeStrip window;
        window.left = 1234.5;
        window.top = -15.5;
        window.Install();
        AppSettings.DefaultEngine = u"Google"_qs;
        SavePosition();
        // Both halves go to the even neighbour: 1234.5 down to 1234, and -15.5 to -16. Rounding
        // away from zero would give 1235 for the first.
        QCOMPARE(AppSettings.LeftPos, 1234);
        QCOMPARE(AppSettings.TopPos, -16);
        QCOMPARE(CoreFixture::Read(SettingsFilePath()),
                 QByteArray("T|-16\r\nL|1234\r\nSM|False\r\nDB|False\r\nAOT|False\r\nLD|False\r\n"
                            "DCM|False\r\nBP|\r\nDE|Google\r\n"));
    }

    void firstRunWritesDefaults() {
        fakes::FakeStrip window;
        window.Install();
        LoadDefaultEngines();
        LoadSettings();
        QCOMPARE(CoreFixture::Read(SettingsFilePath()),
                 QByteArray("T|0\r\nL|5844\r\nSM|False\r\nDB|True\r\nAOT|True\r\nLD|False\r\n"
                            "DCM|False\r\nBP|\r\nDE|AltaVista\r\n"));
        // The window was loaded inside ComputeDefaultPosition, before the defaults.
        QVERIFY(window.loaded);
        QCOMPARE(window.settingsAtLoad, Settings{});
    }

    // A settings file that is refused (larger than any the program writes, or not a file)
    // leaves the first run's values in memory, so that a search goes to the default browser;
    // the file is not saved over. A later refused read (the strip restored) keeps memory.
    void refusedFileGivesFirstRunValues_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("10 MB") << false;
        QTest::newRow("a link to a folder") << true;
    }
    void refusedFileGivesFirstRunValues() {
        QFETCH(bool, folder);
        fakes::FakeStrip window;
        window.Install();
        LoadDefaultEngines();
        const QString path = SettingsFilePath();
        if (folder) {
            const QString target = core->dir.filePath(u"folder"_qs);
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QFile::link(target, path));
        } else {
            // The QFile closes at the end of this branch, before LoadSettings looks at the file.
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(10 * 1024 * 1024));
        }
        LoadSettings();
        // SetFirstRunValues works out the position too, so the strip must still be installed here
        // for LeftPos to agree with what LoadSettings stored.
        Settings firstRun;
        settings::SetFirstRunValues(firstRun, settings::Keys());
        QCOMPARE(AppSettings, firstRun);
        QVERIFY(AppSettings.UseDefaultBrowser);
        QCOMPARE(core->failures.size(), 1);

        AppSettings.BrowserPath = u"/usr/bin/mine"_qs;
        // Even a direct save must leave the refused file alone, which the checks on the link and
        // the size below confirm. The second load must then keep this path instead of bringing
        // back the first run's empty one.
        SaveSettings();
        LoadSettings();
        QCOMPARE(AppSettings.BrowserPath, u"/usr/bin/mine"_qs);
        const QFileInfo after(path);
        QCOMPARE(after.isSymLink(), folder);
        if (!folder)
            QCOMPARE(after.size(), 10 * 1024 * 1024);
    }

    // Keys a later version adds, declared as it would: left out while they hold their
    // first-run values, so a first run still writes the nine lines, and written in their
    // places once they differ. A copy that does not know them skips their lines.
    void laterKeysWrittenOnlyWhenChanged() {
        using namespace settings;
        QList<Key> keys(Keys().begin(), Keys().end());
        // Both added keys point to members that already have a key, AOT and BP, so Settings needs
        // no new member. NEW is appended first with 11 and PATH second with 10, yet PATH is
        // written first: the number sets the order of the lines, not the place in the list.
        keys.append({"NEW|", &Settings::AlwaysOnTop, 11, Written::UnlessFirstRunValue, true});
        keys.append(
            {"PATH|", &Settings::BrowserPath, 10, Written::UnlessFirstRunValue, u"firefox"_qs});
        fakes::FakeStrip window;
        window.Install();
        LoadDefaultEngines();
        Settings firstRun;
        SetFirstRunValues(firstRun, keys);
        QCOMPARE(firstRun.AlwaysOnTop, true);
        // The first-run value of BP is empty, but PATH stands later in the list and sets the same
        // member, so its value wins. That is why the nine lines below have "BP|firefox".
        QCOMPARE(firstRun.BrowserPath, u"firefox"_qs);
        const QStringList nine = {u"T|0"_qs,       u"L|5844"_qs,     u"SM|False"_qs,
                                  u"DB|True"_qs,   u"AOT|True"_qs,   u"LD|False"_qs,
                                  u"DCM|False"_qs, u"BP|firefox"_qs, u"DE|AltaVista"_qs};
        QCOMPARE(SavedLines(firstRun, keys), nine);

        Settings changed = firstRun;
        changed.AlwaysOnTop = false;
        changed.BrowserPath.clear();
        // The shorter table gives the nine usual lines of the changed state, and the two new ones
        // follow. PATH is written although it is empty, because what counts is that it differs
        // from "firefox".
        QStringList expected = SavedLines(changed, Keys());
        QCOMPARE(expected.size(), 9);
        expected << u"PATH|"_qs << u"NEW|False"_qs;
        QCOMPARE(SavedLines(changed, keys), expected);

        Settings read = firstRun;
        ApplyLine(read, u"NEW|False"_qs, keys);
        QCOMPARE(read.AlwaysOnTop, false);
        Settings older = firstRun;
        ApplyLine(older, u"NEW|False"_qs, Keys());
        QCOMPARE(older, firstRun);
    }
};

// This main creates no application object, so the code under test cannot count on one here.
QTEST_APPLESS_MAIN(tst_SettingsFile)
#include "tst_SettingsFile.moc"
