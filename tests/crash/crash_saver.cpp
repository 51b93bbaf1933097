// The process the crash-safety test kills: it saves the three files in a loop, each file
// turn by turn in state A and state B, until it is killed.
//
//   crash_saver <program folder> <marker file> once <A|B>
//       saves each file once in that state and prints how long each save took, in µs
//   crash_saver <program folder> <marker file> loop <states><n>
//       never ends; <states> gives each file's first state (e.g. "BAB" for settings,
//       engines, history), n (0 to 2) the file it starts with

#include "CrashStates.h"
#include "SaveMarker.h"
#include "core/modSearch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Save(crash::FileKind file) {
    switch (file) {
    case crash::FileKind::Settings:
        modSearch::SaveSettings();
        break;
    case crash::FileKind::Engines:
        modSearch::SaveEngines();
        break;
    case crash::FileKind::History:
        modSearch::SaveHistory();
        break;
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool loop = argc == 5 && std::strcmp(argv[3], "loop") == 0;
    const bool once = argc == 5 && std::strcmp(argv[3], "once") == 0;
    int turn[3] = {}; // per file: 0 for state A, 1 for B
    int next = 0;
    if (once && (argv[4][0] == 'A' || argv[4][0] == 'B') && argv[4][1] == '\0') {
        for (int& t : turn)
            t = argv[4][0] == 'A' ? 0 : 1;
    } else if (loop && std::strlen(argv[4]) == 4 && argv[4][3] >= '0' && argv[4][3] <= '2') {
        for (int f = 0; f < 3; ++f)
            turn[f] = argv[4][f] == 'B' ? 1 : 0;
        next = argv[4][3] - '0';
    } else {
        std::fprintf(stderr, "usage: crash_saver <folder> <marker> once A|B\n"
                             "       crash_saver <folder> <marker> loop <A|B x3><0-2>\n");
        return 2;
    }
    modSearch::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    // In a writable folder no save may fail; a failure must not pass for a survived kill.
    modSearch::SetFileErrorReporter([](const QString& path, const QString& reason) {
        std::fprintf(stderr, "crash_saver: save failed: %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(reason));
        std::exit(3);
    });

    QFile markerFile(QString::fromLocal8Bit(argv[2]));
    if (!markerFile.open(QIODevice::ReadWrite) || !markerFile.resize(sizeof(crash::SaveMarker))) {
        std::fprintf(stderr, "crash_saver: cannot open the marker file\n");
        return 2;
    }
    auto* marker =
        reinterpret_cast<crash::SaveMarker*>(markerFile.map(0, sizeof(crash::SaveMarker)));
    if (!marker) {
        std::fprintf(stderr, "crash_saver: cannot map the marker file\n");
        return 2;
    }

    // Both states are built before the test starts its clock, so that the kills fall on
    // saves, not on building the lists; a turn only assigns the ready lists. The history is
    // held in its own form: turning texts into it costs more than its save in a sanitizer
    // build, and the kills would land there instead.
    struct Held {
        modSearch::Settings settings;
        QList<modSearch::SearchEngine> engines;
        modSearch::HistoryList history;
    } held[2];
    for (int i = 0; i < 2; ++i) {
        for (crash::FileKind file : crash::AllFiles)
            crash::ApplyState(file, i == 0 ? 'A' : 'B');
        held[i] = {modSearch::AppSettings, modSearch::Engines, modSearch::History};
    }

    if (loop) {
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
    }
    // Each file alternates between the states by itself; starting at a file the test picks
    // spreads the early kills over all three saves.
    QByteArray times = "save times:";
    for (int done = 0; loop || done < 3; ++done) {
        const int t = turn[next];
        switch (static_cast<crash::FileKind>(next)) {
        case crash::FileKind::Settings:
            modSearch::AppSettings = held[t].settings;
            break;
        case crash::FileKind::Engines:
            modSearch::Engines = held[t].engines;
            break;
        case crash::FileKind::History:
            modSearch::History = held[t].history;
            break;
        }
        QElapsedTimer clock;
        clock.start();
        marker->phase = 1 + static_cast<quint32>(next);
        Save(static_cast<crash::FileKind>(next));
        marker->phase = 0;
        marker->saves[next] = marker->saves[next] + 1;
        times += ' ' + QByteArray::number(clock.nsecsElapsed() / 1000);
        turn[next] = 1 - t;
        next = (next + 1) % 3;
    }
    std::printf("%s\n", times.constData());
    return 0;
}
