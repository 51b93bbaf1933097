#pragma once

// One Seekstrip per program folder. Two copies working on the same three files would lose
// data: each keeps its own history in memory and rewrites the whole file after every
// search. The first copy takes a lock named from the program folder's device and inode
// (the same folder under any path, a bind mount included) and listens on a socket named
// alike; a later start for the same folder finds the lock taken, asks the running copy
// through the socket to come forward and ends.
//
// Both live in the user's runtime folder ($XDG_RUNTIME_DIR, or a folder of the user's own
// in /tmp), which no other user may enter: no one else can take the name first or answer
// in the copy's place. The lock is released when its holder dies, also by SIGKILL, and
// nothing is written into the program folder. Claiming and asking need no
// QCoreApplication and no display: a second start decides before it loads the GUI.
//
// The request carries what the launcher gave the later start to activate a window with
// (a desktop shortcut's startup id): the running copy, not the later start, shows the
// window, and a window manager with focus-stealing prevention wants to see it there.

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;
struct sockaddr_un;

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
    enum class Claim { Claimed, OtherRunning, NoAnswer, Failed };

    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the one copy for the folder. Claimed: this process holds the lock and
    // listens for later starts. OtherRunning: another copy holds it and has been asked to
    // come forward, with `launcher` passed on. NoAnswer: another copy holds it but did not
    // answer in time (stopped, or hanging); this start must not run beside it. Failed: no
    // lock could be made (no private runtime folder; the caller goes on as if alone).
    Claim ClaimOrSignal(const Activation& launcher = Activation::FromEnvironment());
    // The same, with `launcher` made only when another copy holds the lock: making it may
    // ask the display server, which the one copy never needs.
    Claim ClaimOrSignal(const std::function<Activation()>& launcher);

    // Answers later starts from the UI thread's event loop. Needs the QCoreApplication:
    // ClaimOrSignal starts it itself when one exists, otherwise it is called once the
    // application has been created. Requests made meanwhile wait in the socket's queue.
    void Listen();

    // Called, on the UI thread, each time a later start asks this copy to come forward,
    // with what that start's launcher gave it. A request that came before the handler was
    // set is handed to it once it is set (the latest one, if several came).
    void SetComeForwardHandler(std::function<void(const Activation&)> handler);

    // The socket's and the lock's paths for a folder (empty without a private runtime
    // folder).
    static QByteArray SocketName(const QString& programFolder);
    static QByteArray LockName(const QString& programFolder);

  private:
    enum class Reached { Answered, Silent, Foreign, Unreachable };

    Claim Bind(const sockaddr_un& address, unsigned int length);
    void AcceptPending();
    void ComeForward(const Activation& launcher);
    Reached SignalRunning(const Activation& launcher);

    QByteArray name_;
    QByteArray lockName_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void(const Activation&)> comeForward_;
    bool pending_ = false;
    Activation pendingLauncher_;
};

} // namespace platform
