#include "CoreFixture.h"

#include <QDir>
#include <QFileDevice>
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
        const bool root = ::geteuid() == 0;
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (root && runuser.isEmpty())
            QSKIP("runuser is missing; cannot run the probe as an unprivileged user");

        const QByteArray settings = "T|1\r\nL|2\r\nDE|old\r\n";
        const QByteArray engines = "Old|http://old/?q=|\r\n";
        const QByteArray history = "old\r\n";
        CoreFixture::Write(SettingsFilePath(), settings);
        CoreFixture::Write(EnginesFilePath(), engines);
        CoreFixture::Write(HistoryFilePath(), history);

        // The probe must be reachable by the other user, wherever the build lives.
        QTemporaryDir bin;
        const QString probe = bin.filePath(QStringLiteral("SaveProbe"));
        QVERIFY(QFile::copy(QStringLiteral(SAVE_PROBE_PATH), probe));
        const auto readExec = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(probe, readExec | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(bin.path(), readExec | QFileDevice::WriteOwner));
        // Only root may read the history file; the probe's read of it fails.
        QVERIFY(QFile::setPermissions(HistoryFilePath(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // Readable and enterable by everyone, writable by no one but root.
        QVERIFY(QFile::setPermissions(core->dir.path(), readExec));

        QProcess process;
        if (root)
            process.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"),
                                    QStringLiteral("--"), probe, core->dir.path()});
        else
            process.start(probe, {core->dir.path()});
        QVERIFY(process.waitForFinished(60000));
        QFile::setPermissions(core->dir.path(), readExec | QFileDevice::WriteOwner);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(out + QString::fromUtf8(process.readAllStandardError())));

        // The program went on, each file was reported once (the history's read and its
        // failed saves together), and the old files are whole.
        if (root) // a user of its own may read its own file whatever its mode
            QVERIFY2(out.contains(u"HISTORY mine\n"_qs), qPrintable(out));
        QVERIFY2(out.contains(u"DONE new"_qs), qPrintable(out));
        const QStringList reports = out.split(QLatin1Char('\n')).filter(QStringLiteral("REPORT "));
        QCOMPARE(reports.size(), 3);
        for (const QString& path : {SettingsFilePath(), EnginesFilePath(), HistoryFilePath()})
            QCOMPARE(reports.filter(QStringLiteral("REPORT ") + path + QStringLiteral(": ")).size(),
                     1);
        QCOMPARE(CoreFixture::Read(SettingsFilePath()), settings);
        QCOMPARE(CoreFixture::Read(EnginesFilePath()), engines);
        QCOMPARE(CoreFixture::Read(HistoryFilePath()), history);
        QCOMPARE(QDir(core->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_SaveFailure)
#include "tst_SaveFailure.moc"
