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
    static QList<platform::FileLimit> Limits(qint64 maxBytes = 1 << 20) {
        return {{QStringLiteral("seekstrip.ini"), maxBytes},
                {QStringLiteral("engines.dat"), maxBytes},
                {QStringLiteral("history.dat"), maxBytes}};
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
        if (!used)
            note += platform::CopyEarlierFiles(program, chosen, Limits());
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
            // The first load wrote its defaults in place of what was not copied.
            Write(config.filePath(QStringLiteral("seekstrip/engines.dat")), "Default|x|\r\n");
            note = platform::CopyEarlierFiles(program, chosen, Limits());
            QVERIFY2(!note.contains(QStringLiteral("copied")), qPrintable(note));
        }
    }

    // The upgrade copy, one file (engines.dat) at a time: taken through the user's own link
    // and when it is a file no one else could have written, no larger than its loader
    // reads, and only while the new folder lacks it; anything refused is named with the
    // real reason, and the program starts with its defaults in its place.
    void earlierFileCopied_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("said");
        const QByteArray mine = "Mine|https://example.org/?q=|\r\n";
        QTest::newRow("own file") << "file" << 0600 << qint64(1024) << true << "copied engines.dat";
        QTest::newRow("own link to an own file kept elsewhere (dotfiles)")
            << "own link" << 0600 << qint64(1024) << true << "copied engines.dat";
        QTest::newRow("own link to a file others may change")
            << "own link" << 0666 << qint64(1024) << false << "other users may change it";
        QTest::newRow("file others may change")
            << "file" << 0620 << qint64(1024) << false << "other users may change it";
        QTest::newRow("file another user owns")
            << "nobody's file" << 0600 << qint64(1024) << false << "another user owns it";
        QTest::newRow("another user's link to an own file")
            << "nobody's link" << 0600 << qint64(1024) << false << "link that another user owns";
        QTest::newRow("larger than the loader reads")
            << "file" << 0600 << qint64(mine.size() - 1) << false << "larger than any file";
        QTest::newRow("a FIFO") << "fifo" << 0600 << qint64(1024) << false << "not a regular file";
        QTest::newRow("new folder holds engines.dat already: it stays")
            << "taken" << 0600 << qint64(1024) << false << "copied history.dat";
    }
    void earlierFileCopied() {
        QFETCH(QString, shape);
        QFETCH(int, fileMode);
        QFETCH(qint64, limit);
        QFETCH(bool, copied);
        QFETCH(QString, said);
        if (shape.startsWith(QStringLiteral("nobody")) && ::geteuid() != 0)
            QSKIP("only root can plant a file as another user");
        const QByteArray mine = "Mine|https://example.org/?q=|\r\n";
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("program"));
        const QString kept = dir.filePath(QStringLiteral("dotfiles/engines.dat"));
        const QString to = dir.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(dir.filePath(QStringLiteral("dotfiles"))) &&
                QDir().mkpath(to));
        const QString source = program + QStringLiteral("/engines.dat");
        const bool linked = shape.endsWith(QStringLiteral("link"));
        const QString file = linked ? kept : source;
        if (shape == QStringLiteral("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else {
            Write(file, mine);
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)), 0);
        }
        if (linked)
            QVERIFY(QFile::link(kept, source));
        if (shape == QStringLiteral("nobody's file"))
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
        if (shape == QStringLiteral("nobody's link"))
            QCOMPARE(::lchown(QFile::encodeName(source).constData(), 65534, 65534), 0);
        if (shape == QStringLiteral("taken")) {
            Write(to + QStringLiteral("/engines.dat"), "New|x|\r\n");
            Write(program + QStringLiteral("/history.dat"), "old\r\n");
        }
        // Beside a program copied into a folder everyone may write to, as /tmp.
        QCOMPARE(::chmod(QFile::encodeName(program).constData(), 01777), 0);

        const QString note = platform::CopyEarlierFiles(program, to, Limits(limit));
        QVERIFY2(note.contains(said), qPrintable(note));
        QCOMPARE(Read(to + QStringLiteral("/engines.dat")), copied ? mine
                                                            : shape == QStringLiteral("taken")
                                                                ? QByteArray("New|x|\r\n")
                                                                : QByteArray());
        if (!copied && shape != QStringLiteral("taken"))
            QVERIFY2(note.contains(QStringLiteral("engines.dat: ")), qPrintable(note));
        QVERIFY2(!note.contains(QStringLiteral("someone other than you")), qPrintable(note));
        if (linked) // the link and the file it leads to are as they were
            QVERIFY(QFileInfo(source).isSymLink());
        // Taken once: a later start copies nothing again, even what was refused (the
        // defaults now stand in its place).
        if (!copied)
            Write(to + QStringLiteral("/engines.dat"), "Default|x|\r\n");
        QCOMPARE(platform::CopyEarlierFiles(program, to, Limits(limit)), QString());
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
