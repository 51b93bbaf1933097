#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

namespace platform {

bool IsWritableFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".seekstrip-probe-XXXXXX")));
    // The probe file is removed again when `probe` goes out of scope.
    return probe.open();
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

QString ChooseProgramFolder(const QString& executableFolder) {
    // A package's files in /usr/bin are no place for a user's settings, even for root.
    if (!executableFolder.isEmpty() && !IsSystemProgramFolder(executableFolder) &&
        IsWritableFolder(executableFolder))
        return executableFolder;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = QDir::cleanPath(base + QStringLiteral("/seekstrip"));
    QDir().mkpath(folder);
    return folder;
}

QString ExecutableFolder() {
    // The kernel's link to the running executable, symlinks already resolved. Read
    // directly rather than through QCoreApplication, so that the folder is known before
    // the GUI is loaded: a second start asks the running copy and ends before that.
    QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // An executable replaced while it runs (an upgrade) is linked as "PATH (deleted)";
    // its folder is still the program's.
    const QString deleted = QStringLiteral(" (deleted)");
    if (executable.endsWith(deleted) && !QFileInfo::exists(executable))
        executable.chop(deleted.size());
    if (executable.isEmpty())
        return {};
    return QFileInfo(QFileInfo(executable).path()).canonicalFilePath();
}

QString ProgramFolder() {
    static const QString folder = ChooseProgramFolder(ExecutableFolder());
    return folder;
}

} // namespace platform
