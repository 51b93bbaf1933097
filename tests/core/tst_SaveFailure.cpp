#include "CoreFixture.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <memory>
#include <unistd.h>

using namespace modSearch;

class tst_SaveFailure : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

  private slots:
    void init() { core = std::make_unique<CoreFixture>(); }
    void cleanup() { core.reset(); }

    void pathIsAFolder() {
        QVERIFY(QDir().mkpath(SettingsFilePath()));
        QVERIFY(QDir().mkpath(EnginesFilePath()));
        QVERIFY(QDir().mkpath(HistoryFilePath()));
        AppSettings.DefaultEngine = u"kept"_qs;
        LoadDefaultEngines();
        const QList<SearchEngine> engines = Engines;

        // Loads see no file, take the first-run paths and fail to write; saves fail too.
        LoadHistory();
        LoadEngines();
        LoadSettings();
        SaveSettings();
        SaveEngines();
        SaveHistory();

        QCOMPARE(core->failures.size(), 3);
        QStringList paths;
        for (const ReportedFailure& f : core->failures) {
            paths << f.path;
            QVERIFY2(!f.reason.isEmpty(), qPrintable(f.path));
        }
        paths.sort();
        QCOMPARE(paths, (QStringList{EnginesFilePath(), HistoryFilePath(), SettingsFilePath()}));
        QVERIFY(QFileInfo(SettingsFilePath()).isDir());
        QCOMPARE(Engines, engines); // memory unharmed
        QCOMPARE(History, QStringList{QString()});
        QCOMPARE(QDir(core->dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

        // Reported again only after the reports are reset.
        ResetFileErrorReports();
        SaveHistory();
        QCOMPARE(core->failures.size(), 4);
    }

    void readOnlyFolder() {
        const QByteArray settings = "T|1\r\nL|2\r\nDE|old\r\n";
        const QByteArray engines = "Old|http://old/?q=|\r\n";
        const QByteArray history = "old\r\n";
        CoreFixture::Write(SettingsFilePath(), settings);
        CoreFixture::Write(EnginesFilePath(), engines);
        CoreFixture::Write(HistoryFilePath(), history);
        // Only root may read the history file; the probe's read of it fails.
        QVERIFY(QFile::setPermissions(HistoryFilePath(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Readable and enterable by everyone, writable by no one but root.
        QVERIFY(QFile::setPermissions(core->dir.path(), ReadExec));

        const QString out = RunProbeAsAnotherUser();
        QFile::setPermissions(core->dir.path(), ReadExec | QFileDevice::WriteOwner);
        if (out.isNull())
            return;

        // The program went on, each file was reported once for what failed first (the
        // history's read, the others' saves), the history's first refused save once more
        // when it was refused, and the old files are whole.
        if (::geteuid() == 0) // a user of its own may read its own file whatever its mode
            QVERIFY2(out.contains(u"HISTORY mine\n"_qs), qPrintable(out));
        QVERIFY2(out.contains(u"DONE new"_qs), qPrintable(out));
        const QStringList reports = out.split(QLatin1Char('\n')).filter(QStringLiteral("REPORT "));
        QCOMPARE(reports.size(), 4);
        for (const QString& path : {SettingsFilePath(), EnginesFilePath(), HistoryFilePath()})
            QCOMPARE(reports.filter(QStringLiteral("REPORT ") + path + QStringLiteral(": ")).size(),
                     path == HistoryFilePath() ? 2 : 1);
        QCOMPARE(CoreFixture::Read(SettingsFilePath()), settings);
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), engines);
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), history);
        QCOMPARE(QDir(core->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // A file that exists but cannot be read is never saved over, in a folder the program
    // may write: memory does not hold what the file holds. The other files save as usual.
    void unreadableFileIsNotSavedOver_data() {
        QTest::addColumn<QStringList>("unreadable");
        QTest::newRow("settings") << QStringList{u"seekstrip.ini"_qs};
        QTest::newRow("engines") << QStringList{u"engines.dat"_qs};
        QTest::newRow("history") << QStringList{u"history.dat"_qs};
        QTest::newRow("all three")
            << QStringList{u"seekstrip.ini"_qs, u"engines.dat"_qs, u"history.dat"_qs};
    }
    void unreadableFileIsNotSavedOver() {
        QFETCH(QStringList, unreadable);
        const QList<std::pair<QString, QByteArray>> files = {
            {SettingsFilePath(), "T|1\r\nL|2\r\nDE|Old\r\n"},
            {EnginesFilePath(), "Old|http://old/?q=|\r\nMore|http://more/?q=|\r\n"},
            {HistoryFilePath(), "older\r\noldest\r\n"}};
        for (const auto& [path, bytes] : files) {
            CoreFixture::Write(path, bytes);
            if (unreadable.contains(QFileInfo(path).fileName()))
                QVERIFY(QFile::setPermissions(path, {}));
        }
        // Everyone may write to the folder: only the reads fail.
        QVERIFY(QFile::setPermissions(core->dir.path(), ReadExec | WriteAll));

        const QString out = RunProbeAsAnotherUser();
        QFile::setPermissions(core->dir.path(), ReadExec | QFileDevice::WriteOwner);
        if (out.isNull())
            return;

        // Each unreadable file twice: its failed read, and its first refused save.
        const QStringList reports = out.split(QLatin1Char('\n')).filter(QStringLiteral("REPORT "));
        QCOMPARE(reports.size(), 2 * unreadable.size());
        for (const auto& [path, bytes] : files) {
            const bool unread = unreadable.contains(QFileInfo(path).fileName());
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QByteArray now = CoreFixture::Read(path);
            if (!unread) {
                QVERIFY2(now != bytes, qPrintable(path)); // saved as usual
                continue;
            }
            // The probe's "Clear search history" at its end replaces the history it could not
            // read: the user chose to.
            QCOMPARE(now, path == HistoryFilePath() ? QByteArray() : bytes);
            // Told at the read, with the reason and what it means for the user's changes,
            // and once more when a change was not saved.
            const QStringList told =
                reports.filter(QStringLiteral("REPORT ") + path + QStringLiteral(": "));
            QCOMPARE(told.size(), 2);
            QVERIFY2(told.last().contains(u"A change was not saved"_qs), qPrintable(told.last()));
            QVERIFY2(told.first().contains(u"Permission denied"_qs), qPrintable(told.first()));
            QVERIFY2(told.first().contains(u"Changes to this file are not saved"_qs),
                     qPrintable(told.first()));
        }
        // Memory went on: the lists changed as asked, whatever the files did.
        QVERIFY2(out.contains(u"DONE new AltaVista 1\n"_qs), qPrintable(out));
        if (unreadable.contains(u"history.dat"_qs))
            QVERIFY2(out.contains(u"HISTORY mine\n"_qs), qPrintable(out));
        QCOMPARE(QDir(core->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

  private:
    static constexpr auto ReadExec = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                     QFileDevice::ReadOther | QFileDevice::ExeOther;
    static constexpr auto WriteAll =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

    // Runs SaveProbe on the program folder as `nobody` (as this user when not root, for
    // whom file modes apply anyway); its output, or a null text when the test was skipped
    // or failed.
    QString RunProbeAsAnotherUser() {
        const bool root = ::geteuid() == 0;
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (root && runuser.isEmpty()) {
            QTest::qSkip("runuser is missing; cannot run the probe as an unprivileged user",
                         __FILE__, __LINE__);
            return {};
        }
        // The probe must be reachable by the other user, wherever the build lives.
        QTemporaryDir bin;
        const QString probe = bin.filePath(QStringLiteral("SaveProbe"));
        if (!QFile::copy(QStringLiteral(SAVE_PROBE_PATH), probe) ||
            !QFile::setPermissions(probe, ReadExec | QFileDevice::WriteOwner) ||
            !QFile::setPermissions(bin.path(), ReadExec | QFileDevice::WriteOwner)) {
            QTest::qFail("cannot make the probe reachable", __FILE__, __LINE__);
            return {};
        }
        QProcess process;
        if (root)
            process.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"),
                                    QStringLiteral("--"), probe, core->dir.path()});
        else
            process.start(probe, {core->dir.path()});
        const bool finished = process.waitForFinished(60000);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QTest::qFail(qPrintable(out + QString::fromUtf8(process.readAllStandardError())),
                         __FILE__, __LINE__);
            return {};
        }
        return out;
    }
};

QTEST_GUILESS_MAIN(tst_SaveFailure)
#include "tst_SaveFailure.moc"
