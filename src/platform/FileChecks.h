#pragma once

// What a read and a save of one of the program's files on disk check first.

#include <QByteArray>
#include <QString>

struct stat;

namespace platform {

// The checks a read and a save of the disk make, each false with `error` saying why: a
// link at `path` (the name in the program folder) must be the user's own, since another
// user could point it at any of the user's files; and what is read or replaced must be a
// regular file, never a device, a FIFO, a socket or a folder.
bool CheckLinkOwner(const QByteArray& path, QString& error);
bool CheckRegular(const struct stat& target, QString& error);
// Also false for a file of /proc or /sys, open as `fd`.
bool CheckNotSystemView(int fd, QString& error);

} // namespace platform
