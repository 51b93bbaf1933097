/*
 * Works out where a copy's socket can live and who holds the folder's lock, from the environment,
 * stat and /proc. RuntimePlaces lists the candidates, IsUsable sifts them, and RuntimeName joins
 * the first usable one to FolderKey. MakeAddress may build its address on the descriptor from
 * OpenPrivateFolder, which must then stay open while the address is used. The pid from
 * FolderLockHolder can be put to ProcessUser and RuntimeFolderOf.
 */
#include "platform/InstancePlaces.h"

#include "platform/Trust.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::instance {

QList<Place> RuntimePlaces() {
    QList<Place> places;
    const auto add = [&places](const QByteArray& folder, bool made) {
        if (std::none_of(places.cbegin(), places.cend(),
                         [&folder](const Place& place) { return place.folder == folder; }))
            places.append({folder, made});
    };
    // A relative value is ignored. cleanPath turns "/run/user/1000/" into "/run/user/1000", so
    // that `add` sees it as the same folder as the fixed one below and lists it once.
    if (const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"); runtime.startsWith('/'))
        add(QDir::cleanPath(QFile::decodeName(runtime)).toLocal8Bit(), false);
    const QByteArray uid = QByteArray::number(::geteuid());
    add("/run/user/" + uid, false);
    add("/tmp/seekstrip-" + uid, true);
    if (const QByteArray home = OwnHome(); !home.isEmpty())
        add(home + "/.cache/seekstrip-run", true);
    return places;
}

bool IsUsable(const Place& place, bool make) {
    if (make && place.madeWhenMissing) {
        // mkdir makes one level only, so the parent comes first. Its result is not needed: it also
        // fails when the folder exists, and IsPrivateFolder decides on what stands there.
        if (place.folder.endsWith("/.cache/seekstrip-run")) // ~/.cache first
            ::mkdir(place.folder.left(place.folder.lastIndexOf('/')).constData(), 0700);
        ::mkdir(place.folder.constData(), 0700);
    }
    return IsPrivateFolder(place.folder);
}

QByteArray FolderKey(const QString& programFolder) {
    struct stat entry = {};
    // stat follows links, so a link to the folder gives the folder's own numbers: device 0x803 and
    // inode 0x1f make "803-1f".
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

int OpenPrivateFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat entry = {};
    // Checked on the descriptor, so a rename cannot change what was judged. Mode 0700 passes; 0750
    // leaves 050 under the mask and is refused. The caller closes the descriptor.
    if (fd >= 0 && ::fstat(fd, &entry) == 0 && S_ISDIR(entry.st_mode) &&
        entry.st_uid == ::geteuid() && (entry.st_mode & 077) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

socklen_t MakeAddress(const QByteArray& folder, int folderFd, const QByteArray& name,
                      sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    QByteArray path = folder + '/' + name;
    // The comparison keeps one byte for the closing zero, so at most 107 of the 108 can be path.
    if (size_t(path.size()) >= sizeof address.sun_path)
        path = "/proc/self/fd/" + QByteArray::number(folderFd) + '/' + name;
    // 0 means that even the short form does not fit, and `address` then holds no path.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return 0;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
}

pid_t FolderLockHolder(const struct stat& entry) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    // Written as the kernel writes it, device numbers in hex and inode in decimal: device 8:17,
    // inode 1234 gives "08:11:1234".
    const QByteArray where = QByteArray::number(major(entry.st_dev), 16).rightJustified(2, '0') +
                             ':' +
                             QByteArray::number(minor(entry.st_dev), 16).rightJustified(2, '0') +
                             ':' + QByteArray::number(quint64(entry.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // simplified() makes each run of blanks one, so that the split puts the PID at 4 and the
        // place at 5.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A waiter's line ("1: -> FLOCK ...") is longer by one field.
        if (fields.size() >= 6 && fields.at(1) == "FLOCK" && fields.at(5) == where)
            return pid_t(fields.at(4).toInt());
    }
    return 0;
}

std::optional<uid_t> ProcessUser(pid_t pid) {
    struct stat entry = {};
    // Takes the 0 that FolderLockHolder gives for no holder and answers with no user.
    if (pid <= 0 || ::stat(("/proc/" + QByteArray::number(pid)).constData(), &entry) != 0)
        return std::nullopt;
    return entry.st_uid;
}

QByteArray RuntimeFolderOf(pid_t pid) {
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = "XDG_RUNTIME_DIR=";
    // The kernel ends each variable with a zero byte. The value is cleaned as in RuntimePlaces, so
    // both spell a folder alike.
    for (const QByteArray& variable : environment.readAll().split('\0'))
        if (variable.startsWith(prefix) && variable.size() > prefix.size() + 1 &&
            variable.at(prefix.size()) == '/')
            return QDir::cleanPath(QFile::decodeName(variable.mid(prefix.size()))).toLocal8Bit();
    return {};
}

} // namespace platform::instance
