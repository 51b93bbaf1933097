// The three files when something else stands at their names: links, devices, FIFOs, files
// that never end or are too large, files longer than a list, and a read that fails once.

#include "CoreFixture.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace modSearch;

namespace {

enum class Kind {
    LinkToFifo,
    Fifo,
    LinkToDevice,
    LinkToFolder,
    ForeignLink,
    ForeignLinkInChain,
    SystemView,
    Large,
    Huge
};

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

// What stands at `path` now, as the test left it: the kind of the link's target and the
// link itself, so that a save that replaced either shows.
QString Shape(const QString& path) {
    struct stat entry = {};
    struct stat target = {};
    const bool linked = ::lstat(Name(path).constData(), &entry) == 0 && S_ISLNK(entry.st_mode);
    if (::stat(Name(path).constData(), &target) != 0)
        return linked ? QStringLiteral("link to nothing") : QStringLiteral("nothing");
    const QString kind = S_ISREG(target.st_mode) ? QStringLiteral("file of %1").arg(target.st_size)
                         : S_ISFIFO(target.st_mode) ? QStringLiteral("fifo")
                         : S_ISCHR(target.st_mode)  ? QStringLiteral("device")
                         : S_ISDIR(target.st_mode)  ? QStringLiteral("folder")
                                                    : QStringLiteral("other");
    return linked ? QStringLiteral("link to ") + kind : kind;
}

} // namespace

