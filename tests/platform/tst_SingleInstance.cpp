// One copy per program folder, checked with real processes: this test claims a folder and
// starts itself again as the later copy (or as the holder that is killed), so every case
// goes through the kernel's sockets the way two starts of the program do.

#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::Activation;
using platform::SingleInstance;

namespace {

const char* ClaimName(SingleInstance::Claim claim) {
    switch (claim) {
    case SingleInstance::Claim::Claimed:
        return "Claimed";
    case SingleInstance::Claim::OtherRunning:
        return "OtherRunning";
    case SingleInstance::Claim::NoAnswer:
        return "NoAnswer";
    case SingleInstance::Claim::Failed:
        return "Failed";
    }
    return "?";
}

void Say(const QByteArray& line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// A socket path, or with a leading "@" a name in the abstract space (where the program
// once listened, and any user may bind).
socklen_t Address(const QByteArray& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const bool abstract = name.startsWith('@');
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.constData() + (abstract ? 1 : 0),
                size_t(name.size() - (abstract ? 1 : 0)));
    return socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 0 : 1));
}

// The abstract name earlier versions claimed for a folder, which another user could take.
QByteArray OldAbstractName(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return "@seekstrip/" + QByteArray::number(::getuid()) + "/" +
           QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256)
               .toHex()
               .left(32);
}

