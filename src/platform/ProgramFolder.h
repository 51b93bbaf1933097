#pragma once

// The folder that holds the program's three files.

#include <QString>
#include <QStringList>

namespace platform {

// The folder of the executable (symlinks resolved) when the program may write there and
// it is no system folder for programs: the portable case the files were made for.
// Otherwise $XDG_CONFIG_HOME/seekstrip (by default ~/.config/seekstrip), created when
// missing, also for root, who may write anywhere. Decided on the first call and kept for
// the run. Needs no QCoreApplication and no display.
QString ProgramFolder();

// The folder of the running executable, symlinks resolved (empty if it cannot be told).
QString ExecutableFolder();

// The same rule for a given executable folder, without remembering the answer.
QString ChooseProgramFolder(const QString& executableFolder);

// The folders that installed programs live in: the bin folder of the prefix the program
// was built for, /usr/bin, /usr/local/bin and /bin.
QStringList SystemProgramFolders();
// True for one of them, by the folder it really is (/bin is /usr/bin on most systems).
bool IsSystemProgramFolder(const QString& folder);

// True when a file can really be created in the folder (permission bits do not tell for
// root, nor for read-only mounts).
bool IsWritableFolder(const QString& folder);

} // namespace platform
