#include "platform/SingleInstance.h"

#include "ProgramInfo.h"
#include "platform/Trust.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// The request: this line, then one "NAME=VALUE" line for each token the launcher gave,
// then an empty line. (A request of the first line alone is taken too, without tokens.)
constexpr char kRequest[] = "come-forward\n";
constexpr qsizetype kRequestLineSize = sizeof kRequest - 1;
constexpr char kStartupIdField[] = "DESKTOP_STARTUP_ID";
constexpr char kActivationTokenField[] = "XDG_ACTIVATION_TOKEN";
constexpr qsizetype kMaxFields = 2 * (Activation::kMaxLength + 64);
constexpr char kReply[] = "ok\n";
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

// The folders the socket may live in, in the order tried; each is used only when it is
// one that only this user may use (a private folder of the user's, not a link), so that no
// other user can take the name first or listen in our place: $XDG_RUNTIME_DIR when set;
// the runtime folder the system makes for the user (/run/user/UID), where $XDG_RUNTIME_DIR
// normally points, so that a start from an environment without it (su -, cron) finds a
// copy started from the desktop; a folder of the user's own in /tmp, made 0700 and used
// only when it is still the user's alone; and a folder in the user's home, which no one
// else can make.
struct Place {
    QByteArray folder;
    bool madeWhenMissing = false;
};
QList<Place> RuntimePlaces() {
    QList<Place> places;
    const auto add = [&places](const QByteArray& folder, bool made) {
        if (std::none_of(places.cbegin(), places.cend(),
                         [&folder](const Place& place) { return place.folder == folder; }))
            places.append({folder, made});
    };
    if (const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"); runtime.startsWith('/'))
        add(QDir::cleanPath(QFile::decodeName(runtime)).toLocal8Bit(), false);
    const QByteArray uid = QByteArray::number(::geteuid());
    add("/run/user/" + uid, false);
    add("/tmp/seekstrip-" + uid, true);
    if (const QByteArray home = OwnHome(); !home.isEmpty())
        add(home + "/.cache/seekstrip-run", true);
    return places;
}

// Whether `place` may hold the socket or the lock; `make`: it is made first when missing
// (a later start only looks).
bool IsUsable(const Place& place, bool make) {
    if (make && place.madeWhenMissing) {
        if (place.folder.endsWith("/.cache/seekstrip-run")) // ~/.cache first
            ::mkdir(place.folder.left(place.folder.lastIndexOf('/')).constData(), 0700);
        ::mkdir(place.folder.constData(), 0700);
    }
    return IsPrivateFolder(place.folder);
}

// What tells the folder apart: its device and inode, the same under every path that
// reaches it (a link, a bind mount). A folder that is not there yet goes by its path.
QByteArray FolderKey(const QString& programFolder) {
    struct stat entry = {};
    if (::stat(QFile::encodeName(programFolder).constData(), &entry) == 0)
        return QByteArray::number(quint64(entry.st_dev), 16) + '-' +
               QByteArray::number(quint64(entry.st_ino), 16);
    const QString path = QDir::cleanPath(QDir(programFolder).absolutePath());
    return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
}

QByteArray RuntimeName(const QString& programFolder, const char* suffix) {
    for (const Place& place : RuntimePlaces())
        if (IsUsable(place, true))
            return place.folder + "/seekstrip-" + FolderKey(programFolder) + suffix;
    return {};
}

// A folder for the socket, held open: the name is bound and removed in the folder that was
// checked, whatever is renamed meanwhile. -1 when it is not a private folder of the user's.
int OpenPrivateFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat entry = {};
    if (fd >= 0 && ::fstat(fd, &entry) == 0 && S_ISDIR(entry.st_mode) &&
        entry.st_uid == ::geteuid() && (entry.st_mode & 077) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The address of `name` in `folder`, open as `folderFd`: its path when that fits in
// sun_path (108 bytes), otherwise the same file reached through the descriptor, whose path
// (/proc/self/fd/N/NAME) is short however long the folder's is.
socklen_t MakeAddress(const QByteArray& folder, int folderFd, const QByteArray& name,
                      sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    QByteArray path = folder + '/' + name;
    if (size_t(path.size()) >= sizeof address.sun_path)
        path = "/proc/self/fd/" + QByteArray::number(folderFd) + '/' + name;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return 0;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
}

// The process that holds a flock on the folder `entry` describes, as the kernel lists it in
// /proc/locks ("1: FLOCK  ADVISORY  WRITE PID MAJOR:MINOR:INODE 0 EOF"); 0 when none is
// listed or its PID is not visible here (another PID namespace).
pid_t FolderLockHolder(const struct stat& entry) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray where = QByteArray::number(major(entry.st_dev), 16).rightJustified(2, '0') +
                             ':' +
                             QByteArray::number(minor(entry.st_dev), 16).rightJustified(2, '0') +
                             ':' + QByteArray::number(quint64(entry.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiter's line ("1: -> FLOCK ...") is longer by one field.
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(5) == where)
            return pid_t(fields.at(4).toInt());
    }
    return 0;
}

// The user a process runs as: the owner of its folder in /proc.
std::optional<uid_t> ProcessUser(pid_t pid) {
    struct stat entry = {};
    if (pid <= 0 || ::stat(("/proc/" + QByteArray::number(pid)).constData(), &entry) != 0)
        return std::nullopt;
    return entry.st_uid;
}

// The runtime folder a copy of this user's was started with: a start from another
// environment looks for its socket there too.
QByteArray RuntimeFolderOf(pid_t pid) {
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = "XDG_RUNTIME_DIR=";
    for (const QByteArray& variable : environment.readAll().split('\0'))
        if (variable.startsWith(prefix) && variable.size() > prefix.size() + 1 &&
            variable.at(prefix.size()) == '/')
            return QDir::cleanPath(QFile::decodeName(variable.mid(prefix.size()))).toLocal8Bit();
    return {};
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

// A token is passed on as it came when it is printable ASCII without spaces (what
// launchers make) and not overlong: it goes into a line of the request and, on the other
// side, into the window system's messages, where a space or a line break would split it.
bool IsUsableToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > Activation::kMaxLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

QByteArray UsableToken(const QByteArray& token) {
    return IsUsableToken(token) ? token : QByteArray();
}

QByteArray RequestFor(const Activation& launcher) {
    QByteArray request = kRequest;
    const auto field = [&request](const char* name, const QByteArray& value) {
        if (IsUsableToken(value))
            request += QByteArray(name) + '=' + value + '\n';
    };
    field(kStartupIdField, launcher.startupId);
    field(kActivationTokenField, launcher.activationToken);
    return request + '\n';
}

// The lines after the request's first, up to its empty line: the known fields are taken,
// anything else is ignored. Complete lines only: a field cut off when the peer stopped or
// its time ran out is no token.
Activation ParseFields(const QByteArray& received) {
    const QByteArray fields = received.mid(kRequestLineSize);
    const qsizetype end = fields.indexOf("\n\n");
    Activation launcher;
    for (const QByteArray& line :
         fields.left(end >= 0 ? end : fields.lastIndexOf('\n') + 1).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray name = line.left(equals);
        const QByteArray value = UsableToken(line.mid(equals + 1));
        if (name == kStartupIdField)
            launcher.startupId = value;
        else if (name == kActivationTokenField)
            launcher.activationToken = value;
    }
    return launcher;
}

// Whether what came so far is a whole request (its first line, then fields up to an empty
// line, or as many as a request holds), may still become one, or never will.
enum class Request { Partial, Whole, Foreign };
Request Examine(const QByteArray& received) {
    if (received.size() < kRequestLineSize)
        return QByteArray(kRequest).startsWith(received) ? Request::Partial : Request::Foreign;
    if (!received.startsWith(kRequest))
        return Request::Foreign;
    const QByteArray fields = received.mid(kRequestLineSize);
    return fields.startsWith('\n') || fields.contains("\n\n") || fields.size() >= kMaxFields
               ? Request::Whole
               : Request::Partial;
}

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

Activation Activation::FromEnvironment() {
    return {UsableToken(qgetenv(kStartupIdField)), UsableToken(qgetenv(kActivationTokenField))};
}

QByteArray Activation::X11StartupId() const {
    return startupId.isEmpty() ? activationToken : startupId;
}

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
        const bool valid = connection->received.startsWith(kRequest);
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