// The other ends of the tests, run as separate processes:
//   claim FOLDER          claims once, says the result, ends (a later start, which passes
//                         on its launcher's tokens from the environment)
//   hold FOLDER [CHILD]   claims, says the result, optionally starts CHILD (a long-lived
//                         program, as a browser would be), and then answers requests,
//                         saying "came-forward" for each, until killed
//   (both claim as the program does: before any QCoreApplication exists)
//   request NAME          connects to a raw socket name and sends a well-formed request,
//                         saying "answered" or "unanswered" (a peer of another user)
//   trickle NAME [COUNT]  sends a well-formed request a byte at a time, a byte each 100 ms,
//                         on COUNT connections at once (default 1), and says "sent" (slow
//                         clients of the same user)
//   squat NAME            binds a raw socket name and answers every request "ok"
//   lock FOLDER           takes a lock on the folder itself, says "locked" and keeps it
//                         until killed (another user who may read the folder)
//   ending FOLDER         takes the folder's lock, binds its socket, and once a request
//                         waits, ends without answering it (a copy whose Exit was chosen
//                         a moment earlier)
int Helper(int argc, char** argv) {
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString arg = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (mode == u"claim" || mode == u"hold") {
        SingleInstance single(arg);
        const SingleInstance::Claim claim = single.ClaimOrSignal();
        if (mode == u"claim" || claim != SingleInstance::Claim::Claimed) {
            Say(ClaimName(claim));
            return 0;
        }
        QCoreApplication app(argc, argv);
        single.Listen();
        single.SetComeForwardHandler([](const Activation&) { Say("came-forward"); });
        if (argc > 4) {
            qint64 pid = 0;
            QProcess::startDetached(QString::fromLocal8Bit(argv[4]), {QStringLiteral("60")},
                                    QString(), &pid);
            Say("child " + QByteArray::number(pid));
        }
        Say(ClaimName(claim));
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    int lock = -1;
    if (mode == u"lock") {
        lock = ::open(QFile::encodeName(arg).constData(), O_RDONLY | O_DIRECTORY);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
            return 2;
        Say("locked");
        for (;;)
            ::pause();
    }
    if (mode == u"ending") {
        lock = ::open(QFile::encodeName(arg).constData(), O_RDONLY | O_DIRECTORY);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0)
            return 2;
        ::unlink(SingleInstance::SocketName(arg).constData());
    }
    sockaddr_un address{};
    const socklen_t length =
        Address(mode == u"ending" ? SingleInstance::SocketName(arg) : arg.toLocal8Bit(), address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (mode == u"request") {
        char reply[8] = {};
        timeval wait{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                              ::send(fd, "come-forward\n", 13, MSG_NOSIGNAL) == 13 &&
                              ::recv(fd, reply, sizeof reply - 1, 0) > 0;
        Say(answered ? "answered" : "unanswered");
        return 0;
    }
    if (mode == u"trickle") {
        QList<int> clients{fd};
        while (clients.size() < (argc > 4 ? std::atoi(argv[4]) : 1))
            clients.append(::socket(AF_UNIX, SOCK_STREAM, 0));
        for (int client : clients)
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0)
                return 2;
        for (char c : QByteArray("come-forward\nDESKTOP_STARTUP_ID=slow_TIME1\n\n")) {
            for (int client : clients)
                (void)::send(client, &c, 1, MSG_NOSIGNAL); // fails once the holder gave up
            ::usleep(100 * 1000);
        }
        Say("sent");
        return 0;
    }
    if (mode == u"ending") {
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0)
            return 2;
        Say("listening");
        pollfd waiting{fd, POLLIN, 0};
        ::poll(&waiting, 1, 20000);
        ::usleep(200 * 1000);
        return 0;
    }
    if (mode == u"squat") {
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0)
            return 2;
        Say("squatting");
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            char request[32];
            (void)::recv(client, request, sizeof request, 0);
            (void)::send(client, "ok\n", 3, MSG_NOSIGNAL);
            ::close(client);
        }
    }
    return 2;
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();
    void laterStartSignalsTheHolder_data();
    void laterStartSignalsTheHolder();
    void anotherFolderIsClaimed();
    void nameFreedWhenHolderIsKilled();
    void nameFreedWhileTheHoldersChildRuns();
    void silentHolderStillKeepsASecondCopyOut();
    void startDuringTheHoldersExitBecomesTheCopy();
    void requestBeforeTheHandlerWaitsForIt();
    void launcherTokensArePassedOn_data();
    void launcherTokensArePassedOn();
    void requestWithoutFieldsIsAnswered();
    void otherUsersAreNotObeyed();
    void slowClientsHoldNoOne();
    void oneCopyWhateverTheRuntimeFolder_data();
    void oneCopyWhateverTheRuntimeFolder();
    void anotherUsersLockOnTheFolderIsPassedOver();
    void bindMountIsTheSameFolder();
    void sharedFolderOfAnotherUserFallsBackToHome();

  private:
    QProcess* Start(const QStringList& arguments, const QString& program = QString(),
                    const QProcessEnvironment& environment = CleanEnvironment());
    QByteArray WaitLine(QProcess* process);
    QByteArray RunToEnd(const QStringList& arguments,
                        const QProcessEnvironment& environment = CleanEnvironment());
    // This process's environment without a launcher's tokens.
    static QProcessEnvironment CleanEnvironment();
    // The start of a command line (for runuser) that runs a helper as the user nobody;
    // empty where this cannot be done.
    QStringList AsNobody();

    QTemporaryDir dir_;
    QString folder_;
    QList<QProcess*> running_;
    QList<qint64> strays_;
    std::optional<QTemporaryDir> shared_;
};

void tst_SingleInstance::initTestCase() {
    QVERIFY(dir_.isValid());
    folder_ = dir_.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(folder_));
}

void tst_SingleInstance::cleanup() {
    for (QProcess* process : running_) {
        // SIGTERM first: runuser passes it on to the helper it runs, SIGKILL would not.
        process->terminate();
        if (!process->waitForFinished(2000)) {
            process->kill();
            process->waitForFinished(5000);
        }
        delete process;
    }
    running_.clear();
    for (qint64 pid : strays_)
        ::kill(pid_t(pid), SIGKILL);
    strays_.clear();
}

QProcessEnvironment tst_SingleInstance::CleanEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    return environment;
}

QProcess* tst_SingleInstance::Start(const QStringList& arguments, const QString& program,
                                    const QProcessEnvironment& environment) {
    auto* process = new QProcess;
    running_.append(process);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                   program.isEmpty() ? QStringList{QStringLiteral("--helper")} + arguments
                                     : arguments);
    return process;
}

