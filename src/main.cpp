// Seekstrip: a thin search strip that sits at the top of the screen.

#include "ProgramInfo.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmOptions.h"
#include "modSearch.h"
#include "platform/Artwork.h"
#include "platform/ProgramFolder.h"
#include "platform/QtDialogs.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/x11/ServerTime.h"
#include "platform/x11/X11WindowSystem.h"
#include "search/frmSearch.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
// A signal during the start-up (seen while a box of the start-up is open) cannot end the
// program there: quitting does nothing before the event loop runs. It is remembered and
// the program ends as "E&xit" does once the strip is loaded. From the signal on, file
// errors go to stderr: a logout's SIGTERM must not wait for someone to answer a box, or
// the session manager kills the program before it has ended.
bool startupDone = false;
bool terminationRequested = false;

void CloseOpenDialogs() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(window) && window->isVisible())
            window->close();
    }
}

void OnTerminationSignal(int /*signal*/) {
    // Only async-signal-safe work here: the event loop picks the byte up.
    const char byte = 1;
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    (void)written;
}

// SIGTERM (kill), SIGINT (Ctrl+C) and SIGHUP (logout) end the program the way "E&xit"
// does: settings written, icon removed.
void HandleTerminationSignals(QObject* parent) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        terminationRequested = true;
        // A box that is open now holds the program: one of the start-up, or one of "E&xit"
        // itself (the settings could not be written), which would keep an Exit that has
        // begun from ever ending.
        CloseOpenDialogs();
        // During the start-up the files may not all be read yet, so nothing is saved now:
        // the start ends as Exit does once done.
        if (!startupDone)
            return;
        if (frmSearch::Exists())
            frmSearch::Instance().Exit();
        else
            QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    // A save past a file-size limit (ulimit -f) would otherwise end the program; caught,
    // the write fails like one on a full disk and is reported. A handler rather than
    // SIG_IGN, so that the browsers the strip starts get the default back.
    struct sigaction noEnd = {};
    noEnd.sa_handler = [](int) {};
    sigemptyset(&noEnd.sa_mask);
    ::sigaction(SIGXFSZ, &noEnd, nullptr);
}

// Placing the strip needs X11; on a Wayland session the program runs through XWayland.
void PreferX11() {
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// The pictures are read as the PNGs they are: left to guess, Qt would load every
// image-format plugin to ask whether it can read them.
QIcon ProgramIcon() {
    QIcon icon;
    for (const char* file : platform::IconResources) {
        QImageReader reader(QString::fromLatin1(file), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

int main(int argc, char* argv[]) {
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
    // then leaves the keyboard there.
    platform::Activation thisStart = platform::Activation::FromEnvironment();
    if (thisStart.X11StartupId().isEmpty())
        thisStart.startupId = platform::StartupIdNow();
    if (single.ClaimOrSignal(thisStart) == platform::SingleInstance::Claim::OtherRunning)
        return EXIT_SUCCESS;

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
    // icon, and the three pictures are decoded right after it.
    modSearch::InstallServices(
        {&shell, &dialogs, &windows, [] { QApplication::setWindowIcon(ProgramIcon()); }});
    modSearch::SetMainWindowAccess(
        []() -> modSearch::MainWindowFace& { return frmSearch::Instance(); });
    modSearch::SetFileErrorReporter([&dialogs](const QString& path, const QString& reason) {
        if (terminationRequested) { // ending: nobody is there to answer a box
            std::fprintf(stderr, SEEKSTRIP_TITLE ": %s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(reason));
            return;
        }
        QObject* owner = frmSearch::Exists() ? &frmSearch::Instance() : nullptr;
        dialogs.Message(
            owner,
            QStringLiteral(SEEKSTRIP_TITLE " could not use the file %1.\n\n%2").arg(path, reason),
            QString(), platform::MsgIcon::Exclamation, platform::MsgButtons::Ok);
    });
    HandleTerminationSignals(&app);

    modSearch::Main();
    startupDone = true;
    if (terminationRequested) {
        if (frmSearch::Exists())
            frmSearch::Instance().Exit();
        return EXIT_SUCCESS;
    }
    // Set once the strip is loaded: a start that came while this one still read its files
    // is answered now.
    single.SetComeForwardHandler([](const platform::Activation& launcher) {
        frmSearch& strip = frmSearch::Instance();
        // The later start's launcher token goes to the window manager with the request to
        // activate, so that focus-stealing prevention lets the strip have the focus.
        const QByteArray startupId = launcher.X11StartupId();
        platform::BeginStartupActivation(&strip, startupId);
        if (strip.IsHiddenToTray())
            strip.restoreMe();
        else {
            strip.raise();
            strip.FocusSearchBox();
        }
        platform::EndStartupActivation(&strip, startupId);
    });
    frmSearch::Instance().SetOptionsHandler(&frmOptions::ShowSingle);
    frmSearch::Instance().SetAboutHandler(&frmAbout::ShowSingle);
    return app.exec();
}
