#include "platform/SingleInstance.h"

#include "ProgramInfo.h"
#include "platform/InstancePlaces.h"
#include "platform/InstanceRequest.h"
#include "platform/Trust.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

using namespace instance;

namespace {

constexpr int kReplyTimeoutMs = 5000;
// The whole request, from its accept: a later start sends it at once, so a peer that has
// not sent it by then is dropped.
constexpr int kRequestTimeoutMs = 200;
// Requests read at the same time; more wait in the socket's queue (of kQueue) until one is
// done. A later start that finds even the queue full takes the copy for stopped.
constexpr int kMaxRequests = 16;
constexpr int kQueue = 32;
// How long a later start keeps trying to reach a copy that holds the lock but whose socket
// is not there (starting, or ending just now).
constexpr int kClaimAttempts = 50;
constexpr int kClaimPauseMs = 100;

// Why the one-copy rule could not be kept as usual, on standard error: the program goes on,
// but the user who sees two strips, or none, learns why.
void Warn(const QByteArray& what, int error) {
    std::fprintf(stderr, SEEKSTRIP_TITLE ": %s: %s\n", what.constData(), std::strerror(error));
}

// On a connected socket this gives the other end's user (the listener's, seen from the
// connecting side). The socket lives in a folder of the user's own, so this holds anyway;
// it is checked all the same.
bool PeerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    int result;
    do {
        result = poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0 && (entry.revents & events);
}

enum class Received { Expected, Other, Closed, TimedOut };

// Reads until as many bytes as `expected` came, the peer closed, or the deadline passed;
// the reply is tiny, but a stream socket may still hand it over in pieces.
Received ReceiveLine(int fd, const char* expected, const QDeadlineTimer& deadline) {
    const size_t size = std::strlen(expected);
    char buffer[32] = {};
    size_t got = 0;
    while (got < size) {
        if (!WaitFor(fd, POLLIN, int(deadline.remainingTime()))) {
            return Received::TimedOut;
        }
        const ssize_t n = ::recv(fd, buffer + got, size - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            return Received::Closed;
        }
        got += static_cast<size_t>(n);
    }
    return std::memcmp(buffer, expected, size) == 0 ? Received::Expected : Received::Other;
}

// One later start's connection while its request comes in. Owns the descriptor and the
// notifier for it (and through its children the deadline).
class Connection : public QObject {
  public:
    Connection(int client, QObject* parent)
        : QObject(parent), fd(client),
          readable(new QSocketNotifier(client, QSocketNotifier::Read)) {}
    ~Connection() override {
        delete readable; // before its descriptor is closed
        ::close(fd);
    }
    const int fd;
    QSocketNotifier* const readable;
    QByteArray received;
    bool done = false;
};

} // namespace

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), folder_(programFolder), key_(FolderKey(programFolder)) {}

SingleInstance::~SingleInstance() {
    // The requests still being read go first: their notifiers are children of this.
    qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
    if (listenFd_ >= 0) {
        // Removed while the lock is still held: no later copy has bound its own there yet.
        ::unlinkat(socketFolderFd_, SocketFile().constData(), 0);
        ::close(listenFd_);
    }
    if (socketFolderFd_ >= 0)
        ::close(socketFolderFd_);
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QByteArray SingleInstance::SocketFile() const {
    return "seekstrip-" + key_ + ".socket";
}

QByteArray SingleInstance::SocketName(const QString& programFolder) {
    return RuntimeName(programFolder, ".socket");
}

QByteArray SingleInstance::LockName(const QString& programFolder) {
    return RuntimeName(programFolder, ".lock");
}

void SingleInstance::SetComeForwardHandler(std::function<void(const Activation&)> handler) {
    comeForward_ = std::move(handler);
    if (pending_ && comeForward_) {
        pending_ = false;
        QMetaObject::invokeMethod(
            this, [this, launcher = pendingLauncher_] { ComeForward(launcher); },
            Qt::QueuedConnection);
    }
}

void SingleInstance::Listen() {
    if (listenFd_ < 0 || notifier_)
        return;
    notifier_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::AcceptPending);
}

SingleInstance::Claim SingleInstance::ClaimOrSignal(const Activation& launcher) {
    return ClaimOrSignal([&launcher] { return launcher; });
}

