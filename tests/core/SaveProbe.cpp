// Loads the history file, then saves each of the three files twice into the folder given as the one
// argument and prints every failure report, one per line. The read-only-folder test runs it as a
// user that may not write there.

#include "modSearch.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    using namespace modSearch;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    SetFileErrorReporter([](const QString& path, const QString& reason) {
        std::printf("REPORT %s: %s\n", qUtf8Printable(path), qUtf8Printable(reason));
    });
    // The history file is one this user may not read: the list must stay as it was.
    History = QStringList{QStringLiteral("mine")};
    LoadHistory();
    std::printf("HISTORY %s\n", qUtf8Printable(History.toStringList().join(QLatin1Char(','))));

    AppSettings.DefaultEngine = QStringLiteral("new");
    LoadDefaultEngines();
    History = QStringList{QStringLiteral("new")};
    for (int i = 0; i < 2; ++i) {
        SaveSettings();
        SaveEngines();
        SaveHistory();
    }
    std::printf("DONE %s\n", qUtf8Printable(AppSettings.DefaultEngine));
    return 0;
}
