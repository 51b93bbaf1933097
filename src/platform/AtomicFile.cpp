#include "platform/AtomicFile.h"

#include "platform/FileChecks.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QSet<QString> privatePaths;

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every byte or the reason why not (an errno); a short write is carried on from where it
// stopped, an interrupted one repeated.
int WriteAll(int fd, const QByteArray& data) {
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0) // no progress and no reason: never loop on it
            return EIO;
        next += written;
        left -= written;
    }
    return 0;
}

// The save itself, in the folder open as `folderFd`: `name` is replaced by `temporary`.
bool ReplaceIn(int folderFd, const QByteArray& name, const QByteArray& temporary,
               const QString& finalPath, const QByteArray& data, bool isPrivate, QString& error) {
    struct stat old = {};
    const bool replacing = ::fstatat(folderFd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        error = QStringLiteral("Filename refers to a directory");
        return false;
    }
    // A device, a FIFO or a socket is never replaced by a file, not even by root; nor is a
    // link put there since the check.
    if (replacing && !CheckRegular(old, error))
        return false;

    // One fixed temporary name per file is safe because only one copy of the program ever
    // saves in a folder (platform/SingleInstance.h). A name of its own per save would leave
    // a whole copy under a new name every time a save is killed between writing and the
    // rename; the fixed name is replaced by the next save instead. Whatever stands at that
    // name is removed, not opened: a link planted there must not send the data elsewhere.
    if (::unlinkat(folderFd, temporary.constData(), 0) != 0 && errno != ENOENT) {
        // A folder at that name is for the user to remove, so the reason names it.
        error = errno == EISDIR
                    ? TemporaryPathFor(finalPath) + QStringLiteral(": ") + SystemReason(errno)
                    : SystemReason(errno);
        return false;
    }
    // A file that is replaced keeps its mode, and is its owner's alone until it has it, so
    // that no one can open the new file meanwhile and read the data written after. A new
    // file gets 0666 less the umask, or 0600 when it is private.
    const int fd = ::openat(folderFd, temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            replacing || isPrivate ? 0600 : 0666);
    if (fd < 0) {
        error = SystemReason(errno);
        return false;
    }

    int failure = 0;
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        failure = errno;
    // Every byte on disk before the rename, or a crash could leave the new name on a file
    // whose blocks never reached the disk. A full disk or a file-size limit (SIGXFSZ is
    // caught) shows here as a failed write.
    if (!failure)
        failure = WriteAll(fd, data);
    if (!failure && ::fsync(fd) != 0)
        failure = errno;
    // Linux releases the descriptor even when close fails, so it is never closed twice;
    // a failed close may mean lost data (a network file system) and fails the save.
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && ::renameat(folderFd, temporary.constData(), folderFd, name.constData()) != 0)
        failure = errno;
    if (failure) {
        ::unlinkat(folderFd, temporary.constData(), 0);
        error = SystemReason(failure);
        return false;
    }
    return true;
}

} // namespace

void MarkPrivate(const QString& path) {
    privatePaths.insert(QDir::cleanPath(path));
}

QString TemporaryPathFor(const QString& finalPath) {
    return finalPath + QStringLiteral(".new");
}

bool ReplaceDiskFileAtomically(const QString& path, const QByteArray& data, QString& error) {
    // The file a save really replaces: a link is followed to its final target, even one
    // that does not exist yet, so that a file kept elsewhere through a link stays there and
    // the link stays a link. Every link on the way is checked first, and what follows works
    // in the target's folder, opened with no link on its path.
    QByteArray target;
    if (!ResolveLinks(QFile::encodeName(path), target, error))
        return false;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    const QString finalPath = QFile::decodeName(target);
    // The name's own bytes with the suffix TemporaryPathFor adds: a name that is no UTF-8
    // may not come back the same from text.
    const QByteArray temporary = name + QFile::encodeName(TemporaryPathFor(QString()));
    const int folderFd = OpenResolved(folder, O_PATH | O_DIRECTORY);
    if (folderFd < 0) {
        error = SystemReason(errno);
        return false;
    }
    const bool saved = ReplaceIn(folderFd, name, temporary, finalPath, data,
                                 privatePaths.contains(QDir::cleanPath(path)), error);
    ::close(folderFd);
    return saved;
}

} // namespace platform
