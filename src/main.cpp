// Seekstrip: a thin search strip that sits at the top of the screen.

#include "ProgramInfo.h"
#include "core/FileAccess.h"
#include "core/modSearch.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmOptions.h"
#include "platform/Artwork.h"
#include "platform/ProgramFolder.h"
#include "platform/QtDialogs.h"
#include "platform/SingleInstance.h"
#include "platform/SystemShell.h"
#include "platform/TerminationSignals.h"
#include "platform/WebAccess.h"
#include "platform/x11/LaunchFeedback.h"
#include "platform/x11/ServerTime.h"
#include "platform/x11/X11WindowSystem.h"
#include "search/ProgramLifetime.h"
#include "search/frmSearch.h"

#include <QApplication>
#include <QIcon>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Placing the strip needs X11; on a Wayland session the program runs through XWayland.
void PreferX11() {
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// Standard input, output and error on /dev/null when the program was started with them
// closed: otherwise the next files opened take their numbers (the lock, the X server's
// connection), and a message written to standard error lands in the middle of them.
void OpenStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as those below it are open.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    OpenStandardDescriptors();
    // Two copies on the same files would overwrite each other's history; a second start
    // brings the running strip forward instead. Decided before the GUI is loaded (the
    // folder and the instance's socket need no display), so that a second start - a
    // desktop shortcut that calls the strip - ends at once; and claimed before any of the
    // files is read, so that it ends without having touched them.
    const QString folder = platform::ProgramFolder();
    platform::SingleInstance single(folder);
    // The running copy activates the strip with the time of this start. A launcher's
    // token carries the time of the user's click; without one (a shortcut key, a
    // terminal) the X server's time now stands for it: older times lose to the user's last
    // key in another window, and a window manager with focus-stealing prevention (GNOME's)
    // then leaves the keyboard there. That time is asked only once another copy is found
    // running: the one copy never needs it, and it costs a connection to the X server.
    const platform::Activation ownLauncher = platform::Activation::FromEnvironment();
    const auto thisStart = [&ownLauncher] {
        platform::Activation activation = ownLauncher;
        if (activation.X11StartupId().isEmpty())
            activation.startupId = platform::StartupIdNow();
        return activation;
    };
    switch (single.ClaimOrSignal(thisStart)) {
    case platform::SingleInstance::Claim::OtherRunning:
        return EXIT_SUCCESS;
    case platform::SingleInstance::Claim::NoAnswer:
        // A copy runs on these files but did not answer (stopped, or hanging): a second copy
        // beside it would lose searches, so this start ends, says why and stops the
        // launcher's busy cursor, which no window of this start will ever end.
        std::fprintf(stderr,
                     SEEKSTRIP_TITLE ": Seekstrip is already running for the files in %s, "
                                     "but it did not answer. This start ends; end the "
                                     "running copy or wait for it, then start again.\n",
                     qUtf8Printable(folder));
        platform::EndLaunchFeedback(ownLauncher.X11StartupId());
        return EXIT_FAILURE;
    case platform::SingleInstance::Claim::Claimed:
    case platform::SingleInstance::Claim::Failed:
        break;
    }
    // An upgrade from a version that kept its files beside the executable: they are taken
    // along now that this copy alone runs on the folder, and before the first load would
    // write the defaults in their place.
    const QString copied = platform::CopyEarlierFiles(modSearch::files::FileLimits());

    PreferX11();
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
    QStringList notes{platform::ProgramFolderNote(), copied};
    notes.removeAll(QString());
    if (!notes.isEmpty())
        modSearch::ShowMessage(nullptr, notes.join(QStringLiteral("\n\n")), QString(),
                               platform::MsgIcon::Information);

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
