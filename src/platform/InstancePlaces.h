#pragma once

// Where the one copy's socket (and, where the folder itself cannot be locked, its lock
// file) may live, and what a later start learns of the copy that holds the folder's lock.
// SingleInstance decides with these; each is a small question to the system.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <sys/socket.h>
#include <sys/types.h>

struct sockaddr_un;
struct stat;

namespace platform::instance {

// The folders the socket may live in, in the order tried; each is used only when it is
// one that only this user may use (a private folder of the user's, not a link), so that no
// other user can take the name first or listen in our place: $XDG_RUNTIME_DIR when set;
// the runtime folder the system makes for the user (/run/user/UID), where $XDG_RUNTIME_DIR
// normally points, so that a start from an environment without it (su -, cron) finds a
// copy started from the desktop; a folder of the user's own in /tmp, made 0700 and used
// only when it is still the user's alone; and a folder in the user's home, which no one
// else can make.
struct Place {
    QByteArray folder;
    bool madeWhenMissing = false;
};
QList<Place> RuntimePlaces();

// Whether `place` may hold the socket or the lock; `make`: it is made first when missing
// (a later start only looks).
bool IsUsable(const Place& place, bool make);

// What tells the folder apart: its device and inode, the same under every path that
// reaches it (a link, a bind mount). A folder that is not there yet goes by its path.
QByteArray FolderKey(const QString& programFolder);

// The name `suffix` for the folder's key in the first usable place; empty where none is.
QByteArray RuntimeName(const QString& programFolder, const char* suffix);

// A folder for the socket, held open: the name is bound and removed in the folder that was
// checked, whatever is renamed meanwhile. -1 when it is not a private folder of the user's.
int OpenPrivateFolder(const QByteArray& folder);

// The address of `name` in `folder`, open as `folderFd`: its path when that fits in
// sun_path (108 bytes), otherwise the same file reached through the descriptor, whose path
// (/proc/self/fd/N/NAME) is short however long the folder's is.
socklen_t MakeAddress(const QByteArray& folder, int folderFd, const QByteArray& name,
                      sockaddr_un& address);

// The process that holds a flock on the folder `entry` describes, as the kernel lists it in
// /proc/locks ("1: FLOCK  ADVISORY  WRITE PID MAJOR:MINOR:INODE 0 EOF"); 0 when none is
// listed or its PID is not visible here (another PID namespace).
pid_t FolderLockHolder(const struct stat& entry);

// The user a process runs as: the owner of its folder in /proc.
std::optional<uid_t> ProcessUser(pid_t pid);

// The runtime folder a copy of this user's was started with: a start from another
// environment looks for its socket there too.
QByteArray RuntimeFolderOf(pid_t pid);

} // namespace platform::instance
