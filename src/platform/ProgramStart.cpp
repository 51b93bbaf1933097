#include "platform/ProgramStart.h"

#include "ProgramInfo.h"
#include "platform/SingleInstance.h"
#include "platform/x11/LaunchFeedback.h"
#include "platform/x11/ServerTime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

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

void PreferX11() {
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

std::optional<int> ClaimOrHandOver(SingleInstance& single, const QString& folder) {
    // The running copy activates the strip with the time of this start. A launcher's
    // token carries the time of the user's click; without one (a shortcut key, a
    // terminal) the X server's time now stands for it: older times lose to the user's last
    // key in another window, and a window manager with focus-stealing prevention (GNOME's)
    // then leaves the keyboard there. That time is asked only once another copy is found
    // running: the one copy never needs it, and it costs a connection to the X server.
    const Activation ownLauncher = Activation::FromEnvironment();
    const auto thisStart = [&ownLauncher] {
        Activation activation = ownLauncher;
        if (activation.X11StartupId().isEmpty())
            activation.startupId = StartupIdNow();
        return activation;
    };
    switch (single.ClaimOrSignal(thisStart)) {
    case SingleInstance::Claim::OtherRunning:
        return EXIT_SUCCESS;
    case SingleInstance::Claim::NoAnswer:
        // A copy runs on these files but did not answer (stopped, or hanging): a second copy
        // beside it would lose searches, so this start ends, says why and stops the
        // launcher's busy cursor, which no window of this start will ever end.
        std::fprintf(stderr,
                     SEEKSTRIP_TITLE ": Seekstrip is already running for the files in %s, "
                                     "but it did not answer. This start ends; end the "
                                     "running copy or wait for it, then start again.\n",
                     qUtf8Printable(folder));
        EndLaunchFeedback(ownLauncher.X11StartupId());
        return EXIT_FAILURE;
    case SingleInstance::Claim::Claimed:
    case SingleInstance::Claim::Failed:
        break;
    }
    return std::nullopt;
}

} // namespace platform
