// Any bytes as the settings file: LoadSettings must neither crash nor fail, and what it
// kept must survive SaveSettings and a second LoadSettings, the text values with a CR or
// LF inside written as blanks. The saved file must be the nine lines in their fixed order.

#include "FuzzSupport.h"
#include "core/modSearch.h"

#include <QByteArrayView>
#include <charconv>

using modSearch::AppSettings;
using modSearch::Settings;

namespace {

// Distinct starting states, so that a field the first load leaves alone, or a line the
// save forgets, shows as a difference.
Settings BeforeFirstLoad() {
    Settings s;
    s.LeftPos = -7;
    s.TopPos = 13;
    s.StartMinimized = true;
    s.UseDefaultBrowser = false;
    s.AlwaysOnTop = true;
    s.RememberLastEngine = false;
    s.BrowserPath = QStringLiteral("before first load");
    s.DefaultEngine = QStringLiteral("before|first");
    s.DblClickMinimize = true;
    return s;
}

Settings BeforeSecondLoad() {
    Settings s;
    s.LeftPos = 99991;
    s.TopPos = -99991;
    s.StartMinimized = false;
    s.UseDefaultBrowser = true;
    s.AlwaysOnTop = false;
    s.RememberLastEngine = true;
    s.BrowserPath = QStringLiteral("before second load");
    s.DefaultEngine = QStringLiteral("before|second");
    s.DblClickMinimize = false;
    return s;
}

QString Describe(const Settings& s) {
    auto flag = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    return QStringLiteral("L=%1 T=%2 SM=%3 DB=%4 AOT=%5 LD=%6 DCM=%7 BP=%8 DE=%9")
        .arg(s.LeftPos)
        .arg(s.TopPos)
        .arg(flag(s.StartMinimized), flag(s.UseDefaultBrowser), flag(s.AlwaysOnTop),
             flag(s.RememberLastEngine), flag(s.DblClickMinimize), fuzz::Show(s.BrowserPath),
             fuzz::Show(s.DefaultEngine));
}

QByteArrayView Word(bool value) {
    return value ? QByteArrayView("True") : QByteArrayView("False");
}

// The nine lines, each with CR LF, in the fixed order, "KH|False" after them when the
// history is off and then "SUG|True" when suggestions are on; numbers and booleans exactly as
// written, texts without a line break in them (their bytes are checked by the reload). The lines
// are looked at in place: this runs for every input.
void CheckSavedForm(QByteArrayView saved, const Settings& s) {
    if (!saved.endsWith("\r\n"))
        fuzz::Fail(QStringLiteral("the saved settings file does not end with CR LF"));
    const qsizetype lineCount = saved.count('\n');
    const int lines = 9 + int(!s.KeepHistory) + int(s.ShowSuggestions);
    if (lineCount != lines)
        fuzz::Fail(QStringLiteral("the saved settings file has %1 lines, not %2")
                       .arg(lineCount)
                       .arg(lines));
    const QByteArray after =
        QByteArray(s.KeepHistory ? "" : "KH|False\r\n") + (s.ShowSuggestions ? "SUG|True\r\n" : "");
    if (!saved.endsWith("\r\n" + after))
        fuzz::Fail(QStringLiteral("the saved settings file does not end with the lines of the "
                                  "history and suggestion settings"));
    char top[16];
    char left[16];
    const QByteArrayView fixed[7][2] = {
        {"T|", QByteArrayView(top, std::to_chars(top, top + sizeof top, s.TopPos).ptr)},
        {"L|", QByteArrayView(left, std::to_chars(left, left + sizeof left, s.LeftPos).ptr)},
        {"SM|", Word(s.StartMinimized)},
        {"DB|", Word(s.UseDefaultBrowser)},
        {"AOT|", Word(s.AlwaysOnTop)},
        {"LD|", Word(s.RememberLastEngine)},
        {"DCM|", Word(s.DblClickMinimize)},
    };
    QByteArrayView rest = saved;
    for (int i = 0; i < 9; ++i) {
        const qsizetype newline = rest.indexOf('\n');
        QByteArrayView line = rest.first(newline);
        rest = rest.sliced(newline + 1);
        if (!line.endsWith('\r'))
            fuzz::Fail(QStringLiteral("saved settings line %1 does not end with CR LF").arg(i + 1));
        line.chop(1);
        if (line.contains('\r'))
            fuzz::Fail(QStringLiteral("saved settings line %1 holds a CR").arg(i + 1));
        if (i < 7) {
            const QByteArrayView key = fixed[i][0];
            const QByteArrayView value = fixed[i][1];
            if (!line.startsWith(key) || line.sliced(key.size()) != value)
                fuzz::Fail(QStringLiteral("saved settings line %1 is %2, not %3%4")
                               .arg(i + 1)
                               .arg(QString::fromLatin1(line), QString::fromLatin1(key),
                                    QString::fromLatin1(value)));
        } else if (!line.startsWith(i == 7 ? "BP|" : "DE|")) {
            fuzz::Fail(QStringLiteral("saved settings line %1 has the wrong key").arg(i + 1));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = modSearch::SettingsFilePath();
    fuzz::WriteFile(path, data, size);

    AppSettings = BeforeFirstLoad();
    modSearch::LoadSettings();
    const Settings kept = AppSettings;

    modSearch::SaveSettings();
    const QByteArray saved = fuzz::ReadFile(path);
    CheckSavedForm(saved, kept);

    Settings expected = kept;
    expected.BrowserPath = fuzz::OneLine(kept.BrowserPath);
    expected.DefaultEngine = fuzz::OneLine(kept.DefaultEngine);

    AppSettings = BeforeSecondLoad();
    modSearch::LoadSettings();
    if (!(AppSettings == expected))
        fuzz::Fail(QStringLiteral("settings changed in a round trip\n  kept:     %1\n  reloaded: "
                                  "%2\n  expected: %3")
                       .arg(Describe(kept), Describe(AppSettings), Describe(expected)));

    // A second save of the same state writes the same bytes.
    modSearch::SaveSettings();
    fuzz::CheckSameBytes(saved, fuzz::ReadFile(path), QStringLiteral("settings"));
    return 0;
}
