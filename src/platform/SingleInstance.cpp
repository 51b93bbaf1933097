#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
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
constexpr int kRequestTimeoutMs = 200;

// Builds the abstract address: sun_path starts with a NUL, the name follows without one.
socklen_t MakeAddress(const QByteArray& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const auto length = std::min<qsizetype>(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.constData(), static_cast<size_t>(length));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Abstract names have no owner or permissions: any local user may bind or connect to
// ours. On a connected socket this gives the other end's user (the listener's, seen from
// the connecting side).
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

// Reads until as many bytes as `expected` came, the peer closed, or the time ran out; the
// request and the reply are tiny, but a stream socket may still hand them over in pieces.
Received ReceiveLine(int fd, const char* expected, int timeoutMs) {
    const size_t size = std::strlen(expected);
    char buffer[32] = {};
    size_t got = 0;
    while (got < size) {
        if (!WaitFor(fd, POLLIN, timeoutMs)) {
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

// Reads a later start's request within `timeoutMs` in all: its first line must be the
// request's; the fields after it are read up to the empty line that ends them (or until
// the peer stops sending).
bool ReceiveRequest(int fd, int timeoutMs, Activation& launcher) {
    if (ReceiveLine(fd, kRequest, timeoutMs) != Received::Expected)
        return false;
    constexpr qsizetype kMaxFields = 2 * (Activation::kMaxLength + 64);
    QByteArray fields;
    QElapsedTimer clock;
    clock.start();
    while (!fields.startsWith('\n') && !fields.contains("\n\n") && fields.size() < kMaxFields) {
        const int left = timeoutMs - int(clock.elapsed());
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
    : QObject(parent), name_(SocketName(programFolder)) {}

SingleInstance::~SingleInstance() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
}

QByteArray SingleInstance::SocketName(const QString& programFolder) {
    QString canonical = QFileInfo(programFolder).canonicalFilePath();
    if (canonical.isEmpty()) {
        canonical = QDir::cleanPath(QDir(programFolder).absolutePath());
    }
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return "seekstrip/" + QByteArray::number(getuid()) + "/" + hash;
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
    sockaddr_un address{};
    const socklen_t length = MakeAddress(name_, address);

    // The holder may be ending just now; its name is free the moment its socket closes.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Close-on-exec: a browser started by this copy must not keep the name alive
        // after the copy has ended.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return Claim::Failed;
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            if (::listen(fd, 8) != 0) {
                ::close(fd);
                return Claim::Failed;
            }
            listenFd_ = fd;
            if (QCoreApplication::instance())
                Listen();
            return Claim::Claimed;
        }
        const int bindError = errno;
        ::close(fd);
        if (bindError != EADDRINUSE) {
            return Claim::Failed;
        }
        switch (SignalRunning(launcher)) {
        case Reached::Answered:
            return Claim::OtherRunning;
        case Reached::Silent:
            // A copy of ours holds the name but does not answer (stopped, or busy):
            // starting a second copy on the same files would lose data.
            return Claim::OtherRunning;
        case Reached::Foreign:
            // Another user's process squats on the name; it must not keep this user's
            // Seekstrip from starting.
            return Claim::Failed;
        case Reached::Unreachable:
            break;
        }
        ::usleep(100 * 1000);
    }
    // The name stays taken but every try was turned away: no copy of ours does that for
    // long (it answers, or it ends and frees the name within moments).
    return Claim::Failed;
}

SingleInstance::Reached SingleInstance::SignalRunning(const Activation& launcher) {
    sockaddr_un address{};
    const socklen_t length = MakeAddress(name_, address);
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
        switch (ReceiveLine(fd, kReply, kReplyTimeoutMs)) {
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
        // short lines sent right after connecting; a peer that sends nothing within a
        // moment is dropped rather than waited for.
        Activation launcher;
        const bool valid =
            PeerIsSameUser(client) && ReceiveRequest(client, kRequestTimeoutMs, launcher);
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