SingleInstance::Claim SingleInstance::ClaimOrSignal(const std::function<Activation()>& launcher) {
    std::optional<Activation> activation;
    const auto made = [&]() -> const Activation& {
        if (!activation)
            activation = launcher();
        return *activation;
    };
    // The lock is the program folder's own: any start for it finds it, whatever its
    // environment. Taken on a descriptor of the folder, close-on-exec, so that a browser
    // started by the copy does not keep it after the copy has ended; the kernel releases it
    // when its holder dies, also by SIGKILL. Nothing is written into the folder for it.
    const QByteArray folder = QFile::encodeName(folder_);
    if (const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        if (const std::optional<Claim> claim = Contend(fd, made, true))
            return *claim;
        ::close(fd);
    } else {
        Warn("cannot lock " + folder, errno);
    }
    // Where the folder cannot be locked (a file system without locks, a folder that cannot
    // be opened), a lock file in the runtime folder stands for it, as earlier versions had.
    for (const Place& place : RuntimePlaces()) {
        if (!IsUsable(place, true))
            continue;
        const QByteArray name = place.folder + "/seekstrip-" + key_ + ".lock";
        // Never through a link: what it points at is not the lock.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            Warn("cannot make the lock " + name, errno);
            continue;
        }
        if (const std::optional<Claim> claim = Contend(fd, made, false))
            return *claim;
        ::close(fd);
    }
    std::fprintf(stderr,
                 SEEKSTRIP_TITLE ": no lock for the files in %s: a second copy could run "
                                 "on them.\n",
                 folder.constData());
    return Claim::Failed;
}

std::optional<SingleInstance::Claim>
SingleInstance::Contend(int lockFd, const std::function<const Activation&()>& launcher,
                        bool onFolder) {
    struct stat locked = {};
    if (onFolder)
        ::fstat(lockFd, &locked);
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
            lockFd_ = lockFd;
            Bind();
            return Claim::Claimed;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            Warn("cannot lock " + (onFolder ? QFile::encodeName(folder_) : QByteArray("a file")),
                 errno);
            return std::nullopt;
        }
        QList<QByteArray> places;
        for (const Place& place : RuntimePlaces())
            places.append(place.folder);
        if (onFolder) {
            // Anyone who may read the folder may lock it. A lock another user holds is not
            // this user's copy: it is passed over, not obeyed.
            const pid_t holder = FolderLockHolder(locked);
            const std::optional<uid_t> user = ProcessUser(holder);
            if (user && *user != ::geteuid()) {
                std::fprintf(stderr,
                             SEEKSTRIP_TITLE ": another user holds a lock on %s; it is "
                                             "passed over.\n",
                             QFile::encodeName(folder_).constData());
                return std::nullopt;
            }
            if (user) {
                const QByteArray theirs = RuntimeFolderOf(holder);
                if (!theirs.isEmpty() && !places.contains(theirs))
                    places.append(theirs);
            }
        }
        switch (SignalRunning(places, launcher())) {
        case Reached::Answered:
            return Claim::OtherRunning;
        case Reached::Silent:
        case Reached::Foreign:
            // A copy holds the lock but does not answer (stopped, or busy): starting a
            // second copy on the same files would lose data.
            return Claim::NoAnswer;
        case Reached::Unreachable:
            // Its socket is not there yet (starting) or any more (ending): try again.
            break;
        }
        ::usleep(kClaimPauseMs * 1000);
    }
    return Claim::NoAnswer;
}

void SingleInstance::Bind() {
    for (const Place& place : RuntimePlaces()) {
        const int folderFd = IsUsable(place, true) ? OpenPrivateFolder(place.folder) : -1;
        if (folderFd < 0)
            continue;
        const QByteArray file = SocketFile();
        sockaddr_un address{};
        const socklen_t length = MakeAddress(place.folder, folderFd, file, address);
        // A socket left by a copy that was killed is in the way; only the lock's holder
        // removes it.
        ::unlinkat(folderFd, file.constData(), 0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd >= 0 && length > 0 &&
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::listen(fd, kQueue) == 0) {
            listenFd_ = fd;
            socketFolderFd_ = folderFd;
            if (QCoreApplication::instance())
                Listen();
            return;
        }
        // A read-only folder, or one full: the next place is tried.
        Warn("cannot listen in " + place.folder, errno);
        if (fd >= 0)
            ::close(fd);
        ::close(folderFd);
    }
    // The one copy all the same; later starts find no one to ask and say so.
    std::fprintf(stderr, SEEKSTRIP_TITLE ": later starts cannot reach this copy.\n");
}

