#pragma once

// What a read and a save of one of the program's files on disk check first.

#include <QByteArray>
#include <QString>
#include <sys/types.h>

struct stat;

namespace platform {

// The checks a read and a save of the disk make, each false with `error` saying why.
//
// `path` with every link on the way followed, each one checked as it is met: a link must
// be the user's own or the system's (platform/Trust.h), since another user's could point
// at any of the user's files. The walk is the program's own, so the result is opened with
// OpenResolved, which follows no link: one swapped in after the check is refused by the
// kernel, not followed. `resolved` is an absolute path with no link in it; its last name
// may be missing (a file that a first save creates). Also false for a loop of links and
// for a folder on the way that is missing or cannot be searched. `ownLinksAtName`: a link
// at the file's name (and each one its target leads to) must be the user's own, not root's
// either, for what is taken from a folder others may write to.
bool ResolveLinks(const QByteArray& path, QByteArray& resolved, QString& error,
                  bool ownLinksAtName = false);
// open(2) of a path from ResolveLinks that follows no link anywhere on it (openat2 with
// RESOLVE_NO_SYMLINKS; on a kernel without it, Linux before 5.6, none at the last name).
// Close-on-exec. -1 with errno on failure.
int OpenResolved(const QByteArray& resolved, int flags, mode_t mode = 0);
// What is read or replaced must be a regular file, never a device, a FIFO, a socket or a
// folder.
bool CheckRegular(const struct stat& target, QString& error);
// Also false for a file of /proc or /sys, open as `fd`.
bool CheckNotSystemView(int fd, QString& error);

} // namespace platform
