#include "platform/ProgramFolder.h"

#include "platform/AtomicFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char* const ProgramFiles[] = {"seekstrip.ini", "engines.dat", "history.dat"};

QString FileIn(const QString& folder, const char* name) {
    return folder + QLatin1Char('/') + QLatin1String(name);
}

bool Stat(const QString& path, struct stat& entry) {
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0;
}

// A file of the user's own that only the user may change: one worth taking to a new folder.
bool IsOwnFile(const QString& path) {
    struct stat entry = {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode) &&
           entry.st_uid == ::geteuid() && (entry.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The user's home: $HOME when it is the user's own, otherwise the one the password database
// names. Root started with another user's environment (sudo -E) must not create folders
// there that the user cannot write to later.
QString HomeFolder() {
    const QString home = QDir::homePath();
    struct stat entry = {};
    if (Stat(home, entry) && entry.st_uid != ::geteuid()) {
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
            return QFile::decodeName(user->pw_dir);
    }
    return home;
}

QString ChooseConfigFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    struct stat entry = {};
    // Another user's XDG_CONFIG_HOME (sudo -E) is no place for this user's files either.
    if (base.isEmpty() || !QDir::isAbsolutePath(base) ||
        (Stat(base, entry) && entry.st_uid != ::geteuid()))
        base = HomeFolder() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/seekstrip"));
}

// Copies the files an earlier version kept beside the executable into `to`, each in one
// atomic save, the originals kept; only files the user owns and only the user may change,
// never what someone else may have planted there. The names copied, or why not.
QStringList CopyEarlierFiles(const QString& from, const QString& to, QStringList& refused) {
    QStringList copied;
    for (const char* name : ProgramFiles) {
        const QString source = FileIn(from, name);
        if (!FileExists(source))
            continue;
        QByteArray bytes;
        QString error;
        if (!IsOwnFile(source)) {
            refused << QLatin1String(name);
            continue;
        }
        if (QLatin1String(name) == QLatin1String("history.dat"))
            MarkPrivate(FileIn(to, name));
        if (ReadFileBytes(source, bytes, error) &&
            ReplaceDiskFileAtomically(FileIn(to, name), bytes, error))
            copied << QLatin1String(name);
        else
            refused << QLatin1String(name) + QStringLiteral(" (") + error + QLatin1Char(')');
    }
    return copied;
}

} // namespace

QString ConfigFolder() {
    return ChooseConfigFolder();
}

bool IsWritableFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.seekstrip-probe-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        // A full disk, or one out of inodes, is still the user's folder: its files are
        // read, and saves that fail then are reported.
        return errno == ENOSPC || errno == EDQUOT;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

bool IsPrivateFolder(const QString& folder) {
    struct stat entry = {};
    return Stat(folder, entry) && S_ISDIR(entry.st_mode) && entry.st_uid == ::geteuid() &&
           (entry.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool HoldsProgramFiles(const QString& folder) {
    return std::any_of(std::begin(ProgramFiles), std::end(ProgramFiles),
                       [&](const char* name) { return FileExists(FileIn(folder, name)); });
}

QStringList SystemProgramFolders() {
    return {QStringLiteral(SEEKSTRIP_INSTALL_BINDIR), QStringLiteral("/usr/bin"),
            QStringLiteral("/usr/local/bin"), QStringLiteral("/bin")};
}

bool IsSystemProgramFolder(const QString& folder) {
    const auto real = [](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    };
    const QString candidate = real(folder);
    const QStringList system = SystemProgramFolders();
    return std::any_of(system.cbegin(), system.cend(),
                       [&](const QString& each) { return real(each) == candidate; });
}

QString ChooseProgramFolder(const QString& executableFolder, QString* note) {
    // A package's files in /usr/bin are no place for a user's settings, even for root. A
    // folder that others may write to is none either: what they plant there (a link to
    // the user's own files, a settings file naming their program as the browser) would be
    // trusted, as ssh refuses such a folder for its keys.
    const bool besideProgram = !executableFolder.isEmpty();
    const bool portable = besideProgram && !IsSystemProgramFolder(executableFolder);
    const bool writable = portable && IsWritableFolder(executableFolder);
    if (writable && IsPrivateFolder(executableFolder))
        return executableFolder;
    const QString folder = ChooseConfigFolder();
    const bool existed = QFileInfo(folder).isDir();
    QDir().mkpath(folder);
    if (!besideProgram || !HoldsProgramFiles(executableFolder))
        return folder;

    // Said once a start when the files beside the program are passed over; an installed
    // copy's old files, copied once already, are not worth a word each start.
    QStringList said;
    if (portable) {
        const QString why =
            !writable ? QStringLiteral("Seekstrip may not write there")
                      : QStringLiteral("other users may change what is there, so its files "
                                       "could be planted by someone else");
        said << QStringLiteral("Seekstrip uses its files in %1, not those in %2: %3.")
                    .arg(folder, executableFolder, why);
    }
    if (!existed || !HoldsProgramFiles(folder)) {
        // The files of an earlier version, which kept them beside the executable whenever
        // it could write there: taken along once, so that nothing seems lost.
        QStringList refused;
        const QStringList copied = CopyEarlierFiles(executableFolder, folder, refused);
        if (!copied.isEmpty())
            said << QStringLiteral("Seekstrip now keeps its files in %1. It copied %2 there "
                                   "from %3, where it kept them before; the originals are "
                                   "still there.")
                        .arg(folder, copied.join(QStringLiteral(", ")), executableFolder);
        if (!refused.isEmpty())
            said << QStringLiteral("Not copied from %1, as someone other than you may have "
                                   "changed them or they could not be read: %2.")
                        .arg(executableFolder, refused.join(QStringLiteral(", ")));
    }
    if (note)
        *note = said.join(QStringLiteral("\n\n"));
    return folder;
}

QString ExecutableFolder() {
    // The kernel's link to the running executable, symlinks already resolved. Read
    // directly rather than through QCoreApplication, so that the folder is known before
    // the GUI is loaded: a second start asks the running copy and ends before that.
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return {};
    QByteArray executable(target, length);
    // An executable replaced while it runs (an upgrade) is linked as "PATH (deleted)";
    // its folder is still the program's.
    const QByteArray deleted = " (deleted)";
    struct stat entry = {};
    if (executable.endsWith(deleted) && ::stat(executable.constData(), &entry) != 0)
        executable.chop(deleted.size());
    const qsizetype slash = executable.lastIndexOf('/');
    if (slash < 0)
        return {};
    const QByteArray folder = slash == 0 ? QByteArray("/") : executable.left(slash);
    const QString named = QFile::decodeName(folder);
    if (QFile::encodeName(named) == folder)
        return QFileInfo(named).canonicalFilePath();
    // A name that is no UTF-8 has no text that names it again. The folder is reached
    // through a descriptor held open for the run, by the kernel's name for it.
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

namespace {

struct Decision {
    QString folder;
    QString note;
};

const Decision& Decided() {
    static const Decision decision = [] {
        Decision made;
        made.folder = ChooseProgramFolder(ExecutableFolder(), &made.note);
        return made;
    }();
    return decision;
}

} // namespace

QString ProgramFolder() {
    return Decided().folder;
}

QString ProgramFolderNote() {
    return Decided().note;
}

} // namespace platform