SingleInstance::Reached SingleInstance::SignalRunning(const QList<QByteArray>& places,
                                                      const Activation& launcher) {
    for (const QByteArray& place : places) {
        const int folderFd = OpenPrivateFolder(place);
        if (folderFd < 0)
            continue;
        const Reached reached = SignalAt(place, folderFd, launcher);
        ::close(folderFd);
        // A socket left by a copy that was killed answers nothing; the running copy's may
        // be in the next place.
        if (reached != Reached::Unreachable)
            return reached;
    }
    return Reached::Unreachable;
}

SingleInstance::Reached SingleInstance::SignalAt(const QByteArray& place, int folderFd,
                                                 const Activation& launcher) {
    sockaddr_un address{};
    const socklen_t length = MakeAddress(place, folderFd, SocketFile(), address);
    if (length == 0)
        return Reached::Unreachable;
    // Non-blocking, so that a holder whose queue is full (stopped, with many later starts
    // waiting) cannot hang this start in connect.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Reached::Unreachable;
    }
    const QByteArray request = RequestFor(launcher);
    Reached result = Reached::Silent;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        result = errno == EAGAIN ? Reached::Silent : Reached::Unreachable;
    } else if (!PeerIsSameUser(fd)) {
        result = Reached::Foreign;
    } else if (!WaitFor(fd, POLLOUT, kReplyTimeoutMs)) {
        result = Reached::Silent;
    } else if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) !=
               ssize_t(request.size())) {
        result = Reached::Unreachable; // the holder closed its end: it is ending
    } else {
        switch (ReceiveLine(fd, kReply, QDeadlineTimer(kReplyTimeoutMs))) {
        case Received::Expected:
            result = Reached::Answered;
            break;
        case Received::Closed:
            // Closed without an answer: the holder is ending (Exit was chosen a moment
            // ago), and this start is to become the copy once the name is free.
            result = Reached::Unreachable;
            break;
        case Received::Other:
        case Received::TimedOut:
            result = Reached::Silent;
            break;
        }
    }
    ::close(fd);
    return result;
}

void SingleInstance::AcceptPending() {
    while (requests_ < kMaxRequests) {
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return; // EAGAIN: nothing more waiting
        // Only a process of this user may call the strip forward.
        if (!PeerIsSameUser(client)) {
            ::close(client);
            continue;
        }
        Serve(client);
    }
    // As many requests as are read at once: the rest wait in the queue.
    notifier_->setEnabled(false);
}

void SingleInstance::Serve(int client) {
    // The request is read a piece at a time as it comes, from the event loop: a peer that
    // sends it a byte at a time, or not at all, holds up neither the window nor the other
    // requests. It has one deadline, from its accept, for the whole of it.
    auto* connection = new Connection(client, this);
    ++requests_;
    const auto finish = [this, connection] {
        if (connection->done)
            return;
        connection->done = true;
        connection->readable->setEnabled(false);
        const bool valid = StartsAsRequest(connection->received);
        if (valid)
            ::send(connection->fd, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        const Activation launcher = ParseFields(connection->received);
        connection->deleteLater();
        --requests_;
        notifier_->setEnabled(true);
        if (valid)
            ComeForward(launcher);
    };
    QTimer::singleShot(kRequestTimeoutMs, connection, finish);
    connect(connection->readable, &QSocketNotifier::activated, connection, [connection, finish] {
        char buffer[256];
        const ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n > 0)
            connection->received.append(buffer, n);
        if (n <= 0 || Examine(connection->received) != Request::Partial)
            finish();
    });
}

void SingleInstance::ComeForward(const Activation& launcher) {
    // The strip may not be there yet (a start-up still reading its files, or showing a
    // box about them): the request waits for the handler.
    if (comeForward_) {
        comeForward_(launcher);
    } else {
        pending_ = true;
        pendingLauncher_ = launcher;
    }
}

} // namespace platform