class tst_UnusualFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

    QString InDir(const char* name) const { return core->dir.filePath(QLatin1String(name)); }

    // Puts the kind at `path`; false (skipped) when this user cannot make it.
    bool Make(Kind kind, const QString& path, const QString& name) {
        const QString target = core->dir.filePath(QStringLiteral("target-") + name);
        switch (kind) {
        case Kind::Fifo:
            return ::mkfifo(Name(path).constData(), 0600) == 0;
        case Kind::LinkToFifo:
            return ::mkfifo(Name(target).constData(), 0600) == 0 && QFile::link(target, path);
        case Kind::LinkToDevice:
            // A device of the test's own, in its folder: what a save replaced stays there.
            return ::mknod(Name(target).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 &&
                   QFile::link(target, path);
        case Kind::LinkToFolder:
            return QDir().mkpath(target) && QFile::link(target, path);
        case Kind::ForeignLink:
            CoreFixture::Write(target, "kept\r\n");
            return QFile::link(target, path) && ::lchown(Name(path).constData(), 65534, 65534) == 0;
        case Kind::ForeignLinkInChain: {
            // The user's own link leads to another user's, in a folder everyone may write to,
            // which leads to a file of the user's.
            const QString shared = core->dir.filePath(QStringLiteral("shared"));
            const QString foreign = shared + QLatin1Char('/') + name;
            CoreFixture::Write(target, "kept\r\n");
            return QDir().mkpath(shared) && ::chmod(Name(shared).constData(), 0777) == 0 &&
                   QFile::link(target, foreign) &&
                   ::lchown(Name(foreign).constData(), 65534, 65534) == 0 &&
                   QFile::link(foreign, path);
        }
        case Kind::SystemView:
            return QFile::link(QStringLiteral("/proc/self/pagemap"), path);
        case Kind::Large:
        case Kind::Huge: {
            // Sparse, taking no room on the disk: 80 MB, more than a full list of long lines
            // and more than memory should be asked for at once; 16 GB, more than any of the
            // three files may hold.
            const int fd = ::open(Name(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            const qint64 size = kind == Kind::Large ? qint64(80) << 20 : qint64(16) << 30;
            const bool made = fd >= 0 && ::ftruncate(fd, size) == 0;
            if (fd >= 0)
                ::close(fd);
            return made;
        }
        }
        return false;
    }

  private slots:
    void init() { core = std::make_unique<CoreFixture>(); }
    void cleanup() { core.reset(); }

    // Such a file is refused at the read and at every save, reported once for each of the
    // three files, and stays what it was; the program goes on with what memory holds.
    void refusedAndLeftAsItIs_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("rootOnly");
        QTest::addColumn<QString>("reason");
        QTest::newRow("link to a FIFO") << Kind::LinkToFifo << false << u"not a regular file"_qs;
        QTest::newRow("FIFO") << Kind::Fifo << false << u"not a regular file"_qs;
        QTest::newRow("link to a device") << Kind::LinkToDevice << true << u"not a regular file"_qs;
        QTest::newRow("link to a folder") << Kind::LinkToFolder << false << u"folder"_qs;
        QTest::newRow("link another user owns") << Kind::ForeignLink << true << u"another user"_qs;
        QTest::newRow("own link to a link another user owns")
            << Kind::ForeignLinkInChain << true << u"another user"_qs;
        QTest::newRow("link to /proc/self/pagemap") << Kind::SystemView << false << u"/proc"_qs;
        QTest::newRow("80 MB sparse file") << Kind::Large << false << u"larger than any"_qs;
        QTest::newRow("16 GB sparse file") << Kind::Huge << false << u"larger than any"_qs;
    }
    void refusedAndLeftAsItIs() {
        QFETCH(Kind, kind);
        QFETCH(bool, rootOnly);
        QFETCH(QString, reason);
        if (rootOnly && ::geteuid() != 0)
            QSKIP("only root can make this");
        const QStringList paths = {SettingsFilePath(), EnginesFilePath(), HistoryFilePath()};
        QStringList before;
        for (const QString& path : paths) {
            QVERIFY(Make(kind, path, QFileInfo(path).fileName()));
            before << Shape(path);
        }

        LoadEngines();
        LoadSettings();
        LoadHistory();
        AddToHistory(u"mine"_qs);
        SaveHistory();
        SaveEngines();
        SaveSettings();
        SaveHistory();

        QStringList after;
        for (const QString& path : paths)
            after << Shape(path);
        QCOMPARE(after, before);
        if (kind == Kind::ForeignLink || kind == Kind::ForeignLinkInChain)
            QCOMPARE(CoreFixture::Read(HistoryFilePath()), QByteArray("kept\r\n"));
        QCOMPARE(History.first(), u"mine"_qs); // memory went on
        for (const QString& path : paths) {
            QStringList told;
            for (const ReportedFailure& failure : core->failures) {
                if (failure.path == path)
                    told << failure.reason;
            }
            // The failed read, then the first refused save.
            QCOMPARE(told.size(), 2);
            QVERIFY2(told.first().contains(reason, Qt::CaseInsensitive), qPrintable(told.first()));
            QVERIFY2(told.last().contains(u"not saved"_qs), qPrintable(told.last()));
        }
    }

    // A link whose target is missing (a volume not mounted yet) is a file that cannot be
    // read, not a missing one: no first-run file is written through it, and a target that
    // appears later is not saved over. A later read that succeeds lets the saves through.
    void linkWhoseTargetComesLater() {
        const QString target = InDir("later/history.dat");
        QVERIFY(QFile::link(target, HistoryFilePath()));
        LoadHistory();
        QCOMPARE(Shape(HistoryFilePath()), u"link to nothing"_qs);
        QCOMPARE(core->failures.size(), 1);

        QVERIFY(QDir().mkpath(InDir("later")));
        CoreFixture::Write(target, "older\r\noldest\r\n");
        AddToHistory(u"mine"_qs);
        SaveHistory();
        QCOMPARE(CoreFixture::Read(target), QByteArray("older\r\noldest\r\n"));

        LoadHistory(); // read fine now
        AddToHistory(u"mine"_qs);
        SaveHistory();
        QCOMPARE(CoreFixture::Read(target), QByteArray("mine\r\nolder\r\noldest\r\n"));
        QVERIFY(QFileInfo(HistoryFilePath()).isSymLink());
    }

    // A list file with more lines than a list holds: the first ones are used, the file is
    // reported once and not saved over, except by the user's Clear or Reset.
    void longerThanAList_data() {
        QTest::addColumn<bool>("history");
        QTest::newRow("history") << true;
        QTest::newRow("engines") << false;
    }
    void longerThanAList() {
        QFETCH(bool, history);
        const QString path = history ? HistoryFilePath() : EnginesFilePath();
        QByteArray bytes;
        for (int i = 0; i < MaxListEntries + 2; ++i)
            bytes += history ? "s" + QByteArray::number(i) + "\r\n"
                             : "E" + QByteArray::number(i) + "|http://e/?q=|\r\n";
        CoreFixture::Write(path, bytes);

        if (history) {
            LoadHistory();
            QCOMPARE(History.size(), MaxListEntries);
            AddToHistory(u"mine"_qs);
            SaveHistory();
        } else {
            LoadEngines();
            QCOMPARE(Engines.size(), MaxListEntries);
            QCOMPARE(Engines.last().Name, u"E32766"_qs);
            RemoveEngine(0);
            SaveEngines();
        }
        QCOMPARE(CoreFixture::Read(path), bytes);
        QCOMPARE(core->failures.size(), 2); // the cut read, the refused save
        QVERIFY2(core->failures.first().reason.contains(u"more than 32767 lines"_qs),
                 qPrintable(core->failures.first().reason));

        if (history) {
            ClearHistory();
            SaveHistory();
            QCOMPARE(CoreFixture::Read(path), QByteArray());
        } else {
            ResetEnginesToDefaults();
            SaveEngines();
            QVERIFY(CoreFixture::Read(path).startsWith("AltaVista|"));
        }
    }

    // "Clear search history" and "Reset search engine list to defaults" on a file that
    // could not be read: the user chose to replace it, so it is replaced.
    void clearAndResetReplaceAnUnreadFile() {
        QVERIFY(QFile::link(InDir("gone/history.dat"), HistoryFilePath()));
        QVERIFY(QFile::link(InDir("gone/engines.dat"), EnginesFilePath()));
        LoadEngines();
        LoadHistory();
        QVERIFY(QDir().mkpath(InDir("gone")));
        CoreFixture::Write(InDir("gone/history.dat"), "secret\r\n");
        CoreFixture::Write(InDir("gone/engines.dat"), "Mine|http://m/?q=|\r\n");

        ClearHistory();
        SaveHistory();
        ResetEnginesToDefaults();
        SaveEngines();
        QCOMPARE(CoreFixture::Read(InDir("gone/history.dat")), QByteArray());
        QVERIFY(CoreFixture::Read(InDir("gone/engines.dat")).startsWith("AltaVista|"));
    }
};

QTEST_GUILESS_MAIN(tst_UnusualFiles)
#include "tst_UnusualFiles.moc"
