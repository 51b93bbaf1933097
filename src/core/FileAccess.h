#pragma once

// How the core reaches its three files: whole-file reads and atomic saves through the
// platform layer, with every failure handed once per file and run to the reporter that
// the program installed (modSearch::SetFileErrorReporter).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace modSearch::files {

// Appends the path of one of the program's files to the program folder.
QString InProgramFolder(const QString& fileName);

// True only for an existing regular file.
bool Exists(const QString& path);
// False (reported, `lines` untouched) when the file cannot be read.
bool Read(const QString& path, QStringList& lines);
// Read, keeping no more lines than a list can hold (MaxListEntries): a list's index is
// 16 bits wide. The first lines are kept, for the history the newest searches.
bool ReadList(const QString& path, QStringList& lines);
// False (reported, the old file untouched) when the file cannot be written.
bool Write(const QString& path, const QStringList& lines);

// The same for a file's bytes as they are.
bool ReadBytes(const QString& path, QByteArray& bytes, qsizetype roomInFront = 0);
bool WriteBytes(const QString& path, const QByteArray& bytes);

void Report(const QString& path, const QString& reason);

} // namespace modSearch::files