// Waits for the next line of a helper, running this process's event loop meanwhile, so
// that its own claim can answer the helper.
QByteArray tst_SingleInstance::WaitLine(QProcess* process) {
    QElapsedTimer timer;
    timer.start();
    while (!process->canReadLine() && timer.elapsed() < 20000) {
        if (process->state() == QProcess::NotRunning && !process->canReadLine())
            break;
        QSignalSpy ready(process, &QProcess::readyReadStandardOutput);
        ready.wait(200);
    }
    return process->readLine().trimmed();
}

QByteArray tst_SingleInstance::RunToEnd(const QStringList& arguments,
                                        const QProcessEnvironment& environment) {
    QProcess* process = Start(arguments, QString(), environment);
    const QByteArray line = WaitLine(process);
    QSignalSpy finished(process, &QProcess::finished);
    if (process->state() != QProcess::NotRunning)
        finished.wait(20000);
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        return "helper failed: " + line;
    return line;
}

void tst_SingleInstance::laterStartSignalsTheHolder_data() {
    QTest::addColumn<QString>("spelling");
    QTest::newRow("same path") << QString();
    QTest::newRow("trailing slash") << QStringLiteral("/");
    QTest::newRow("dot dot") << QStringLiteral("/../program");
    QTest::newRow("symbolic link") << QStringLiteral("link");
}

void tst_SingleInstance::laterStartSignalsTheHolder() {
    QFETCH(QString, spelling);
    QString later = folder_ + spelling;
    if (spelling == u"link") {
        later = dir_.filePath(QStringLiteral("link"));
        QFile::remove(later);
        QVERIFY(QFile::link(folder_, later));
    }

    SingleInstance single(folder_);
    int calls = 0;
    single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);

    QCOMPARE(RunToEnd({QStringLiteral("claim"), later}), QByteArray("OtherRunning"));
    QTRY_COMPARE(calls, 1);
    QCOMPARE(RunToEnd({QStringLiteral("claim"), later}), QByteArray("OtherRunning"));
    QTRY_COMPARE(calls, 2);
}

void tst_SingleInstance::anotherFolderIsClaimed() {
    SingleInstance single(folder_);
    int calls = 0;
    single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);

    const QString other = dir_.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    QCOMPARE(RunToEnd({QStringLiteral("claim"), other}), QByteArray("Claimed"));
    // A folder that does not exist yet is told apart by its path all the same.
    QCOMPARE(RunToEnd({QStringLiteral("claim"), dir_.filePath(QStringLiteral("new"))}),
             QByteArray("Claimed"));
    QTest::qWait(100);
    QCOMPARE(calls, 0);
}

void tst_SingleInstance::nameFreedWhenHolderIsKilled() {
    QProcess* holder = Start({QStringLiteral("hold"), folder_});
    QCOMPARE(WaitLine(holder), QByteArray("Claimed"));

    // What a later start passes on is made only when it is needed: once, by a later start.
    int made = 0;
    const auto launcher = [&made] {
        ++made;
        return Activation{};
    };
    // While it runs, this process is the later start, and the holder hears of it.
    {
        SingleInstance single(folder_);
        QCOMPARE(single.ClaimOrSignal(launcher), SingleInstance::Claim::OtherRunning);
        QCOMPARE(WaitLine(holder), QByteArray("came-forward"));
        QCOMPARE(made, 1);
    }

    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->waitForFinished(5000));
    QCOMPARE(holder->exitStatus(), QProcess::CrashExit);

    SingleInstance single(folder_);
    QCOMPARE(single.ClaimOrSignal(launcher), SingleInstance::Claim::Claimed);
    QCOMPARE(made, 1);
}

void tst_SingleInstance::nameFreedWhileTheHoldersChildRuns() {
    // A browser started by the program outlives it; it must not hold the name.
    QProcess* holder = Start({QStringLiteral("hold"), folder_, QStringLiteral("/bin/sleep")});
    const QByteArray child = WaitLine(holder);
    QVERIFY2(child.startsWith("child ") && child.mid(6).toLongLong() > 0, child);
    strays_.append(child.mid(6).toLongLong());
    QCOMPARE(WaitLine(holder), QByteArray("Claimed"));

    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->waitForFinished(5000));
    QCOMPARE(::kill(pid_t(strays_.first()), 0), 0); // the child still runs

    SingleInstance single(folder_);
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
}

