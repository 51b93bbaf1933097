#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace platform {

bool IsWritableFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".seekstrip-probe-XXXXXX")));
    // The probe file is removed again when `probe` goes out of scope.
    return probe.open();
}

QString ChooseProgramFolder(const QString& executableFolder) {
    if (!executableFolder.isEmpty() && IsWritableFolder(executableFolder))
        return executableFolder;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = QDir::cleanPath(base + QStringLiteral("/seekstrip"));
    QDir().mkpath(folder);
    return folder;
}

QString ProgramFolder() {
    static const QString folder = [] {
        const QFileInfo executable(QCoreApplication::applicationFilePath());
        return ChooseProgramFolder(executable.canonicalPath());
    }();
    return folder;
}

} // namespace platform
