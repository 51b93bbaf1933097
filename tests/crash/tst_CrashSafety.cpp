// Kills a process with SIGKILL at random moments while it saves the three files over and
// over, and after every kill checks that each file is whole: exactly the bytes of one of
// its two known states, never cut, never empty, never missing. A killed save may leave at
// most its file's one fixed-name temporary beside the files, never taken for the file, and
// the next save that ends removes it.

#include "CrashStates.h"
#include "SaveMarker.h"
#include "core/modSearch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using crash::FileKind;

namespace {

constexpr int Kills = 1000;
// Delays from the saver's "ready" to the kill, spread evenly on a log scale between a
// tenth of a millisecond and five milliseconds, or twice a typical save when that is longer
// (a build with sanitizers, a slow disk), so that kills fall into all three saves and some
// saves finish between kills; never more than 50 ms, to keep the test short.
constexpr double ShortestDelayUs = 100;
constexpr double LongestDelayUs = 5000;
constexpr double LongestStretchedDelayUs = 50000;

QByteArray ReadAll(const QString& path, bool* found) {
    QFile file(path);
    *found = file.open(QIODevice::ReadOnly);
    return *found ? file.readAll() : QByteArray();
}

} // namespace

class tst_CrashSafety : public QObject {
    Q_OBJECT

    QTemporaryDir root;
    QString folder;
    QString markerPath;
    QByteArray expected[3][2]; // [file][state A, B]
    QList<qint64> saveTimesUs; // of the unbroken saves

    static int Index(FileKind file) { return static_cast<int>(file); }

    QString PathOf(FileKind file) const {
        return folder + QLatin1Char('/') + crash::FileName(file);
    }

    // Empty when every file holds one of its states; else what is wrong. `states` gets
    // 0 for A and 1 for B per file.
    QString CheckFiles(int states[3]) const {
        for (FileKind file : crash::AllFiles) {
            bool found = false;
            const QByteArray bytes = ReadAll(PathOf(file), &found);
            const QByteArray& a = expected[Index(file)][0];
            const QByteArray& b = expected[Index(file)][1];
            if (bytes == a) {
                states[Index(file)] = 0;
            } else if (bytes == b) {
                states[Index(file)] = 1;
            } else {
                QString what = found ? QStringLiteral("%1 bytes").arg(bytes.size())
                                     : QStringLiteral("missing");
                if (found && (a.startsWith(bytes) || b.startsWith(bytes)))
                    what += QStringLiteral(", the start of one state: cut");
                return QStringLiteral("%1 is %2; state A has %3 bytes, state B %4")
                    .arg(crash::FileName(file), what)
                    .arg(a.size())
                    .arg(b.size());
            }
        }
        return {};
    }

