#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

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

// Builds the abstract address: sun_path starts with a NUL, the name follows without one.
socklen_t MakeAddress(const QByteArray& name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const auto length = std::min<qsizetype>(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.constData(), static_cast<size_t>(length));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// Only a process of our own user may ask us to come forward.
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
}

SingleInstance::Claim SingleInstance::ClaimOrSignal() {
    sockaddr_un address{};
    const socklen_t length = MakeAddress(name_, address);

    // The holder may be ending just now; its name is free the moment its socket closes.
    for (int attempt = 0; attempt < 5; ++attempt) {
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
        if (SignalRunning()) {
            return Claim::OtherRunning;
        }
        ::usleep(100 * 1000);
    }
    // Someone holds the name but does not answer: starting a second copy on the same files
    // would lose data, so this start ends as if the other one had answered.
    return Claim::OtherRunning;
}

bool SingleInstance::SignalRunning() {
    sockaddr_un address{};
    const socklen_t length = MakeAddress(name_, address);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool answered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) ==
            static_cast<ssize_t>(sizeof kRequest - 1) &&
        WaitFor(fd, POLLIN, kReplyTimeoutMs)) {
        char reply[8] = {};
        answered = ::recv(fd, reply, sizeof reply - 1, 0) > 0 && std::strcmp(reply, kReply) == 0;
    }
    ::close(fd);
    return answered;
}

void SingleInstance::AcceptPending() {
    for (;;) {
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return; // EAGAIN: nothing more waiting
        }
        // The request is one short line sent right after connecting; a peer that sends
        // nothing within a moment is dropped rather than waited for.
        char request[32] = {};
        bool valid = false;
        if (PeerIsSameUser(client) && WaitFor(client, POLLIN, 200)) {
            const ssize_t got = ::recv(client, request, sizeof request - 1, 0);
            valid = got == static_cast<ssize_t>(sizeof kRequest - 1) &&
                    std::strcmp(request, kRequest) == 0;
        }
        if (valid) {
            ::send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
        }
        ::close(client);
        if (valid && comeForward_) {
            comeForward_();
        }
    }
}

} // namespace platform
