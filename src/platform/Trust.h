#pragma once

// What the program trusts on disk, by one rule: a folder, a file or a link is trusted when
// this user or root owns it and no one else may write to it (a link's own mode means
// nothing: its owner alone counts). Anything else could have been put there, or changed
// since, by someone else: settings naming their program as the browser, a link pointing
// at the user's own files, code the program would run as the user. The program folder,
// the network module, the folder of the single-instance lock and the files an upgrade
// copies all go by it.

#include <QByteArray>
#include <QString>

struct stat;

namespace platform {

// The rule, for what stat/lstat/fstat told: owned by this user or root, and for anything
// but a link, writable by no one else.
bool IsTrusted(const struct stat& entry);
// A link's owner (another user's link could point at any of the user's files).
bool IsTrustedLink(const struct stat& link);
// Why `entry` breaks the rule, in the words the user is told ("another user owns it"),
// or empty when it does not.
QString WhyNotTrusted(const struct stat& entry);
// The same, for what must be the user's own: root's is refused too.
QString WhyNotOwn(const struct stat& entry);

// A folder at `path` (a link to one is followed) that the rule trusts.
bool IsTrustedFolder(const QByteArray& path);
// A folder at `path` itself (not a link) of this user's own that no one else may even
// enter: the place for what must not be seen or reached by others (a socket, a lock).
bool IsPrivateFolder(const QByteArray& path);

// The user's own home: $HOME when it is an absolute path to a folder this user owns,
// otherwise the one the password database names (root started with another user's
// environment, sudo -E, must not create folders there that the user cannot write to
// later). Empty when neither is known.
QByteArray OwnHome();

// Opens `name` in `folder` for reading, as code or data to be trusted: the folder and the
// file must both pass the rule, the file must be a regular one, and no link is followed
// at the file's name. The checks are made on what was opened, so nothing swapped in after
// them is used. A descriptor (close-on-exec) or -1 with `whyNot` saying what was refused.
int OpenTrusted(const QByteArray& folder, const QByteArray& name, QString& whyNot);

} // namespace platform
