// Loads the three files from the folder given as the one argument, changes every list, then
// saves each file twice and prints every failure report, one per line. The tests run it as
// a user that may not read some of the files or may not write to the folder.

#include "core/modSearch.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    using namespace modSearch;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    SetFileErrorReporter([](const QString& path, const QString& reason) {
        // One line a report: the reason's own line breaks are shown as "|".
        std::printf("REPORT %s: %s\n", qUtf8Printable(path),
                    qUtf8Printable(QString(reason).replace(QLatin1Char('\n'), QLatin1Char('|'))));
    });
    // A file this user may not read leaves its list as it was.
    History = QStringList{QStringLiteral("mine")};
    LoadHistory();
    LoadEngines();
    LoadSettings();
    std::printf("HISTORY %s\n", qUtf8Printable(History.toStringList().join(QLatin1Char(','))));

    // Memory goes on working whatever the files did.
    AppSettings.DefaultEngine = QStringLiteral("new");
    LoadDefaultEngines();
    AddToHistory(QStringLiteral("new"));
    for (int i = 0; i < 2; ++i) {
        SavePosition();
        SaveEngines();
        SaveHistory();
    }
    ClearHistory();
    SaveHistory();
    std::printf("DONE %s %s %lld\n", qUtf8Printable(AppSettings.DefaultEngine),
                qUtf8Printable(Engines.first().Name), static_cast<long long>(History.size()));
    return 0;
}
