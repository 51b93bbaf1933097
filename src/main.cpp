// Seekstrip: a thin search strip that sits at the top of the screen.

#include "ProgramInfo.h"
#include "core/FileAccess.h"
#include "core/modSearch.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmOptions.h"
#include "platform/Artwork.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramStart.h"
#include "platform/QtDialogs.h"
#include "platform/SingleInstance.h"
#include "platform/SystemShell.h"
#include "platform/TerminationSignals.h"
#include "platform/WebAccess.h"
#include "platform/x11/X11WindowSystem.h"
#include "search/ProgramLifetime.h"
#include "search/frmSearch.h"

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <optional>

int main(int argc, char* argv[]) {
    platform::OpenStandardDescriptors();
    // Two copies on the same files would overwrite each other's history; a second start
    // brings the running strip forward instead. Decided before the GUI is loaded (the
    // folder and the instance's socket need no display), so that a second start - a
    // desktop shortcut that calls the strip - ends at once; and claimed before any of the
    // files is read, so that it ends without having touched them.
    const QString folder = platform::ProgramFolder();
    platform::SingleInstance single(folder);
    if (const std::optional<int> status = platform::ClaimOrHandOver(single, folder))
        return *status;
    // An upgrade from a version that kept its files beside the executable: they are taken
    // along now that this copy alone runs on the folder, and before the first load would
    // write the defaults in their place.
    const QString copied = platform::CopyEarlierFiles(modSearch::files::FileLimits());

    platform::PreferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(SEEKSTRIP_TITLE));
    QApplication::setDesktopFileName(QStringLiteral(SEEKSTRIP_APP_ID));
    // The strip hides into the notification area; only "E&xit" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    modSearch::SetProgramFolder(folder);
    single.Listen();

    platform::SystemShell shell;
    platform::QtDialogs dialogs;
    platform::X11WindowSystem windows;
    // The strip has no title bar and stays out of the task bar: its first frame shows no
    // icon, which is set right after it.
    modSearch::InstallServices({&shell, &dialogs, &windows,
                                [] { QApplication::setWindowIcon(platform::ProgramIcon()); },
                                platform::net::Network});
    modSearch::SetMainWindowAccess(
        []() -> modSearch::MainWindowFace& { return frmSearch::Instance(); });
    ProgramLifetime lifetime(dialogs);
    modSearch::SetFileErrorReporter([&lifetime](const QString& path, const QString& reason) {
        lifetime.ReportFileError(path, reason);
    });
    // SIGTERM, SIGINT and SIGHUP end the program the way "E&xit" does.
    const platform::TerminationSignals endSignals([&lifetime] { lifetime.RequestEnd(); });
    platform::CatchFileSizeSignal();
    // Why the files beside the program are not used, and what was copied: said once.
    ProgramLifetime::TellOnce({platform::ProgramFolderNote(), copied});

    modSearch::Main();
    if (lifetime.FinishStartup())
        return EXIT_SUCCESS;
    // Set once the strip is loaded: a start that came while this one still read its files
    // is answered now.
    single.SetComeForwardHandler(&ProgramLifetime::ComeForward);
    frmSearch::Instance().SetOptionsHandler(&frmOptions::ShowSingle);
    frmSearch::Instance().SetAboutHandler(&frmAbout::ShowSingle);
    return app.exec();
}
