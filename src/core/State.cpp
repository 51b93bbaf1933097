// The program's global state and the seams through which the core reaches the main
// window, the shell and the message boxes.

#include "ProgramInfo.h"
#include "core/EngineIcons.h"
#include "core/FileAccess.h"
#include "core/modSearch.h"
#include "platform/AtomicFile.h"
#include "platform/Dialogs.h"

#include <cstdio>

namespace modSearch {

Settings AppSettings;
// Starts with one blank element, the empty state, so code that takes the first engine has one even
// before LoadEngines.
QList<SearchEngine> Engines{SearchEngine{}};
HistoryList History{QString()};

namespace {

QString programFolder;
MainWindowAccess mainWindowAccess;
Services services;

} // namespace

void SetProgramFolder(const QString& folder) {
    // Stored first, because the history path marked private below lies in this folder.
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

void SetMainWindowAccess(MainWindowAccess access) {
    mainWindowAccess = std::move(access);
}
// Only tells whether an access function is set. It doesn't call it, so asking never creates the
// window.
bool IsMainWindowInstalled() {
    return static_cast<bool>(mainWindowAccess);
}
// The first call may create and load the window. Where there may be none, ask
// IsMainWindowInstalled first: calling an empty std::function throws.
MainWindowFace& MainWindow() {
    Q_ASSERT(mainWindowAccess);
    return mainWindowAccess();
}

void InstallServices(Services installed) {
    services = std::move(installed);
}
// Refers to the global itself, so a reference kept across InstallServices or ResetState shows the
// new services.
const Services& CurrentServices() {
    return services;
}
platform::WindowSystem& WindowSystem() {
    Q_ASSERT(services.windows);
    return *services.windows;
}

platform::net::Fetcher* Network(QString* whyNot) {
    // An installed function fills in whyNot itself; the text below is only for when none is
    // installed.
    if (services.network)
        return services.network(whyNot);
    if (whyNot)
        *whyNot = QStringLiteral("The program has no network installed");
    return nullptr;
}

void ResetState() {
    // The member initializers apply here, so KeepHistory goes back to true, not false.
    AppSettings = {};
    SetEnginesEmpty();
    SetHistoryEmpty();
    programFolder.clear();
    SetFileErrorReporter({});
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
        // The temporary strings and their UTF-8 bytes live until the end of this full expression,
        // so both pointers stay valid during the call.
        std::fprintf(stderr, "%s: %s\n",
                     qUtf8Printable(caption.isEmpty() ? QStringLiteral(SEEKSTRIP_TITLE) : caption),
                     qUtf8Printable(text));
    }
}
} // namespace modSearch
