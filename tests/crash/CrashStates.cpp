#include "CrashStates.h"

#include "core/modSearch.h"

#include <QStringList>

namespace crash {

namespace {

QString Number(int n) {
    return QString::number(n);
}

// A long browser path: the settings file has nine lines, so its size comes from here.
QString LongPath(char state) {
    const int pieces = state == 'A' ? 6000 : 3500;
    QString path =
        state == 'A' ? QStringLiteral("/opt/browser A/bin") : QStringLiteral("/usr/lib/b");
    path.reserve(path.size() + pieces * 8);
    for (int i = 0; i < pieces; ++i) {
        path += QStringLiteral("/d");
        path += Number(i);
        path += QLatin1Char(state);
    }
    return path;
}

modSearch::Settings SettingsOf(char state) {
    modSearch::Settings s;
    if (state == 'A') {
        s.LeftPos = 5844;
        s.TopPos = -120;
        s.StartMinimized = false;
        s.UseDefaultBrowser = true;
        s.AlwaysOnTop = true;
        s.RememberLastEngine = false;
        s.DblClickMinimize = false;
        s.DefaultEngine = QStringLiteral("AltaVista");
    } else {
        s.LeftPos = -40;
        s.TopPos = 300;
        s.StartMinimized = true;
        s.UseDefaultBrowser = false;
        s.AlwaysOnTop = false;
        s.RememberLastEngine = true;
        s.DblClickMinimize = true;
        s.DefaultEngine = QStringLiteral("Google B");
    }
    s.BrowserPath = LongPath(state);
    return s;
}

QList<modSearch::SearchEngine> EnginesOf(char state) {
    const int count = state == 'A' ? 1500 : 1000;
    const QString letter = QString(QLatin1Char(state));
    QList<modSearch::SearchEngine> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append(
            {QStringLiteral("Engine ") + letter + QLatin1Char(' ') + Number(i),
             QStringLiteral("http://") + letter + Number(i) + QStringLiteral(".example/search?q="),
             i % 3 == 0 ? QString() : QStringLiteral("&n=") + Number(i)});
    }
    return list;
}

QStringList HistoryOf(char state) {
    const int count = state == 'A' ? 2000 : 3000;
    const QString letter = QString(QLatin1Char(state));
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("search ") + letter + QStringLiteral(" number ") + Number(i) +
                    QStringLiteral(" for something"));
    return list;
}

QByteArray Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n"; // the states are ASCII: the same in every code page
    return bytes;
}

QString Word(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString FileName(FileKind file) {
    switch (file) {
    case FileKind::Settings:
        return QStringLiteral("seekstrip.ini");
    case FileKind::Engines:
        return QStringLiteral("engines.dat");
    case FileKind::History:
        return QStringLiteral("history.dat");
    }
    return {};
}

void ApplyState(FileKind file, char state) {
    switch (file) {
    case FileKind::Settings:
        modSearch::AppSettings = SettingsOf(state);
        break;
    case FileKind::Engines:
        modSearch::Engines = EnginesOf(state);
        break;
    case FileKind::History:
        modSearch::History = HistoryOf(state);
        break;
    }
}

QByteArray ExpectedBytes(FileKind file, char state) {
    switch (file) {
    case FileKind::Settings: {
        const modSearch::Settings s = SettingsOf(state);
        return Lines({QStringLiteral("T|%1").arg(s.TopPos), QStringLiteral("L|%1").arg(s.LeftPos),
                      QStringLiteral("SM|") + Word(s.StartMinimized),
                      QStringLiteral("DB|") + Word(s.UseDefaultBrowser),
                      QStringLiteral("AOT|") + Word(s.AlwaysOnTop),
                      QStringLiteral("LD|") + Word(s.RememberLastEngine),
                      QStringLiteral("DCM|") + Word(s.DblClickMinimize),
                      QStringLiteral("BP|") + s.BrowserPath,
                      QStringLiteral("DE|") + s.DefaultEngine});
    }
    case FileKind::Engines: {
        QStringList lines;
        for (const modSearch::SearchEngine& e : EnginesOf(state))
            lines.append(e.Name + QLatin1Char('|') + e.UrlPrefix + QLatin1Char('|') + e.UrlSuffix);
        return Lines(lines);
    }
    case FileKind::History:
        return Lines(HistoryOf(state));
    }
    return {};
}

} // namespace crash
