#pragma once

// One Seekstrip per program folder. Two copies working on the same three files would lose
// data: each keeps its own history in memory and rewrites the whole file after every
// search.
//
// The lock is the folder's own: the first copy takes a flock on a descriptor of the
// program folder, so every start for it finds the lock, whatever its environment (a start
// from the desktop, over ssh, by su -, cron or an autostart entry), under any path to the
// folder (a link, a bind mount). The kernel releases it when its holder dies, also by
// SIGKILL; it is held close-on-exec, so a browser the copy started does not keep it; and
// nothing is written into the folder for it. Anyone who may read a folder may lock it, so a
// lock another user holds is passed over (the holder is looked up in /proc/locks), and
// the lock then falls back to a file in the runtime folder, where earlier versions kept
// it. On a file system that cannot lock a folder, that file stands for it as well.
//
// A later start for the same folder finds the lock taken and asks the running copy through
// a socket, named from the folder's device and inode, to come forward, then ends. The
// socket lives in a runtime folder that no other user may enter, so no one else can take
// the name first or answer in the copy's place (and each end checks the other's user as
// well): $XDG_RUNTIME_DIR, else /run/user/UID, else /tmp/seekstrip-UID, else
// ~/.cache/seekstrip-run, the first where it can be made. A later start looks in all of
// them, and in the one the running copy was started with. A copy it cannot reach at all
// (stopped, or its socket gone) keeps it out all the same: it says so and ends. A folder
// path too long for a socket's address is reached through a descriptor of the folder.
// Whatever keeps the rule from being kept as usual is said on standard error.
//
// Claiming and asking need no QCoreApplication and no display: a second start decides
// before it loads the GUI. The running copy reads each request from its event loop as it
// comes, with one deadline for the whole of it: no client holds up the window.
//
// The request carries what the launcher gave the later start to activate a window with
// (a desktop shortcut's startup id): the running copy, not the later start, shows the
// window, and a window manager with focus-stealing prevention wants to see it there.

#include "platform/Activation.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QSocketNotifier;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Claim { Claimed, OtherRunning, NoAnswer, Failed };

    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the one copy for the folder. Claimed: this process holds the lock and
    // listens for later starts. OtherRunning: another copy holds it and has been asked to
    // come forward, with `launcher` passed on. NoAnswer: another copy holds it but did not
    // answer in time (stopped, hanging, or not reachable); this start must not run beside
    // it. Failed: no lock could be taken anywhere (said on standard error; the caller goes
    // on as if alone).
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

    // The socket's path for a folder in the first runtime folder, and the lock file's that
    // stands for the folder's own lock where that cannot be taken (empty without a private
    // runtime folder).
    static QByteArray SocketName(const QString& programFolder);
    static QByteArray LockName(const QString& programFolder);

  private:
    enum class Reached { Answered, Silent, Foreign, Unreachable };

    // Takes the lock `lockFd` or asks its holder; nothing when this lock cannot decide (an
    // error, or another user's lock on the folder) and the next is to be tried.
    std::optional<Claim> Contend(int lockFd, const std::function<const Activation&()>& launcher,
                                 bool onFolder);
    void Bind();
    void AcceptPending();
    void Serve(int client);
    void ComeForward(const Activation& launcher);
    Reached SignalRunning(const QList<QByteArray>& places, const Activation& launcher);
    Reached SignalAt(const QByteArray& place, int folderFd, const Activation& launcher);
    QByteArray SocketFile() const;

    QString folder_;
    QByteArray key_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int socketFolderFd_ = -1;
    int requests_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void(const Activation&)> comeForward_;
    bool pending_ = false;
    Activation pendingLauncher_;
};

} // namespace platform
