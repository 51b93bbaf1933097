// The program's global state and the seams through which the core reaches the main
// window, the shell, the message boxes and the reporting of file failures.

#include "ProgramInfo.h"
#include "core/EngineIcons.h"
#include "core/FileAccess.h"
#include "core/modSearch.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"
#include "platform/FileBackend.h"
#include "platform/TextFile.h"

#include <QHash>
#include <QSet>
#include <cstdio>

namespace modSearch {

Settings AppSettings;
QList<SearchEngine> Engines{SearchEngine{}};
HistoryList History{QString()};

namespace {

QString programFolder;
FileErrorReporter fileErrorReporter;
QSet<QString> reportedFiles;
// Files that exist but whose read failed in this run, with the reason given for them.
QHash<QString, QString> unreadFiles;
MainWindowAccess mainWindowAccess;
Services services;

} // namespace

void SetProgramFolder(const QString& folder) {
    programFolder = folder;
    // A search history is the user's own: a history file the program creates is readable
    // by its owner only.
    platform::MarkPrivate(HistoryFilePath());
}
QString ProgramFolder() {
    return programFolder;
}
QString SettingsFilePath() {
    return files::InProgramFolder(QStringLiteral("seekstrip.ini"));
}
QString EnginesFilePath() {
    return files::InProgramFolder(QStringLiteral("engines.dat"));
}
QString HistoryFilePath() {
    return files::InProgramFolder(QStringLiteral("history.dat"));
}
QString IconsFolderPath() {
    return files::InProgramFolder(QStringLiteral("icons"));
}

void SetFileErrorReporter(FileErrorReporter reporter) {
    fileErrorReporter = std::move(reporter);
}
void ResetFileErrorReports() {
    reportedFiles.clear();
    unreadFiles.clear();
}

void SetMainWindowAccess(MainWindowAccess access) {
    mainWindowAccess = std::move(access);
}
bool IsMainWindowInstalled() {
    return static_cast<bool>(mainWindowAccess);
}
MainWindowFace& MainWindow() {
    Q_ASSERT(mainWindowAccess);
    return mainWindowAccess();
}

void InstallServices(Services installed) {
    services = std::move(installed);
}
const Services& CurrentServices() {
    return services;
}
platform::WindowSystem& WindowSystem() {
    Q_ASSERT(services.windows);
    return *services.windows;
}

platform::net::Fetcher* Network(QString* whyNot) {
    if (services.network)
        return services.network(whyNot);
    if (whyNot)
        *whyNot = QStringLiteral("The program has no network installed");
    return nullptr;
}

void ResetState() {
    AppSettings = {};
    SetEnginesEmpty();
    SetHistoryEmpty();
    programFolder.clear();
    fileErrorReporter = {};
    ResetFileErrorReports();
    mainWindowAccess = {};
    services = {};
    ForgetEngineIcons();
}

void ShowMessage(QObject* owner, const QString& text, const QString& caption,
                 platform::MsgIcon icon) {
    if (services.dialogs) {
        services.dialogs->Message(owner, text, caption, icon, platform::MsgButtons::Ok);
    } else {
        std::fprintf(stderr, "%s: %s\n",
                     qUtf8Printable(caption.isEmpty() ? QStringLiteral(SEEKSTRIP_TITLE) : caption),
                     qUtf8Printable(text));
    }
}

namespace files {

QString InProgramFolder(const QString& fileName) {
    // The join QDir::filePath makes (one trailing "/" of the folder dropped, one "/"
    // between), without a QDir built for every load and save.
    QStringView folder = programFolder.isEmpty() ? QStringView(u".") : QStringView(programFolder);
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QString path;
    path.reserve(folder.size() + 1 + fileName.size());
    path.append(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    path.append(fileName);
    return path;
}

bool Exists(const QString& path) {
    return platform::FileExists(path);
}

bool Read(const QString& path, QStringList& lines, qint64 maxBytes) {
    QString error;
    if (platform::ReadTextLines(path, lines, error, maxBytes)) {
        ReadSucceeded(path);
        return true;
    }
    ReadFailed(path, error);
    return false;
}

bool ReadList(const QString& path, QStringList& lines, qint64 maxBytes) {
    QStringList read;
    if (!Read(path, read, maxBytes))
        return false;
    if (read.size() > MaxListEntries) {
        read.resize(MaxListEntries);
        ListCut(path);
    }
    lines = std::move(read);
    return true;
}

namespace {

// A write that the guard against unread files allows, with its failure reported.
template <typename Writer> bool GuardedWrite(const QString& path, Writer write) {
    if (!MayWrite(path)) {
        // Once per file: the refusal is told when it happens, not only the failed read
        // before it (which may have been answered long ago).
        const QString refused = path + QStringLiteral("\n(not saved)");
        if (!reportedFiles.contains(refused)) {
            reportedFiles.insert(refused);
            ReportNow(path, QStringLiteral("A change was not saved: Seekstrip did not read "
                                           "all of this file at start, and saving would "
                                           "replace what it holds. Restart Seekstrip to "
                                           "save changes again."));
        }
        return false;
    }
    QString error;
    if (write(error))
        return true;
    Report(path, error);
    return false;
}

} // namespace

bool Write(const QString& path, const QStringList& lines) {
    return GuardedWrite(
        path, [&](QString& error) { return platform::WriteTextLines(path, lines, error); });
}

bool ReadBytes(const QString& path, QByteArray& bytes, qint64 maxBytes, qsizetype roomInFront) {
    QString error;
    if (platform::ReadFileBytes(path, bytes, error, roomInFront, maxBytes)) {
        ReadSucceeded(path);
        return true;
    }
    ReadFailed(path, error);
    return false;
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    return GuardedWrite(
        path, [&](QString& error) { return platform::ReplaceFileAtomically(path, bytes, error); });
}

void ReadFailed(const QString& path, const QString& error) {
    // What memory holds is not what the file holds: a save would replace the user's lines
    // with defaults or an empty list. The file stays as it is until the next start.
    const QString reason =
        error + QStringLiteral("\n\nChanges to this file are not saved until Seekstrip is "
                               "started again, so that what it holds is not lost.");
    unreadFiles.insert(path, reason);
    Report(path, reason);
}

void ReadSucceeded(const QString& path) {
    // Memory now holds what the file holds: saving it loses nothing.
    unreadFiles.remove(path);
}

void ListCut(const QString& path) {
    ReadFailed(path, QStringLiteral("It holds more than %1 lines; only the first %1 are used.")
                         .arg(MaxListEntries));
}

void UserReplaces(const QString& path) {
    unreadFiles.remove(path);
}

bool MayWrite(const QString& path) {
    return !unreadFiles.contains(path);
}

void Report(const QString& path, const QString& reason) {
    // Once per file and run: a file that cannot be written after every search must not
    // bury the user in boxes.
    if (reportedFiles.contains(path))
        return;
    reportedFiles.insert(path);
    ReportNow(path, reason);
}

void ReportNow(const QString& path, const QString& reason) {
    if (fileErrorReporter) {
        fileErrorReporter(path, reason);
    } else {
        std::fprintf(stderr, SEEKSTRIP_TITLE ": %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(reason));
    }
}

} // namespace files

} // namespace modSearch
