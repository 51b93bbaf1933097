#pragma once

// One Seekstrip per program folder. Two copies working on the same three files would lose
// data: each keeps its own history in memory and rewrites the whole file after every
// search. The first copy claims a name derived from the program folder; a later start
// for the same folder finds it taken, asks the running copy to come forward and ends.
//
// The name is an abstract Unix socket (Linux): it lives only as long as the process that
// bound it, so it is released when that process dies, also by SIGKILL, and claiming it
// writes nothing into the program folder.

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Claim { Claimed, OtherRunning, Failed };

    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries to become the one copy for the folder. Claimed: this process owns the name and
    // listens for later starts. OtherRunning: another copy of this user holds it and has
    // been asked to come forward (or holds it and does not answer). Failed: the name could
    // not be claimed or is held by another user's process (the caller goes on as if alone).
    Claim ClaimOrSignal();

    // Called, on the UI thread, each time a later start asks this copy to come forward.
    // A request that came before the handler was set is handed to it once it is set.
    void SetComeForwardHandler(std::function<void()> handler);

    // The socket name used for a folder (without the leading NUL of the abstract space).
    static QByteArray SocketName(const QString& programFolder);

  private:
    enum class Reached { Answered, Silent, Foreign, Unreachable };

    void AcceptPending();
    void ComeForward();
    Reached SignalRunning();

    QByteArray name_;
    int listenFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> comeForward_;
    bool pending_ = false;
};

} // namespace platform