void tst_SingleInstance::silentHolderStillKeepsASecondCopyOut() {
    QProcess* holder = Start({QStringLiteral("hold"), folder_});
    QCOMPARE(WaitLine(holder), QByteArray("Claimed"));
    ::kill(pid_t(holder->processId()), SIGSTOP);

    {
        // Said as such: the caller ends with a failure instead of as if all went well.
        SingleInstance single(folder_);
        QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::NoAnswer);
    }
    // Later starts fill the stopped holder's queue; the next one must neither hang in
    // connect nor become a second copy.
    sockaddr_un address{};
    const socklen_t length = Address(SingleInstance::SocketName(folder_), address);
    QList<int> waiting;
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        waiting.append(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
            break;
    }
    QCOMPARE_LT(waiting.size(), 64);
    {
        SingleInstance single(folder_);
        QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::NoAnswer);
    }
    for (int fd : waiting)
        ::close(fd);
    ::kill(pid_t(holder->processId()), SIGCONT);
}

void tst_SingleInstance::startDuringTheHoldersExitBecomesTheCopy() {
    // A start that reaches the copy just as it ends must not end as well: that would leave
    // the user with no strip at all.
    QProcess* ending = Start({QStringLiteral("ending"), folder_});
    QCOMPARE(WaitLine(ending), QByteArray("listening"));
    SingleInstance single(folder_);
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
    QVERIFY(ending->waitForFinished(5000));
    QCOMPARE(ending->exitCode(), 0);
}

void tst_SingleInstance::requestBeforeTheHandlerWaitsForIt() {
    SingleInstance single(folder_);
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
    QCOMPARE(RunToEnd({QStringLiteral("claim"), folder_}), QByteArray("OtherRunning"));
    QCoreApplication::processEvents();

    int calls = 0;
    single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
    QTRY_COMPARE(calls, 1);
    QTest::qWait(100);
    QCOMPARE(calls, 1);
}

void tst_SingleInstance::launcherTokensArePassedOn_data() {
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("passedId");
    QTest::addColumn<QByteArray>("passedToken");
    const QByteArray longest(Activation::kMaxLength, 'x');
    QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("startup id") << QByteArray("launcher-7-host_TIME123456") << QByteArray()
                                << QByteArray("launcher-7-host_TIME123456") << QByteArray();
    QTest::newRow("both") << QByteArray("id_TIME5") << QByteArray("a:token/1=")
                          << QByteArray("id_TIME5") << QByteArray("a:token/1=");
    QTest::newRow("token only") << QByteArray() << QByteArray("xdg-token_42") << QByteArray()
                                << QByteArray("xdg-token_42");
    QTest::newRow("longest") << longest << QByteArray() << longest << QByteArray();
    // Forms that would split a line of the request or a window-system message are dropped.
    QTest::newRow("too long") << longest + 'x' << QByteArray("ok") << QByteArray()
                              << QByteArray("ok");
    QTest::newRow("space") << QByteArray("an id") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("control") << QByteArray("id\x01x") << QByteArray("t\tab") << QByteArray()
                             << QByteArray();
    QTest::newRow("not ASCII") << QByteArray("caf\xc3\xa9") << QByteArray() << QByteArray()
                               << QByteArray();
}

void tst_SingleInstance::launcherTokensArePassedOn() {
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, passedId);
    QFETCH(QByteArray, passedToken);
    SingleInstance single(folder_);
    QList<Activation> received;
    single.SetComeForwardHandler([&received](const Activation& a) { received.append(a); });
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);

    QProcessEnvironment environment = CleanEnvironment();
    if (!startupId.isEmpty())
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromUtf8(startupId));
    if (!token.isEmpty())
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromUtf8(token));
    QCOMPARE(RunToEnd({QStringLiteral("claim"), folder_}, environment), QByteArray("OtherRunning"));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().startupId, passedId);
    QCOMPARE(received.first().activationToken, passedToken);
    QCOMPARE(received.first().X11StartupId(), passedId.isEmpty() ? passedToken : passedId);
}

