#pragma once

// One Seekstrip per program folder. Two copies working on the same three files would lose
// data: each keeps its own history in memory and rewrites the whole file after every
// search. The first copy claims a name derived from the program folder; a later start
// for the same folder finds it taken, asks the running copy to come forward and ends.
//
// The name is an abstract Unix socket (Linux): it lives only as long as the process that
// bound it, so it is released when that process dies, also by SIGKILL, and claiming it
// writes nothing into the program folder. Claiming and asking need no QCoreApplication and
// no display: a second start decides before it loads the GUI.
//
// The request carries what the launcher gave the later start to activate a window with
// (a desktop shortcut's startup id): the running copy, not the later start, shows the
// window, and a window manager with focus-stealing prevention wants to see it there.

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace platform {

// What a launcher hands the program it starts for activating its window: the freedesktop
// startup-notification id (DESKTOP_STARTUP_ID) and the xdg-activation token
// (XDG_ACTIVATION_TOKEN). Each is empty when unset, or when it holds anything but
// printable ASCII without spaces or is longer than kMaxLength.
struct Activation {
    static constexpr int kMaxLength = 512;
    QByteArray startupId;
    QByteArray activationToken;

    static Activation FromEnvironment();
    // The id to give an X11 window manager: the startup id, or else the token (on a
    // Wayland session the program runs through XWayland, whose window manager knows the
    // token as a startup id).
    QByteArray X11StartupId() const;
    bool operator==(const Activation&) const = default;
};

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Claim { Claimed, OtherRunning, Failed };

    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the one copy for the folder. Claimed: this process owns the name and
    // listens for later starts. OtherRunning: another copy of this user holds it and has
    // been asked to come forward, with `launcher` passed on (or holds it and does not
    // answer). Failed: the name could not be claimed or is held by another user's process
    // (the caller goes on as if alone).
    Claim ClaimOrSignal(const Activation& launcher = Activation::FromEnvironment());

    // Answers later starts from the UI thread's event loop. Needs the QCoreApplication:
    // ClaimOrSignal starts it itself when one exists, otherwise it is called once the
    // application has been created. Requests made meanwhile wait in the socket's queue.
    void Listen();

    // Called, on the UI thread, each time a later start asks this copy to come forward,
    // with what that start's launcher gave it. A request that came before the handler was
    // set is handed to it once it is set (the latest one, if several came).
    void SetComeForwardHandler(std::function<void(const Activation&)> handler);

    // The socket name used for a folder (without the leading NUL of the abstract space).
    static QByteArray SocketName(const QString& programFolder);

  private:
    enum class Reached { Answered, Silent, Foreign, Unreachable };

    void AcceptPending();
    void ComeForward(const Activation& launcher);
    Reached SignalRunning(const Activation& launcher);

    QByteArray name_;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void(const Activation&)> comeForward_;
    bool pending_ = false;
    Activation pendingLauncher_;
};

} // namespace platform
