#pragma once

// The folder that holds the program's three files.

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The folder of the executable (symlinks resolved) when the program may write there and it
// passes the trust rule (platform/Trust.h), and it is no system folder for programs:
// the portable case the files were made for. Otherwise $XDG_CONFIG_HOME/seekstrip (by
// default ~/.config/seekstrip; the home the password database names when $HOME or
// $XDG_CONFIG_HOME is another user's), created when missing, also for root, who may write
// anywhere. Decided on the first call and kept for the run. Needs no QCoreApplication and
// no display.
QString ProgramFolder();
// What the user is to be told once about that choice, or empty: why the program's files
// beside the executable are not used.
QString ProgramFolderNote();

// One of the program's files by name, and the most bytes its loader reads.
struct FileLimit {
    QString name;
    qint64 maxBytes = 0;
};
// An upgrade from a version that kept its files beside the executable: when ProgramFolder()
// is another folder, each of `files` that it lacks and that the executable's folder holds
// is copied there (see below). Called once the single-instance claim is made, before the
// first load writes the defaults. What to tell the user, or empty.
QString CopyEarlierFiles(const QList<FileLimit>& files);

// The folder of the running executable, symlinks resolved (empty if it cannot be told).
QString ExecutableFolder();

// The same rule for a given executable folder, without remembering the answer; `note`
// (when given) gets what ProgramFolderNote() says.
QString ChooseProgramFolder(const QString& executableFolder, QString* note = nullptr);
// The copy, from and to the folders given. A file is taken once: only while `to` lacks it.
// It is taken through the user's own links (or the system's), when it is a regular file
// that passes the trust rule (platform/Trust.h) and is no larger than its limit; each in
// one atomic save, the originals kept. What to tell the user: what was copied, and each
// file that was not, with the reason.
QString CopyEarlierFiles(const QString& from, const QString& to, const QList<FileLimit>& files);

// $XDG_CONFIG_HOME/seekstrip or ~/.config/seekstrip as the rule above picks it, not
// created.
QString ConfigFolder();

// The folders that installed programs live in: the bin folder of the prefix the program
// was built for, /usr/bin, /usr/local/bin and /bin.
QStringList SystemProgramFolders();
// True for one of them, by the folder it really is (/bin is /usr/bin on most systems).
bool IsSystemProgramFolder(const QString& folder);

// True when a file can really be created in the folder (permission bits do not tell for
// root, nor for read-only mounts).
bool IsWritableFolder(const QString& folder);
// True when any of the three files stands in the folder.
bool HoldsProgramFiles(const QString& folder);

} // namespace platform
