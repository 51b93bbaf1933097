#pragma once

// Replacing a whole file in one step, so that a crash, a SIGKILL, a full disk or a
// file-size limit leaves either the old file or the new one, never a cut one.

#include <QByteArray>
#include <QString>

namespace platform {

// Writes `data` to the temporary sibling TemporaryPathFor() of the file, flushes it to disk
// and renames it over the file. A path that is a symbolic link is followed: the link stays
// and its final target gets the new content; a link that another user owns anywhere on the
// way (FileChecks.h: ResolveLinks), and a target that is no regular file (a device, a FIFO,
// a socket, a folder), are refused. The file
// keeps its permission bits; a new file gets 0666 less the umask (0600 for a private file,
// MarkPrivate). On failure the old file is as it was, the temporary file is gone and
// `error` says what failed (the system's words, "No space left on device"). This is the
// disk backend's save; the program saves through ReplaceFileAtomically (FileBackend.h),
// which reaches it unless a test or a fuzz target holds the files in memory.
bool ReplaceDiskFileAtomically(const QString& path, const QByteArray& data, QString& error);

// Files at this path (as later given to ReplaceFileAtomically) hold what is the user's
// alone, like a search history: a new one is created readable and writable by its owner
// only. An existing file keeps its mode either way.
void MarkPrivate(const QString& path);

// The one temporary name a save of `finalPath` (a path with no link left to follow) uses:
// the name with ".new" added, in the same folder, so that the rename never crosses a file
// system and a save killed midway leaves one known file that the next save replaces.
QString TemporaryPathFor(const QString& finalPath);

} // namespace platform
