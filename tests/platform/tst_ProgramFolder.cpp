#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_ProgramFolder : public QObject {
    Q_OBJECT

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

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

    // The folder beside the program is trusted only when it is the user's and no one else
    // may write to it. Otherwise the config folder is used, and the user is told why when
    // the folder holds the program's files; the user's own files are copied once into an
    // empty config folder, what someone else may have planted is not.
    void onlyAPrivateFolderIsTrusted_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("plantedByOther");
        QTest::addColumn<bool>("configHoldsFiles");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QByteArray>("copied");
        const QString others = QStringLiteral("other users may change");
        QTest::newRow("the user's alone")
            << 0700 << false << false << true << QStringList{} << QByteArray();
        QTest::newRow("group may write, own files copied once")
            << 0770 << false << false << false
            << QStringList{others, QStringLiteral("copied seekstrip.ini, history.dat there")}
            << QByteArray("T|1\r\n");
        QTest::newRow("everyone may write, a planted file left")
            << 01777 << true << false << false
            << QStringList{others, QStringLiteral("Not copied"), QStringLiteral("engines.dat")}
            << QByteArray("T|1\r\n");
        QTest::newRow("config folder in use: nothing copied")
            << 0777 << false << true << false << QStringList{others} << QByteArray("mine");
    }
    void onlyAPrivateFolderIsTrusted() {
        QFETCH(int, mode);
        QFETCH(bool, plantedByOther);
        QFETCH(bool, configHoldsFiles);
        QFETCH(bool, used);
        QFETCH(QStringList, said);
        QFETCH(QByteArray, copied);
        if (plantedByOther && ::geteuid() != 0)
            QSKIP("only root can plant a file as another user");
        QTemporaryDir dir;
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const QString program = dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        Write(program + QStringLiteral("/seekstrip.ini"), "T|1\r\n");
        Write(program + QStringLiteral("/history.dat"), "old\r\n");
        if (plantedByOther) {
            const QString planted = program + QStringLiteral("/engines.dat");
            Write(planted, "Evil|http://evil/?q=|\r\n");
            QVERIFY(::chown(QFile::encodeName(planted).constData(), 65534, 65534) == 0);
        }
        if (configHoldsFiles) {
            QVERIFY(QDir().mkpath(config.filePath(QStringLiteral("seekstrip"))));
            Write(config.filePath(QStringLiteral("seekstrip/seekstrip.ini")), "mine");
        }
        QVERIFY(::chmod(QFile::encodeName(program).constData(), mode_t(mode)) == 0);

        QString note;
        const QString chosen = platform::ChooseProgramFolder(program, &note);
        QCOMPARE(chosen, used ? program : config.filePath(QStringLiteral("seekstrip")));
        for (const QString& part : said)
            QVERIFY2(note.contains(part), qPrintable(note));
        if (said.isEmpty())
            QCOMPARE(note, QString());
        QCOMPARE(Read(config.filePath(QStringLiteral("seekstrip/seekstrip.ini"))), copied);
        QVERIFY(!QFileInfo::exists(config.filePath(QStringLiteral("seekstrip/engines.dat"))));
        // The originals stay.
        QCOMPARE(Read(program + QStringLiteral("/seekstrip.ini")), QByteArray("T|1\r\n"));
        if (!used && !configHoldsFiles) // the history copy is the user's alone
            QCOMPARE(
                QFileInfo(config.filePath(QStringLiteral("seekstrip/history.dat"))).permissions() &
                    (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                QFileDevice::Permissions{});
        // A second start finds the copies and says only why.
        if (!used && !configHoldsFiles) {
            platform::ChooseProgramFolder(program, &note);
            QVERIFY2(!note.contains(QStringLiteral("copied")), qPrintable(note));
        }
    }

    // A folder whose file system has no inodes left is still the user's folder: its files
    // are used (and a save that fails then is reported), not passed over without a word.
    void folderOutOfInodesIsStillUsed() {
        if (::geteuid() != 0)
            QSKIP("needs root to mount a small file system");
        QTemporaryDir dir;
        const QString mounted = dir.filePath(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mounted));
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("nr_inodes=4,mode=0700"), QStringLiteral("tmpfs"),
                               mounted}) != 0)
            QSKIP("cannot mount tmpfs here");
        const QString program = mounted + QStringLiteral("/program");
        bool full = QDir().mkpath(program);
        for (int i = 0; full && i < 8; ++i)
            full = QFile(program + QStringLiteral("/f%1").arg(i)).open(QIODevice::WriteOnly);
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const QString chosen = platform::ChooseProgramFolder(program);
        QProcess::execute(QStringLiteral("umount"), {mounted});
        QVERIFY(!full); // the inodes ran out
        QCOMPARE(chosen, program);
    }

    // Root started with another user's HOME (sudo -E) keeps its files in its own home,
    // never creating a folder the user could not write to later.
    void rootWithAnotherUsersHome() {
        if (::geteuid() != 0)
            QSKIP("only for root");
        QTemporaryDir home;
        QVERIFY(::chown(QFile::encodeName(home.path()).constData(), 65534, 65534) == 0);
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        const passwd* root = ::getpwuid(0);
        QVERIFY(root);
        // Asked without creating it: the test leaves root's own home alone.
        QCOMPARE(platform::ConfigFolder(), QDir::cleanPath(QFile::decodeName(root->pw_dir) +
                                                           QStringLiteral("/.config/seekstrip")));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".config"))));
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