void tst_SingleInstance::requestWithoutFieldsIsAnswered() {
    // The request's first line alone, without the empty line that ends the fields: taken
    // once the holder has waited a moment for more.
    SingleInstance single(folder_);
    QList<Activation> received;
    single.SetComeForwardHandler([&received](const Activation& a) { received.append(a); });
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
    QProcess* peer = Start(
        {QStringLiteral("request"), QString::fromLocal8Bit(SingleInstance::SocketName(folder_))});
    QCOMPARE(WaitLine(peer), QByteArray("answered"));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first(), Activation());
}

void tst_SingleInstance::otherUsersAreNotObeyed() {
    const QStringList asNobody = AsNobody();
    if (asNobody.isEmpty())
        QSKIP("needs root and runuser to act as another user");
    const QString runuser = QStringLiteral("runuser");
    const QByteArray name = SingleInstance::SocketName(folder_);

    {
        // A well-formed request from another user is dropped unanswered.
        SingleInstance single(folder_);
        int calls = 0;
        single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
        QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
        QProcess* peer =
            Start(asNobody + QStringList{QStringLiteral("request"), QString::fromLocal8Bit(name)},
                  runuser);
        QCOMPARE(WaitLine(peer), QByteArray("unanswered"));
        QTest::qWait(100);
        QCOMPARE(calls, 0);
    }
    {
        // Another user holding the name earlier versions used, and answering, neither stops
        // this user's start nor lets a later start run as a second copy.
        QProcess* squatter =
            Start(asNobody + QStringList{QStringLiteral("squat"),
                                         QString::fromLocal8Bit(OldAbstractName(folder_))},
                  runuser);
        QCOMPARE(WaitLine(squatter), QByteArray("squatting"));
        SingleInstance single(folder_);
        int calls = 0;
        single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
        QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
        QCOMPARE(RunToEnd({QStringLiteral("claim"), folder_}), QByteArray("OtherRunning"));
        QTRY_COMPARE(calls, 1);
        // And that user cannot reach the copy's own name.
        QProcess* peer =
            Start(asNobody + QStringList{QStringLiteral("request"), QString::fromLocal8Bit(name)},
                  runuser);
        QCOMPARE(WaitLine(peer), QByteArray("unanswered"));
        // runuser forwards SIGTERM to the helper; kill() would end runuser alone.
        squatter->terminate();
        QVERIFY(squatter->waitForFinished(5000));
    }
}

// Clients that send their request a byte at a time hold up neither the window thread nor a
// later start that asks meanwhile: each is read as its bytes come, and dropped at the one
// deadline of a request.
void tst_SingleInstance::slowClientsHoldNoOne() {
    SingleInstance single(folder_);
    int calls = 0;
    single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
    // The longest the event loop went without turning, while the clients trickled.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    QProcess* clients =
        Start({QStringLiteral("trickle"),
               QString::fromLocal8Bit(SingleInstance::SocketName(folder_)), QStringLiteral("20")});
    sinceTick.start();
    tick.start(10);
    QCOMPARE(RunToEnd({QStringLiteral("claim"), folder_}), QByteArray("OtherRunning"));
    QCOMPARE(clients->state(), QProcess::Running); // still trickling
    QCOMPARE(WaitLine(clients), QByteArray("sent"));
    tick.stop();
    // Each request takes over 4 s to come; a wait for each in turn held the loop for
    // seconds.
    QVERIFY2(longest < 1000, qPrintable(QString::number(longest)));
    QCOMPARE(calls, 1); // the later start; the slow ones are cut off, never obeyed
}

