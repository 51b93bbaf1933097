/*
 * Judges files, folders and links by the owner and write bits that stat reports. One private owner
 * test feeds both the yes/no checks and the functions that word a refusal, where an empty string
 * means accepted. The folder checks look a path up once and keep nothing open, whereas OpenTrusted
 * judges the descriptors it has opened and hands the file's one on.
 */
#include "platform/Trust.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool TrustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Mode 0644 passes and 0664 fails on the group's write bit; a link skips the mode test, as Linux
// reports 0777 for it.
bool IsTrusted(const struct stat& entry) {
    return TrustedOwner(entry.st_uid) &&
           (S_ISLNK(entry.st_mode) || (entry.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

bool IsTrustedLink(const struct stat& link) {
    return S_ISLNK(link.st_mode) && IsTrusted(link);
}

// Calls WhyNotOwn only for an owner that is neither this user nor root, which that function
// answers without calling back, so the two cannot recurse endlessly.
QString WhyNotTrusted(const struct stat& entry) {
    if (!TrustedOwner(entry.st_uid))
        return WhyNotOwn(entry);
    if (!IsTrusted(entry))
        return QStringLiteral("other users may change it");
    return {};
}

QString WhyNotOwn(const struct stat& entry) {
    return entry.st_uid != ::geteuid() ? QStringLiteral("another user owns it")
                                       : WhyNotTrusted(entry);
}

bool IsTrustedFolder(const QByteArray& path) {
    struct stat entry = {};
    return ::stat(path.constData(), &entry) == 0 && S_ISDIR(entry.st_mode) && IsTrusted(entry);
}

bool IsPrivateFolder(const QByteArray& path) {
    struct stat entry = {};
    // lstat reports a link as a link, so S_ISDIR refuses it; 0750 & 077 leaves 050 and is refused,
    // 0700 leaves 0.
    return ::lstat(path.constData(), &entry) == 0 && S_ISDIR(entry.st_mode) &&
           entry.st_uid == ::geteuid() && (entry.st_mode & 077) == 0;
}

QByteArray OwnHome() {
    const QByteArray home = qgetenv("HOME");
    struct stat entry = {};
    if (home.startsWith('/') && ::stat(home.constData(), &entry) == 0 && S_ISDIR(entry.st_mode) &&
        entry.st_uid == ::geteuid())
        return home;
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_dir && user->pw_dir[0] == '/' ? QByteArray(user->pw_dir) : QByteArray();
}

int OpenTrusted(const QByteArray& folder, const QByteArray& name, QString& whyNot) {
    const QString shown = QFile::decodeName(folder) + QLatin1Char('/') + QFile::decodeName(name);
    // O_PATH needs no read permission on the folder, and openat below starts from this same
    // descriptor, so the folder checked is the one searched.
    const int folderFd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        whyNot = shown + QStringLiteral(": ") + SystemReason(errno);
        return -1;
    }
    struct stat entry = {};
    QString why = ::fstat(folderFd, &entry) != 0 ? SystemReason(errno) : WhyNotTrusted(entry);
    if (!why.isEmpty()) {
        ::close(folderFd);
        whyNot = QStringLiteral("%1 was not used, as its folder is not safe: %2").arg(shown, why);
        return -1;
    }
    // O_NONBLOCK: a FIFO planted at the name must not hang the open; it is refused below.
    const int fd = ::openat(folderFd, name.constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Saved first, as close may overwrite errno.
    const int openError = errno;
    ::close(folderFd);
    if (fd < 0) {
        whyNot = openError == ELOOP ? QStringLiteral("%1 was not used: it is a link").arg(shown)
                                    : shown + QStringLiteral(": ") + SystemReason(openError);
        return -1;
    }
    if (::fstat(fd, &entry) != 0)
        why = SystemReason(errno);
    else if (!S_ISREG(entry.st_mode))
        why = QStringLiteral("it is not a regular file");
    else
        why = WhyNotTrusted(entry);
    // The descriptor stays open and is now the caller's to close.
    if (why.isEmpty())
        return fd;
    ::close(fd);
    whyNot = QStringLiteral("%1 was not used: %2").arg(shown, why);
    return -1;
}

} // namespace platform
