#pragma once

// Two known states, A and B, of each of the program's three files, large enough that a
// save takes a while, and the exact bytes each state must give on disk. The states differ
// in content and in length, A longer than B in one file and shorter in another, so that a
// cut or mixed file matches neither.

#include <QByteArray>
#include <QString>

namespace crash {

enum class FileKind { Settings, Engines, History };
inline constexpr FileKind AllFiles[] = {FileKind::Settings, FileKind::Engines, FileKind::History};

QString FileName(FileKind file); // seekstrip.ini, engines.dat, history.dat

// Puts state 'A' or 'B' of the file into the core's memory.
void ApplyState(FileKind file, char state);

// The bytes the file must hold in that state, built from the file format alone.
QByteArray ExpectedBytes(FileKind file, char state);

} // namespace crash
