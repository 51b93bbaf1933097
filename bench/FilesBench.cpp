// bench_files FOLDER [ROUNDS]
//
// LoadHistory and LoadEngines of the files in FOLDER (history.dat, engines.dat) against
// the least work that gets the same lines into memory: reading the bytes and splitting
// them into texts (for the engines also into their three fields). Prints one line per
// file: "file=history load_ms=... read_split_ms=... lines=..." with medians of ROUNDS, and
// SaveHistory of the same history against writing its bytes atomically (QSaveFile):
// "file=history-save save_ms=... write_ms=...". SaveHistory rewrites the history file of
// FOLDER with the lines it read, the same bytes.

#include "core/modSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double MedianMs(int rounds, const std::function<qsizetype()>& work, qsizetype& lines) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        lines = work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The lines of the bytes: split at LF, a CR before it dropped (memchr-fast search).
template <typename Each> qsizetype ForEachLine(const QByteArray& data, Each each) {
    qsizetype count = 0;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qsizetype lineEnd = end;
        if (lineEnd > start && data.at(lineEnd - 1) == '\r')
            --lineEnd;
        each(QLatin1StringView(data.constData() + start, lineEnd - start));
        ++count;
        start = end + 1;
    }
    return count;
}

// The same bytes read whole and split into one text per line, each byte taken as one
// character (Latin-1): the least work that gets the lines into memory as texts.
qsizetype ReadAndSplitHistory(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    QStringList entries;
    entries.reserve(std::count(data.cbegin(), data.cend(), '\n') + 1);
    ForEachLine(data, [&](QLatin1StringView line) { entries.append(QString(line)); });
    return entries.size();
}

// Likewise, and each line split at "|" into the engine's three texts.
qsizetype ReadAndSplitEngines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    QList<modSearch::SearchEngine> engines;
    engines.reserve(std::count(data.cbegin(), data.cend(), '\n') + 1);
    ForEachLine(data, [&](QLatin1StringView line) {
        QString fields[3];
        qsizetype from = 0;
        for (int f = 0; f < 3 && from <= line.size(); ++f) {
            qsizetype bar = line.indexOf(QLatin1Char('|'), from);
            if (bar < 0)
                bar = line.size();
            fields[f] = QString(line.sliced(from, bar - from));
            from = bar + 1;
        }
        engines.append({fields[0], fields[1], fields[2]});
    });
    return engines.size();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_files FOLDER [ROUNDS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 21;
    modSearch::SetProgramFolder(folder);
    bool failed = false;
    modSearch::SetFileErrorReporter([&failed](const QString& path, const QString& reason) {
        std::fprintf(stderr, "bench_files: %s: %s\n", qUtf8Printable(path), qUtf8Printable(reason));
        failed = true;
    });

    // Each line: the program's way, then the yardstick, both over the same file.
    const auto compare = [rounds](const char* format, const std::function<qsizetype()>& program,
                                  const std::function<qsizetype()>& yardstick) {
        qsizetype programCount = 0;
        qsizetype yardstickCount = 0;
        const double programMs = MedianMs(rounds, program, programCount);
        const double yardstickMs = MedianMs(rounds, yardstick, yardstickCount);
        std::printf(format, programMs, yardstickMs, static_cast<long long>(programCount),
                    static_cast<long long>(yardstickCount));
    };

    compare(
        "file=history load_ms=%.3f read_split_ms=%.3f lines=%lld split_lines=%lld\n",
        [] {
            modSearch::SetHistoryEmpty();
            modSearch::LoadHistory();
            return modSearch::History.size();
        },
        [] { return ReadAndSplitHistory(modSearch::HistoryFilePath()); });

    // The save after every search: SaveHistory against writing the same bytes atomically.
    QFile historyFile(modSearch::HistoryFilePath());
    historyFile.open(QIODevice::ReadOnly);
    const QByteArray historyBytes = historyFile.readAll();
    historyFile.close();
    const QString writePath = folder + QStringLiteral("/bench-write.dat");
    compare(
        "file=history-save save_ms=%.3f write_ms=%.3f lines=%lld bytes=%lld\n",
        [] {
            modSearch::SaveHistory();
            return modSearch::History.size();
        },
        [&] {
            QSaveFile file(writePath);
            file.setDirectWriteFallback(false);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(historyBytes) != historyBytes.size() || !file.commit())
                return qsizetype(-1);
            return qsizetype(historyBytes.size());
        });
    QFile::remove(writePath);

    compare(
        "file=engines load_ms=%.3f read_split_ms=%.3f lines=%lld split_lines=%lld\n",
        [] {
            modSearch::SetEnginesEmpty();
            modSearch::LoadEngines();
            return modSearch::Engines.size();
        },
        [] { return ReadAndSplitEngines(modSearch::EnginesFilePath()); });
    return failed ? 1 : 0;
}
