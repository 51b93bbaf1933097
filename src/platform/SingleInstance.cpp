#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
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

constexpr char kRequest[] = "come-forward\n";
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

} // namespace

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

void SingleInstance::SetComeForwardHandler(std::function<void()> handler) {
    comeForward_ = std::move(handler);
    if (pending_ && comeForward_) {
        pending_ = false;
        QMetaObject::invokeMethod(this, &SingleInstance::ComeForward, Qt::QueuedConnection);
    }
}

SingleInstance::Claim SingleInstance::ClaimOrSignal() {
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
            notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::AcceptPending);
            return Claim::Claimed;
        }
        const int bindError = errno;
        ::close(fd);
        if (bindError != EADDRINUSE) {
            return Claim::Failed;
        }
        switch (SignalRunning()) {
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

SingleInstance::Reached SingleInstance::SignalRunning() {
    sockaddr_un address{};
    const socklen_t length = MakeAddress(name_, address);
    // Non-blocking, so that a holder whose queue is full (stopped, with many later starts
    // waiting) cannot hang this start in connect.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Reached::Unreachable;
    }
    Reached result = Reached::Silent;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        result = errno == EAGAIN ? Reached::Silent : Reached::Unreachable;
    } else if (!PeerIsSameUser(fd)) {
        result = Reached::Foreign;
    } else if (!WaitFor(fd, POLLOUT, kReplyTimeoutMs)) {
        result = Reached::Silent;
    } else if (::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) !=
               static_cast<ssize_t>(sizeof kRequest - 1)) {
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
        // Only a process of this user may call the strip forward. The request is one short
        // line sent right after connecting; a peer that sends nothing within a moment is
        // dropped rather than waited for.
        const bool valid = PeerIsSameUser(client) &&
                           ReceiveLine(client, kRequest, kRequestTimeoutMs) == Received::Expected;
        if (valid) {
            ::send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        }
        ::close(client);
        if (valid) {
            ComeForward();
        }
    }
}

void SingleInstance::ComeForward() {
    // The strip may not be there yet (a start-up still reading its files, or showing a
    // box about them): the request waits for the handler.
    if (comeForward_) {
        comeForward_();
    } else {
        pending_ = true;
    }
}

} // namespace platform
