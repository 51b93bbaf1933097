#include "platform/HelpPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {

constexpr QLatin1String HelpFileName("help.html");
constexpr QLatin1String EngineSectionAnchor("#adding-an-engine");

QString FileAddress(const QString& path) {
    // Fully encoded, so that a folder with blanks or other special characters still gives
    // an address that a browser and the desktop's handler lookup both accept.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

QString HelpPageAddressFor(const QString& programDir) {
    const QDir dir(programDir);
    const QString beside = QDir::cleanPath(dir.filePath(HelpFileName));
    if (QFileInfo(beside).isFile())
        return FileAddress(beside);

    // An installed program lives in <prefix>/bin with its data in <prefix>/share.
    const QString installed =
        QDir::cleanPath(dir.filePath(QStringLiteral("../share/seekstrip/") + HelpFileName));
    if (QFileInfo(installed).isFile())
        return FileAddress(installed);

    // Nothing there: still point where the page belongs, so the failure to open it names
    // a sensible place rather than an empty address.
    return FileAddress(beside);
}

QString WebsiteAddress() {
    // The executable's own folder with symlinks resolved: a link to the program in
    // ~/bin must still find the page that sits beside the real file.
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QString canonical = executable.canonicalPath();
    return HelpPageAddressFor(canonical.isEmpty() ? executable.absolutePath() : canonical);
}

QString EngineHelpAddress() {
    return WebsiteAddress() + EngineSectionAnchor;
}

} // namespace platform
