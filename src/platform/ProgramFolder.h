#pragma once

// The folder that holds the program's three files.

#include <QString>
#include <QStringList>

namespace platform {

// The folder of the executable (symlinks resolved) when the program may write there, it is
// the user's own and no one else may write to it, and it is no system folder for programs:
// the portable case the files were made for. Otherwise $XDG_CONFIG_HOME/seekstrip (by
// default ~/.config/seekstrip; the home the password database names when $HOME or
// $XDG_CONFIG_HOME is another user's), created when missing, also for root, who may write
// anywhere. Decided on the first call and kept for the run. Needs no QCoreApplication and
// no display.
QString ProgramFolder();
// What the user is to be told once about that choice, or empty: why the program's files
// beside the executable are not used, or that they were copied (an upgrade from a version
// that kept them there).
QString ProgramFolderNote();

// The folder of the running executable, symlinks resolved (empty if it cannot be told).
QString ExecutableFolder();

// The same rule for a given executable folder, without remembering the answer. When the
// executable's folder holds any of the three files and is not used: if the config folder
// holds none of them, those that are the user's alone are copied there (atomic saves, the
// originals kept); `note` (when given) gets what to tell the user.
QString ChooseProgramFolder(const QString& executableFolder, QString* note = nullptr);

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
// True for a folder of this user's that no one else may write to.
bool IsPrivateFolder(const QString& folder);
// True when any of the three files stands in the folder.
bool HoldsProgramFiles(const QString& folder);

} // namespace platform
