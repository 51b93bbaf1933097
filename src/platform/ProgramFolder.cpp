#include "platform/ProgramFolder.h"

#include "platform/AtomicFile.h"
#include "platform/FileChecks.h"
#include "platform/TextFile.h"
#include "platform/Trust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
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

// The user's home (Trust.h); $HOME as Qt reads it when the system names none.
QString OwnHomeFolder() {
    const QByteArray home = OwnHome();
    return home.isEmpty() ? QDir::homePath() : QFile::decodeName(home);
}

QString ChooseConfigFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    struct stat entry = {};
    // Another user's XDG_CONFIG_HOME (sudo -E) is no place for this user's files either.
    if (base.isEmpty() || !QDir::isAbsolutePath(base) ||
        (Stat(base, entry) && entry.st_uid != ::geteuid()))
        base = OwnHomeFolder() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/seekstrip"));
}

// The bytes of an earlier version's file, or why they are not taken. Only what is the
// user's own is taken into the user's folder: a link at its name must be the user's, as
// must the file, a regular one that no one else may change and no larger than the loader
// reads (the system's links on the way to a folder are followed as in every read).
// Checked on the file that was opened, which is the one read.
bool ReadEarlierFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString& why) {
    QByteArray resolved;
    if (!ResolveLinks(QFile::encodeName(path), resolved, why, true))
        return false;
    const int fd = OpenResolved(resolved, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        why = file.errorString();
        ::close(fd);
        return false;
    }
    struct stat entry = {};
    if (::fstat(fd, &entry) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!CheckRegular(entry, why))
        return false;
    if (const QString untrusted = WhyNotOwn(entry); !untrusted.isEmpty()) {
        why = QStringLiteral("Someone else could have written it: %1.").arg(untrusted);
        return false;
    }
    return ReadBytesFromDevice(file, bytes, why, maxBytes);
}

} // namespace

QString CopyEarlierFiles(const QString& from, const QString& to, const QList<FileLimit>& files) {
    QStringList copied;
    QStringList refused;
    for (const FileLimit& each : files) {
        const QString source = from + QLatin1Char('/') + each.name;
        const QString copy = to + QLatin1Char('/') + each.name;
        // Taken once: a file the folder holds already is the user's now, whether copied
        // by an earlier start or written since.
        if (!FileExists(source) || FileExists(copy))
            continue;
        QByteArray bytes;
        QString why;
        if (each.name == QLatin1String("history.dat"))
            MarkPrivate(copy);
        if (ReadEarlierFile(source, each.maxBytes, bytes, why) &&
            ReplaceDiskFileAtomically(copy, bytes, why))
            copied << each.name;
        else
            refused << each.name + QStringLiteral(": ") + why;
    }
    QStringList said;
    if (!copied.isEmpty())
        said << QStringLiteral("Seekstrip now keeps its files in %1. It copied %2 there from "
                               "%3, where it kept them before; the originals are still there.")
                    .arg(to, copied.join(QStringLiteral(", ")), from);
    if (!refused.isEmpty())
        said << QStringLiteral("Not copied from %1, so Seekstrip starts with its defaults in their "
                               "place:\n%2")
                    .arg(from, refused.join(QLatin1Char('\n')));
    return said.join(QStringLiteral("\n\n"));
}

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
    if (writable && IsTrustedFolder(QFile::encodeName(executableFolder)))
        return executableFolder;
    const QString folder = ChooseConfigFolder();
    QDir().mkpath(folder);
    if (!besideProgram || !HoldsProgramFiles(executableFolder))
        return folder;

    // Said once a start when the files beside the program are passed over; an installed
    // copy's files are not worth a word each start (CopyEarlierFiles takes them once).
    QStringList said;
    if (portable) {
        const QString why =
            !writable ? QStringLiteral("Seekstrip may not write there")
                      : QStringLiteral("other users may change what is there, so its files "
                                       "could be planted by someone else");
        said << QStringLiteral("Seekstrip uses its files in %1, not those in %2: %3.")
                    .arg(folder, executableFolder, why);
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

QString CopyEarlierFiles(const QList<FileLimit>& files) {
    const QString executableFolder = ExecutableFolder();
    const QString folder = ProgramFolder();
    if (executableFolder.isEmpty() || folder == executableFolder)
        return {};
    return CopyEarlierFiles(executableFolder, folder, files);
}

} // namespace platform
