/*
 * Turns a path into one without links, opens it without following one, and judges whether the
 * target is a file to read or replace. ResolveLinks walks the path name by name, and OpenResolved
 * takes its result. CheckRegular judges a stat, so it can be asked both before the open and again
 * on the descriptor; CheckNotSystemView needs the descriptor. The functions share no state, and
 * OpenResolved tells its failure through errno, not `error`.
 */
#include "platform/FileChecks.h"

#include "platform/Trust.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The kernel's own limit of links in one lookup.
constexpr int MaxLinks = 40;

} // namespace

bool ResolveLinks(const QByteArray& path, QByteArray& resolved, QString& error,
                  bool ownLinksAtName) {
    // The path walked so far, with no link in it; empty for the root.
    QByteArray walked;
    if (!path.startsWith('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here)) {
            error = SystemReason(errno);
            return false;
        }
        walked = here;
        // The root is kept as an empty text, so that adding '/' and a name gives "/etc" and not
        // "//etc".
        if (walked == "/")
            walked.clear();
    }
    QList<QByteArray> left = path.split('/');
    int links = 0;
    while (!left.isEmpty()) {
        const QByteArray name = left.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            // Cutting the text works because `walked` holds no link. "/a/b" becomes "/a", "/a"
            // becomes empty, and at the root the -1 is raised to 0, so the walk stays there.
            walked.truncate(std::max<qsizetype>(0, walked.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = walked + '/' + name;
        // The file's own name, or a link's target that stands in for it.
        const bool atName = std::all_of(left.cbegin(), left.cend(), [](const QByteArray& rest) {
            return rest.isEmpty() || rest == ".";
        });
        struct stat entry = {};
        if (::lstat(next.constData(), &entry) != 0) {
            // After a link whose target is missing, `next` is the target's last name, so
            // `resolved` names the target and not the link.
            if (errno == ENOENT && atName) {
                walked = next;
                break;
            }
            error = SystemReason(errno);
            return false;
        }
        if (!S_ISLNK(entry.st_mode)) {
            walked = next;
            continue;
        }
        if (!IsTrustedLink(entry) || (ownLinksAtName && atName && entry.st_uid != ::geteuid())) {
            error = links == 0 && atName
                        ? QStringLiteral("It is a link that another user owns. Seekstrip reads "
                                         "and saves only through links of your own.")
                        : QStringLiteral("It leads through %1, a link that another user owns. "
                                         "Seekstrip reads and saves only through links of your "
                                         "own.")
                              .arg(QFile::decodeName(next));
            return false;
        }
        // 40 links pass and the 41st fails, which also ends a loop of links.
        if (++links > MaxLinks) {
            error = SystemReason(ELOOP);
            return false;
        }
        QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
        const ssize_t length = ::readlink(next.constData(), target.data(), size_t(target.size()));
        // readlink cuts a long target without an error, so a full buffer counts as too long.
        if (length < 0 || length >= target.size()) {
            error = SystemReason(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        target.truncate(length);
        if (target.startsWith('/'))
            walked.clear();
        // With `walked` at "/a", a link to "../b" and "c" left, the walk goes on with "..", "b",
        // "c" and ends at "/b/c". `walked` must not hold the link's own name here, since a
        // relative target starts from the link's folder.
        left = target.split('/') + left;
    }
    resolved = walked.isEmpty() ? QByteArray("/") : walked;
    return true;
}

int OpenResolved(const QByteArray& resolved, int flags, mode_t mode) {
    open_how how = {};
    how.flags = quint64(flags | O_CLOEXEC);
    how.mode = (flags & O_CREAT) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, resolved.constData(), &how, sizeof how);
    // Only ENOSYS leads on to plain open. Another error, such as ELOOP for a link, must stay a
    // failure, since open would follow links among the folders.
    if (fd >= 0 || errno != ENOSYS)
        return int(fd);
    return ::open(resolved.constData(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

bool CheckRegular(const struct stat& target, QString& error) {
    if (S_ISREG(target.st_mode))
        return true;
    error = S_ISDIR(target.st_mode)
                ? QStringLiteral("It is a folder, not a file.")
                : QStringLiteral("It is not a regular file (a device, a FIFO or a socket). "
                                 "Seekstrip reads and saves only regular files.");
    return false;
}

bool CheckNotSystemView(int fd, QString& error) {
    // /proc and /sys show the system as files that tell no size and may never end
    // (/proc/self/pagemap): none of them is a file the program wrote.
    struct statfs system = {};
    // The type of the file system decides, not the path, so /proc mounted at another place is
    // refused too.
    if (::fstatfs(fd, &system) != 0 ||
        (system.f_type != PROC_SUPER_MAGIC && system.f_type != SYSFS_MAGIC))
        return true;
    error = QStringLiteral("It is a view of the system (/proc or /sys), not a file Seekstrip "
                           "wrote.");
    return false;
}

} // namespace platform