void tst_SingleInstance::oneCopyWhateverTheRuntimeFolder_data() {
    QTest::addColumn<QString>("holderRuntime");
    QTest::addColumn<QString>("laterRuntime");
    QTest::addColumn<bool>("folderMissing");
    // A name for $XDG_RUNTIME_DIR: "" unset, "a"/"b" two private folders, "long" one whose
    // socket path does not fit in an address, "read-only" one where nothing can be made,
    // "link" one with a link at the lock file's name.
    QTest::newRow("set, then unset") << QStringLiteral("a") << QString() << false;
    QTest::newRow("unset, then set") << QString() << QStringLiteral("a") << false;
    QTest::newRow("one folder, then another")
        << QStringLiteral("a") << QStringLiteral("b") << false;
    QTest::newRow("long runtime folder")
        << QStringLiteral("long") << QStringLiteral("long") << false;
    QTest::newRow("read-only runtime folder")
        << QStringLiteral("read-only") << QStringLiteral("read-only") << false;
    // Only a folder that cannot be locked itself uses a lock file.
    QTest::newRow("link at the lock's name")
        << QStringLiteral("link") << QStringLiteral("link") << true;
}

// Starts from different environments (the desktop, ssh, su -, cron) and runtime folders
// where the lock or the socket cannot be made as usual still make one copy: a later start
// reaches the first, never runs beside it.
void tst_SingleInstance::oneCopyWhateverTheRuntimeFolder() {
    QFETCH(QString, holderRuntime);
    QFETCH(QString, laterRuntime);
    QFETCH(bool, folderMissing);
    const QString folder = folderMissing ? dir_.filePath(QStringLiteral("missing")) : folder_;
    QTemporaryDir runtimes;
    QVERIFY(runtimes.isValid());
    bool mounted = false;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {runtimes.filePath(QStringLiteral("ro"))});
    });
    const auto path = [&](const QString& name) -> QString {
        if (name.isEmpty())
            return {};
        QString made = runtimes.filePath(name == u"long" ? QString(90, u'r') : name);
        if (name == u"read-only")
            made = runtimes.filePath(QStringLiteral("ro"));
        QDir().mkpath(made);
        QFile::setPermissions(made, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        if (name == u"link")
            QFile::link(runtimes.filePath(QStringLiteral("elsewhere")),
                        made + u'/' +
                            QFile::decodeName(SingleInstance::LockName(folder)).section(u'/', -1));
        if (name == u"read-only" && !mounted) {
            if (::geteuid() != 0) {
                QFile::setPermissions(made, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            } else if (QProcess::execute(QStringLiteral("mount"),
                                         {QStringLiteral("--bind"), made, made}) == 0) {
                mounted = true;
                QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), made});
            }
        }
        return made;
    };
    const auto environment = [&](const QString& runtime) {
        QProcessEnvironment made = CleanEnvironment();
        made.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (!runtime.isEmpty())
            made.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        return made;
    };
    const QString holderFolder = path(holderRuntime);
    if (holderRuntime == u"read-only" && ::geteuid() == 0 && !mounted)
        QSKIP("a read-only bind mount is not allowed here");
    if (holderRuntime == u"long")
        QVERIFY(holderFolder.size() > 108);
    QProcess* holder =
        Start({QStringLiteral("hold"), folder}, QString(), environment(holderFolder));
    QCOMPARE(WaitLine(holder), QByteArray("Claimed"));
    const QString laterFolder = laterRuntime == holderRuntime ? holderFolder : path(laterRuntime);
    QCOMPARE(RunToEnd({QStringLiteral("claim"), folder}, environment(laterFolder)),
             QByteArray("OtherRunning"));
    QCOMPARE(WaitLine(holder), QByteArray("came-forward"));
}

