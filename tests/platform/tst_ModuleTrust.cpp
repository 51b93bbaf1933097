// Where the network module is loaded from: code runs as the user, so only a folder and a
// file that no one else could have written are used. The built module and a small program
// that loads it as the program does (module_probe.cpp) are copied into folders the test
// makes; a module planted by another user is never loaded, not even mapped.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// Builds one folder layout for each row, starts the copied probe in it and judges by what the
// probe prints. A row sets the modes of the module and its folder, the module's owner, whether the
// module is reached through a link, and where it lies from the program's folder. Two of the nine
// rows must load, so that refusing everything would not pass; the others each spoil at least one
// of these conditions.
class tst_ModuleTrust : public QObject {
    Q_OBJECT

  private slots:
    void onlyFromTrustedPlaces_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("moduleMode");
        QTest::addColumn<bool>("moduleOfNobody");
        QTest::addColumn<bool>("moduleAsLink");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("moduleFolder"); // from the program's folder
        const QString beside = QStringLiteral(".");
        const QString installed = QStringLiteral(SEEKSTRIP_MODULES_FROM_BINDIR);
        QTest::newRow("own folder, own module")
            << 0755 << 0755 << false << false << "loaded" << beside;
        QTest::newRow("installed under another prefix")
            << 0755 << 0755 << false << false << "loaded" << installed;
        QTest::newRow("installed under another prefix, planted by another user")
            << 0755 << 0755 << true << false << "refused" << installed;
        QTest::newRow("installed under another prefix, in a folder everyone may write to")
            << 01777 << 0755 << false << false << "refused" << installed;
        QTest::newRow("planted by another user in a folder like /tmp")
            << 01777 << 0755 << true << false << "refused" << beside;
        QTest::newRow("own module in a folder everyone may write to")
            << 01777 << 0755 << false << false << "refused" << beside;
        QTest::newRow("own folder, module another user owns")
            << 0755 << 0755 << true << false << "refused" << beside;
        QTest::newRow("own folder, module others may change")
            << 0755 << 0777 << false << false << "refused" << beside;
        QTest::newRow("own folder, a link to the module")
            << 0755 << 0755 << false << true << "refused" << beside;
    }
    void onlyFromTrustedPlaces() {
        QFETCH(int, folderMode);
        QFETCH(int, moduleMode);
        QFETCH(bool, moduleOfNobody);
        QFETCH(bool, moduleAsLink);
        QFETCH(QString, outcome);
        QFETCH(QString, moduleFolder);
        if (moduleOfNobody && ::geteuid() != 0)
            QSKIP("only root can plant a file as another user");
        QTemporaryDir dir;
        // Two levels deep because the probe goes up twice from its own folder to find the root,
        // which is then this temporary folder. Libraries mapped from anywhere below it count,
        // wherever the row puts the module.
        const QString programFolder = dir.filePath(QStringLiteral("program/bin"));
        const QString folder = QDir::cleanPath(programFolder + QLatin1Char('/') + moduleFolder);
        QVERIFY(QDir().mkpath(programFolder));
        QVERIFY(QDir().mkpath(folder));
        const QString probe = programFolder + QStringLiteral("/module_probe");
        const QString module = folder + QStringLiteral("/libseekstrip-network.so");
        QVERIFY(QFile::copy(QStringLiteral(SEEKSTRIP_MODULE_PROBE), probe));
        // For the link row the real file lies outside the module's folder but still below the
        // root, so the probe would report it as mapped if the link were followed.
        const QString copied = moduleAsLink ? dir.filePath(QStringLiteral("elsewhere.so")) : module;
        QVERIFY(QFile::copy(QStringLiteral(SEEKSTRIP_NETWORK_MODULE), copied));
        if (moduleAsLink)
            QVERIFY(QFile::link(copied, module));
        // Set outright, so that neither the umask nor the mode of the built module decides the
        // row's outcome.
        QCOMPARE(::chmod(QFile::encodeName(copied).constData(), mode_t(moduleMode)), 0);
        if (moduleOfNobody)
            QCOMPARE(::chown(QFile::encodeName(copied).constData(), 65534, 65534), 0);
        // Comes last, when everything is in place. For rows with the module beside the program
        // this is also the folder that holds the probe.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);

        // A new process for each row has its own memory map, so a module loaded for one row cannot
        // show up in the next.
        QProcess run;
        run.start(probe, {});
        QVERIFY(run.waitForFinished(30'000));
        const QString said = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY2(said.startsWith(outcome), qPrintable(said));
        // The line break matters: "not mapped" also contains "mapped", so without it a module that
        // was reported loaded but is not in memory would pass.
        QVERIFY2(said.contains(outcome == QStringLiteral("loaded") ? QStringLiteral("\nmapped")
                                                                   : QStringLiteral("not mapped")),
                 qPrintable(said));
        // The user is told why (the feature that needed it says it is unavailable).
        if (outcome == QStringLiteral("refused"))
            QVERIFY2(said.contains(module) || said.contains(copied) ||
                         said.contains(programFolder + QLatin1Char('/') + moduleFolder),
                     qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(tst_ModuleTrust)
#include "tst_ModuleTrust.moc"