    QStringList Leftovers() const {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot);
        for (FileKind file : crash::AllFiles)
            names.removeAll(crash::FileName(file));
        return names;
    }

    // Every save of the saver changes its file: each starts with the state the file does not
    // hold; the first file saved is picked at random.
    static QString LoopArgument(const int current[3], QRandomGenerator& random) {
        QString argument;
        for (int f = 0; f < 3; ++f)
            argument += QLatin1Char(current[f] == 0 ? 'B' : 'A');
        return argument + QString::number(random.bounded(3));
    }

    // Each file's save writes to one fixed name beside it, the next save replaces what a
    // killed one left there: a folder never fills with copies under new names.
    static QStringList TemporaryNames() {
        QStringList names;
        for (FileKind file : crash::AllFiles)
            names << crash::FileName(file) + QStringLiteral(".new");
        return names;
    }

    bool RunOnce(char state, QString* error) {
        QProcess saver;
        saver.start(QStringLiteral(CRASH_SAVER_PATH),
                    {folder, markerPath, QStringLiteral("once"), QString(QLatin1Char(state))});
        if (!saver.waitForFinished(60000) || saver.exitStatus() != QProcess::NormalExit ||
            saver.exitCode() != 0) {
            *error = QString::fromLocal8Bit(saver.readAllStandardError()) + saver.errorString();
            return false;
        }
        const QByteArray out = saver.readAllStandardOutput().trimmed();
        const QByteArray lead = "save times: ";
        const QList<QByteArray> times = out.mid(lead.size()).split(' ');
        if (!out.startsWith(lead) || times.size() != 3) {
            *error = QStringLiteral("unexpected output: ") + QString::fromLocal8Bit(out);
            return false;
        }
        for (const QByteArray& time : times)
            saveTimesUs.append(time.toLongLong());
        return true;
    }

  private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        folder = root.filePath(QStringLiteral("program"));
        markerPath = root.filePath(QStringLiteral("marker"));
        QVERIFY(QDir().mkpath(folder));
        for (FileKind file : crash::AllFiles) {
            const QByteArray a = crash::ExpectedBytes(file, 'A');
            const QByteArray b = crash::ExpectedBytes(file, 'B');
            // Neither state may pass for a cut copy of the other.
            QVERIFY(!a.isEmpty() && !b.isEmpty());
            QVERIFY(!a.startsWith(b) && !b.startsWith(a));
            expected[Index(file)][0] = a;
            expected[Index(file)][1] = b;
        }
    }

    // Unbroken saves give exactly the known bytes of each state.
    void savesWriteTheKnownStates() {
        int states[3] = {-1, -1, -1};
        for (char state : {'B', 'A'}) {
            QString error;
            QVERIFY2(RunOnce(state, &error), qPrintable(error));
            const QString problem = CheckFiles(states);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            for (int s : states)
                QCOMPARE(s, state == 'A' ? 0 : 1);
        }
        QCOMPARE(Leftovers(), QStringList());
    }

    void killedSavesLeaveWholeFiles() {
        QFile markerFile(markerPath);
        QVERIFY(markerFile.open(QIODevice::ReadWrite));
        QVERIFY(markerFile.resize(sizeof(crash::SaveMarker)));
        auto* marker =
            reinterpret_cast<crash::SaveMarker*>(markerFile.map(0, sizeof(crash::SaveMarker)));
        QVERIFY(marker);

        const quint32 seed = qEnvironmentVariableIsSet("SEEKSTRIP_CRASH_SEED")
                                 ? qEnvironmentVariableIntValue("SEEKSTRIP_CRASH_SEED")
                                 : QRandomGenerator::global()->generate();
        qInfo("random seed %u (set SEEKSTRIP_CRASH_SEED to repeat)", seed);
        QRandomGenerator random(seed);
        QVERIFY(!saveTimesUs.isEmpty());
        std::sort(saveTimesUs.begin(), saveTimesUs.end());
        const qint64 typicalSaveUs = saveTimesUs.at(saveTimesUs.size() / 2);
        const double longestDelayUs =
            std::clamp(2.0 * typicalSaveUs, LongestDelayUs, LongestStretchedDelayUs);
        qInfo("a typical save takes %lld us; kills from %.0f to %.0f us after the saver is ready",
              static_cast<long long>(typicalSaveUs), ShortestDelayUs, longestDelayUs);

        int killsIn[4] = {}; // between saves, in the settings, engine, history save
        int seen[3][2] = {};
        int mostLeftovers = 0;
        QSet<QString> leftoverNames;
        QSet<QString> vanished; // left by one kill, gone after a later run
        QStringList before;
        int current[3] = {-1, -1, -1};
        QVERIFY(CheckFiles(current).isEmpty());
        for (int kill = 1; kill <= Kills; ++kill) {
            marker->phase = 0;
            QProcess saver;
            saver.start(
                QStringLiteral(CRASH_SAVER_PATH),
                {folder, markerPath, QStringLiteral("loop"), LoopArgument(current, random)});
            QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
            while (!saver.canReadLine()) {
                QVERIFY2(saver.waitForReadyRead(30000),
                         qPrintable(QStringLiteral("the saver did not get ready: ") +
                                    QString::fromLocal8Bit(saver.readAllStandardError())));
            }
            const double logDelay =
                std::log(ShortestDelayUs) +
                random.generateDouble() * (std::log(longestDelayUs) - std::log(ShortestDelayUs));
            const auto delay = std::chrono::microseconds(std::lround(std::exp(logDelay)));
            std::this_thread::sleep_for(delay);
            saver.kill();
            QVERIFY(saver.waitForFinished(30000));
            QVERIFY2(saver.exitStatus() == QProcess::CrashExit,
                     qPrintable(QStringLiteral("the saver ended by itself: ") +
                                QString::fromLocal8Bit(saver.readAllStandardError())));
            const quint32 phase = marker->phase;
            QVERIFY(phase < 4);
            ++killsIn[phase];

            const QString problem = CheckFiles(current);
            QVERIFY2(problem.isEmpty(),
                     qPrintable(QStringLiteral("after kill %1 (%2 us after ready, in phase %3): %4")
                                    .arg(kill)
                                    .arg(delay.count())
                                    .arg(phase)
                                    .arg(problem)));
            for (int f = 0; f < 3; ++f)
                ++seen[f][current[f]];

            const QStringList leftovers = Leftovers();
            mostLeftovers = std::max(mostLeftovers, static_cast<int>(leftovers.size()));
            for (const QString& name : leftovers) {
                // A killed save may leave its temporary file, but only under the one name of
                // that file's temporary, which no load takes for the file.
                QVERIFY2(TemporaryNames().contains(name),
                         qPrintable(QStringLiteral("after kill %1, left beside the files: %2")
                                        .arg(kill)
                                        .arg(name)));
                leftoverNames.insert(name);
            }
            for (const QString& name : before) {
                if (!leftovers.contains(name))
                    vanished.insert(name);
            }
            before = leftovers;
        }

        qInfo("%d kills: %d between saves, %d in the settings save, %d in the engine save, "
              "%d in the history save",
              Kills, killsIn[0], killsIn[1], killsIn[2], killsIn[3]);
        qInfo("saves finished: settings %u, engines %u, history %u", marker->saves[0],
              marker->saves[1], marker->saves[2]);
        for (FileKind file : crash::AllFiles)
            qInfo("%s found whole %d times in state A, %d times in state B",
                  qPrintable(crash::FileName(file)), seen[Index(file)][0], seen[Index(file)][1]);
        qInfo("files left beside them: at most %d at once, %lld names in all, %lld removed again "
              "by later saves: %s",
              mostLeftovers, static_cast<long long>(leftoverNames.size()),
              static_cast<long long>(vanished.size()),
              qPrintable(QStringList(leftoverNames.cbegin(), leftoverNames.cend())
                             .mid(0, 5)
                             .join(QStringLiteral(", "))));
        for (const QString& name : before) {
            bool found = false;
            const QByteArray bytes = ReadAll(folder + QLatin1Char('/') + name, &found);
            QString what = QStringLiteral("not a whole state");
            for (FileKind file : crash::AllFiles) {
                if (bytes == expected[Index(file)][0] || bytes == expected[Index(file)][1])
                    what = QStringLiteral("a whole copy of ") + crash::FileName(file);
            }
            qInfo("left at the end: %s, %lld bytes, %s", qPrintable(name),
                  static_cast<long long>(bytes.size()), qPrintable(what));
        }

        // The kills must have hit every save, and the files must have changed between them:
        // otherwise the checks above proved nothing.
        for (int phase = 1; phase <= 3; ++phase)
            QVERIFY2(killsIn[phase] > 0,
                     qPrintable(QStringLiteral("no kill in save %1").arg(phase)));
        for (int f = 0; f < 3; ++f)
            QVERIFY(seen[f][0] > 0 && seen[f][1] > 0);
    }

    // The loaders read the three files, never what a killed save left beside them.
    void loadersReadOnlyTheFiles() {
        modSearch::SetProgramFolder(folder);
        modSearch::SetFileErrorReporter([](const QString& path, const QString& reason) {
            QFAIL(qPrintable(path + QStringLiteral(": ") + reason));
        });
        modSearch::SetHistoryEmpty();
        modSearch::SetEnginesEmpty();
        modSearch::AppSettings = {};
        modSearch::LoadHistory();
        modSearch::LoadEngines();
        modSearch::LoadSettings();
        const auto settings = modSearch::AppSettings;
        const auto engines = modSearch::Engines;
        const auto history = modSearch::History;

        int states[3] = {-1, -1, -1};
        const QString problem = CheckFiles(states);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const char settingsState = states[Index(FileKind::Settings)] == 0 ? 'A' : 'B';
        const char enginesState = states[Index(FileKind::Engines)] == 0 ? 'A' : 'B';
        const char historyState = states[Index(FileKind::History)] == 0 ? 'A' : 'B';
        crash::ApplyState(FileKind::Settings, settingsState);
        crash::ApplyState(FileKind::Engines, enginesState);
        crash::ApplyState(FileKind::History, historyState);
        QVERIFY(settings == modSearch::AppSettings);
        QVERIFY(engines == modSearch::Engines);
        QVERIFY(history == modSearch::History);
        modSearch::SetFileErrorReporter({});
    }

    // A save that runs to its end replaces what a killed save left at its temporary name and
    // leaves nothing beside the files. Whatever the kills left, each file gets a stale copy
    // there first: a whole copy, as a kill just before the rename leaves.
    void nextSaveLeavesNothingBeside() {
        int states[3] = {-1, -1, -1};
        QVERIFY(CheckFiles(states).isEmpty());
        for (FileKind file : crash::AllFiles) {
            QFile stale(PathOf(file) + QStringLiteral(".new"));
            if (!stale.exists()) {
                QVERIFY(stale.open(QIODevice::WriteOnly));
                QVERIFY(stale.write(expected[Index(file)][1 - states[Index(file)]]) > 0);
            }
        }
        QCOMPARE(Leftovers().size(), 3);
        // Both states in turn: every file is saved anew at least once.
        int after[3] = {-1, -1, -1};
        for (char state : {'A', 'B'}) {
            QString error;
            QVERIFY2(RunOnce(state, &error), qPrintable(error));
            QCOMPARE(Leftovers(), QStringList());
            QVERIFY(CheckFiles(after).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(tst_CrashSafety)
#include "tst_CrashSafety.moc"
