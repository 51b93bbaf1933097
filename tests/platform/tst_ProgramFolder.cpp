#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_ProgramFolder : public QObject {
    Q_OBJECT

  private slots:
    void writableExecutableFolderIsUsed() {
        QTemporaryDir dir;
        QCOMPARE(platform::ChooseProgramFolder(dir.path()), dir.path());
        // The probe leaves nothing behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    void otherwiseTheUsersConfigFolder() {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const QString chosen =
            platform::ChooseProgramFolder(config.filePath(QStringLiteral("no-such-folder")));
        QCOMPARE(chosen, config.path() + QStringLiteral("/seekstrip"));
        QVERIFY(QFileInfo(chosen).isDir());

        // A relative XDG_CONFIG_HOME is not to be used; the home folder's .config is.
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", "relative/path");
        QCOMPARE(platform::ChooseProgramFolder(QString()),
                 home.path() + QStringLiteral("/.config/seekstrip"));
        QVERIFY(QFileInfo(home.path() + QStringLiteral("/.config/seekstrip")).isDir());
    }

    // A copy installed among the system's programs never writes beside itself, also when
    // it could (as root); the same folder reached through a link counts too.
    void systemFoldersUseTheConfigFolder_data() {
        QTest::addColumn<QString>("folder");
        for (const QString& folder : platform::SystemProgramFolders())
            QTest::newRow(qPrintable(folder)) << folder;
        QTest::newRow("/usr/bin/ spelt with a slash") << QStringLiteral("/usr/bin/");
    }
    void systemFoldersUseTheConfigFolder() {
        QFETCH(QString, folder);
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        QVERIFY(platform::IsSystemProgramFolder(folder));
        QCOMPARE(platform::ChooseProgramFolder(folder),
                 config.path() + QStringLiteral("/seekstrip"));
    }

    void linkToASystemFolderCounts() {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QFile::link(QStringLiteral("/usr/bin"), link));
        QVERIFY(platform::IsSystemProgramFolder(link));
        QVERIFY(!platform::IsSystemProgramFolder(dir.path()));
        QVERIFY(!platform::IsSystemProgramFolder(QStringLiteral("/usr/bin/seekstrip-e2e")));
    }

    void decidedOnce() {
        const QString first = platform::ProgramFolder();
        QCOMPARE(first, QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
        qputenv("XDG_CONFIG_HOME", "/elsewhere");
        QCOMPARE(platform::ProgramFolder(), first);
    }
};

QTEST_GUILESS_MAIN(tst_ProgramFolder)
#include "tst_ProgramFolder.moc"