// Anyone who may read the program folder may lock it: another user's lock on it neither
// keeps this user's copy from starting nor lets a second one run.
void tst_SingleInstance::anotherUsersLockOnTheFolderIsPassedOver() {
    const QStringList asNobody = AsNobody();
    if (asNobody.isEmpty())
        QSKIP("needs root and runuser to act as another user");
    const QString folder = shared_->filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(folder));
    QProcess* locker =
        Start(asNobody + QStringList{QStringLiteral("lock"), folder}, QStringLiteral("runuser"));
    QCOMPARE(WaitLine(locker), QByteArray("locked"));

    SingleInstance single(folder);
    int calls = 0;
    single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
    QCOMPARE(RunToEnd({QStringLiteral("claim"), folder}), QByteArray("OtherRunning"));
    QTRY_COMPARE(calls, 1);
}

// The same folder under another path through a bind mount is the same folder: one copy.
void tst_SingleInstance::bindMountIsTheSameFolder() {
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("mount")).isEmpty())
        QSKIP("needs root to bind-mount");
    const QString mirror = dir_.filePath(QStringLiteral("mirror"));
    QVERIFY(QDir().mkpath(mirror));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("--bind"), folder_, mirror}) !=
        0)
        QSKIP("mount --bind is not allowed here");
    SingleInstance single(folder_);
    int calls = 0;
    single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
    const SingleInstance::Claim claim = single.ClaimOrSignal();
    const QByteArray later = RunToEnd({QStringLiteral("claim"), mirror});
    QProcess::execute(QStringLiteral("umount"), {mirror});
    QCOMPARE(claim, SingleInstance::Claim::Claimed);
    QCOMPARE(later, QByteArray("OtherRunning"));
    QTRY_COMPARE(calls, 1);
}

// Without $XDG_RUNTIME_DIR (and /run/user/<uid>) the socket goes into /tmp/seekstrip-<uid>.
// Another user may make that folder first: the socket then goes into the user's own home,
// so that later starts still reach the copy rather than find no one to ask.
void tst_SingleInstance::sharedFolderOfAnotherUserFallsBackToHome() {
    if (::geteuid() != 0)
        QSKIP("needs root to hand the shared folder to another user");
    if (QFileInfo::exists(QStringLiteral("/run/user/%1").arg(::geteuid())))
        QSKIP("the system's runtime folder for the user comes first here");
    const QByteArray shared = "/tmp/seekstrip-" + QByteArray::number(::geteuid());
    ::mkdir(shared.constData(), 0700);
    struct stat before = {};
    QVERIFY(::lstat(shared.constData(), &before) == 0 && S_ISDIR(before.st_mode));
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray ownHome = qgetenv("HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", QFile::encodeName(home.path()));
    QVERIFY(::chown(shared.constData(), 65534, 65534) == 0);
    const auto restore = qScopeGuard([&] {
        (void)::chown(shared.constData(), before.st_uid, before.st_gid);
        if (!runtime.isNull())
            qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("HOME", ownHome);
    });
    QProcessEnvironment environment = CleanEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HOME"), home.path());

    SingleInstance single(folder_);
    int calls = 0;
    single.SetComeForwardHandler([&calls](const Activation&) { ++calls; });
    QCOMPARE(single.ClaimOrSignal(), SingleInstance::Claim::Claimed);
    QCOMPARE(RunToEnd({QStringLiteral("claim"), folder_}, environment), QByteArray("OtherRunning"));
    QTRY_COMPARE(calls, 1);
    QVERIFY(QFileInfo(home.filePath(QStringLiteral(".cache/seekstrip-run"))).isDir());
}

QStringList tst_SingleInstance::AsNobody() {
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
        return {};
    if (QProcess::execute(QStringLiteral("runuser"),
                          {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                           QStringLiteral("true")}) != 0)
        return {};
    // The helper must be reachable by the other user: a world-readable copy of this test.
    if (!shared_) {
        shared_.emplace();
        QFile::setPermissions(shared_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
        const QString copy = shared_->filePath(QStringLiteral("tst_SingleInstance"));
        if (!QFile::copy(QCoreApplication::applicationFilePath(), copy))
            return {};
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther);
    }
    return {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
            shared_->filePath(QStringLiteral("tst_SingleInstance")), QStringLiteral("--helper")};
}

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--helper") == 0)
        return Helper(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SingleInstance.moc"
