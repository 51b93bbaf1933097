#pragma once

// How the core reaches its three files: whole-file reads and atomic saves through the
// platform layer, with every failure handed once per file and run to the reporter that
// the program installed (modSearch::SetFileErrorReporter).
//
// A file that exists but could not be read is never saved over in that run: memory does
// not hold what the file holds, and a save would lose the user's lines. Its writes are
// refused (reported with the failed read, which says that changes are not saved). A file
// that was missing, or read fine, is saved as usual. Every read and write function here
// keeps the rule through ReadFailed and MayWrite.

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
// False (reported, the old file untouched) when the file cannot be written, or when its
// read failed in this run.
bool Write(const QString& path, const QStringList& lines);

// The same for a file's bytes as they are.
bool ReadBytes(const QString& path, QByteArray& bytes, qsizetype roomInFront = 0);
bool WriteBytes(const QString& path, const QByteArray& bytes);

// Reports a failed read of an existing file and refuses its writes from now on.
void ReadFailed(const QString& path, const QString& error);
// False, for a file whose read failed in this run: a write must leave it alone.
bool MayWrite(const QString& path);

void Report(const QString& path, const QString& reason);

} // namespace modSearch::files
