#include "platform/FileChecks.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {

bool CheckLinkOwner(const QByteArray& path, QString& error) {
    struct stat entry = {};
    if (::lstat(path.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode) ||
        entry.st_uid == ::geteuid())
        return true;
    error = QStringLiteral("It is a link that another user owns. Seekstrip reads and saves "
                           "only through links of your own.");
    return false;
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
    if (::fstatfs(fd, &system) != 0 ||
        (system.f_type != PROC_SUPER_MAGIC && system.f_type != SYSFS_MAGIC))
        return true;
    error = QStringLiteral("It is a view of the system (/proc or /sys), not a file Seekstrip "
                           "wrote.");
    return false;
}

} // namespace platform
