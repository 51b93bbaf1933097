/*
 * Checks how the program's folder is chosen: a folder that can be written to is used as it is,
 * otherwise a seekstrip folder is created under the user's configuration folder, and ProgramFolder
 * keeps its first answer. The environment variables set here stay set for the rest of the process,
 * so a test that depends on them has to set them itself.
 */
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
        // An empty path counts as an unusable folder, so the fallback is taken here too.
        QCOMPARE(platform::ChooseProgramFolder(QString()),
                 home.path() + QStringLiteral("/.config/seekstrip"));
        QVERIFY(QFileInfo(home.path() + QStringLiteral("/.config/seekstrip")).isDir());
    }

    void decidedOnce() {
        const QString first = platform::ProgramFolder();
        // This holds only when the test's own executable lies in a writable folder.
        QCOMPARE(first, QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
        qputenv("XDG_CONFIG_HOME", "/elsewhere");
        QCOMPARE(platform::ProgramFolder(), first);
    }
};

QTEST_GUILESS_MAIN(tst_ProgramFolder)
#include "tst_ProgramFolder.moc"
