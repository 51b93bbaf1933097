#include "platform/SingleInstance.h"

#include "platform/Trust.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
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

namespace {

// The request: this line, then one "NAME=VALUE" line for each token the launcher gave,
// then an empty line. (A request of the first line alone is taken too, without tokens.)
constexpr char kRequest[] = "come-forward\n";
constexpr char kStartupIdField[] = "DESKTOP_STARTUP_ID";
constexpr char kActivationTokenField[] = "XDG_ACTIVATION_TOKEN";
constexpr char kReply[] = "ok\n";
constexpr int kReplyTimeoutMs = 5000;
// The whole request, from its accept: the window thread waits no longer for any client.
constexpr int kRequestTimeoutMs = 200;
// How long a later start keeps trying to reach a copy that holds the lock but whose socket
// is not there (starting, or ending just now).
constexpr int kClaimAttempts = 50;
constexpr int kClaimPauseMs = 100;

// A path in sun_path; false when it does not fit.
bool MakeAddress(const QByteArray& path, sockaddr_un& address, socklen_t& length) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// The folder for the lock and the socket, one that only this user may use: no other user
// can take the name first or listen in our place. $XDG_RUNTIME_DIR (the user's, mode 0700)
// when set; otherwise a folder of the user's own in /tmp, made 0700 and used only when it
// is still the user's alone; and when another user made that one first, a folder in the
// user's home, which no one else can make. Empty when none is.
QByteArray PrivateRuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return runtime;
    const QByteArray shared = "/tmp/seekstrip-" + QByteArray::number(::geteuid());
    ::mkdir(shared.constData(), 0700);
    if (IsPrivateFolder(shared))
        return shared;
    const QByteArray home = OwnHome();
    if (home.isEmpty())
        return {};
    const QByteArray cache = home + "/.cache";
    ::mkdir(cache.constData(), 0700);
    const QByteArray own = cache + "/seekstrip-run";
    ::mkdir(own.constData(), 0700);
    return IsPrivateFolder(own) ? own : QByteArray();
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
    const QByteArray folder = PrivateRuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + "/seekstrip-" + FolderKey(programFolder) + suffix;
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
// anything else is ignored.
Activation ParseFields(const QByteArray& fields) {
    Activation launcher;
    for (const QByteArray& line : fields.split('\n')) {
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

// Reads until as many bytes as `expected` came, the peer closed, or the deadline passed;
// the request and the reply are tiny, but a stream socket may still hand them over in
// pieces.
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

// Reads a later start's request by the deadline: its first line must be the request's; the
// fields after it are read up to the empty line that ends them (or until the peer stops
// sending, or the deadline passes: a client that sends a byte at a time holds no one up).
bool ReceiveRequest(int fd, const QDeadlineTimer& deadline, Activation& launcher) {
    if (ReceiveLine(fd, kRequest, deadline) != Received::Expected)
        return false;
    constexpr qsizetype kMaxFields = 2 * (Activation::kMaxLength + 64);
    QByteArray fields;
    while (!fields.startsWith('\n') && !fields.contains("\n\n") && fields.size() < kMaxFields) {
        const int left = int(deadline.remainingTime());
        if (left <= 0 || !WaitFor(fd, POLLIN, left))
            break;
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        fields.append(buffer, n);
    }
    // Complete lines only: a field cut off by the time limit is no token.
    const qsizetype end = fields.indexOf("\n\n");
    launcher = ParseFields(fields.left(end >= 0 ? end : fields.lastIndexOf('\n') + 1));
    return true;
}

} // namespace

Activation Activation::FromEnvironment() {
    return {UsableToken(qgetenv(kStartupIdField)), UsableToken(qgetenv(kActivationTokenField))};
}

QByteArray Activation::X11StartupId() const {
    return startupId.isEmpty() ? activationToken : startupId;
}

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), name_(SocketName(programFolder)), lockName_(LockName(programFolder)) {}

SingleInstance::~SingleInstance() {
    if (listenFd_ >= 0) {
        // Removed while the lock is still held: no later copy has bound its own there yet.
        ::unlink(name_.constData());
        ::close(listenFd_);
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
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
    sockaddr_un address{};
    socklen_t length = 0;
    if (lockName_.isEmpty() || !MakeAddress(name_, address, length))
        return Claim::Failed;
    // The lock decides which copy is the one: the kernel releases it when its holder dies,
    // also by SIGKILL, and it is held open close-on-exec, so that a browser started by the
    // copy does not keep it after the copy has ended.
    lockFd_ = ::open(lockName_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0)
        return Claim::Failed;
    std::optional<Activation> activation;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
            return Bind(address, length);
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Claim::Failed;
        if (!activation)
            activation = launcher();
        switch (SignalRunning(*activation)) {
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

SingleInstance::Claim SingleInstance::Bind(const sockaddr_un& address, socklen_t length) {
    // A socket left by a copy that was killed is in the way; only the lock's holder removes
    // it.
    ::unlink(name_.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Claim::Claimed; // the one copy all the same; later starts find no one to ask
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return Claim::Claimed;
    }
    listenFd_ = fd;
    if (QCoreApplication::instance())
        Listen();
    return Claim::Claimed;
}

SingleInstance::Reached SingleInstance::SignalRunning(const Activation& launcher) {
    sockaddr_un address{};
    socklen_t length = 0;
    if (!MakeAddress(name_, address, length))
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
    for (;;) {
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return; // EAGAIN: nothing more waiting
        }
        // Only a process of this user may call the strip forward. The request is a few
        // short lines sent right after connecting; a peer that has not sent it all within
        // a moment of the accept is dropped rather than waited for.
        const QDeadlineTimer deadline(kRequestTimeoutMs);
        Activation launcher;
        const bool valid = PeerIsSameUser(client) && ReceiveRequest(client, deadline, launcher);
        if (valid) {
            ::send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        }
        ::close(client);
        if (valid) {
            ComeForward(launcher);
        }
    }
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
