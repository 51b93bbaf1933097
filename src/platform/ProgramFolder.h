#pragma once

// The folder that holds the program's three files.

#include <QString>

namespace platform {

// The folder of the executable (symlinks resolved) when the program may write there, the
// portable case the files were made for; otherwise $XDG_CONFIG_HOME/seekstrip (by default
// ~/.config/seekstrip), created when missing. Decided on the first call and kept for the
// run. Needs no QCoreApplication and no display.
QString ProgramFolder();

// The folder of the running executable, symlinks resolved (empty if it cannot be told).
QString ExecutableFolder();

// The same rule for a given executable folder, without remembering the answer.
QString ChooseProgramFolder(const QString& executableFolder);

// True when a file can really be created in the folder (permission bits do not tell for
// root, nor for read-only mounts).
bool IsWritableFolder(const QString& folder);

} // namespace platform
