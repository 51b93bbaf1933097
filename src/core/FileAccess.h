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

#include "core/modSearch.h"
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace modSearch::files {

// Appends the path of one of the program's files to the program folder.
QString InProgramFolder(const QString& fileName);

// The longest line a save writes: a box or a field takes 32,767 characters, each at most
// three bytes of UTF-8, then CR LF. A file longer than its lines at this length is none that
// the program wrote, and is refused unread (an endless /proc file, a huge sparse one).
inline constexpr qint64 MaxLineBytes = 32767 * 3 + 2;
// A list file (the history, the engines) is read whole into memory, and held there again as
// text. Its bound comes from what a list holds, not from the longest line times the
// entries (gigabytes, more than memory holds): a full list whose lines average 2 KiB, ten
// times a long engine line and far above any search typed, is 64 MiB. A larger file is
// refused before it is read, reported like any other failed read and not saved over.
inline constexpr qint64 ListLineBytes = 2048;
inline constexpr qint64 MaxListFileBytes = qint64(MaxListEntries) * ListLineBytes;
// The engine file is such a list too.
inline constexpr qint64 MaxEnginesFileBytes = MaxListFileBytes;
// One line a setting, each at most a field long.
qint64 MaxSettingsFileBytes();
// The three files by name, each with the most bytes its loader reads: what an upgrade may
// copy (platform::CopyEarlierFiles).
QList<platform::FileLimit> FileLimits();

// False only when nothing is there. A link whose target is missing, or anything that is no
// regular file, exists: its read fails and says why, and no save creates a file over it.
bool Exists(const QString& path);
// False (reported, `lines` untouched) when the file cannot be read or is over `maxBytes`.
bool Read(const QString& path, QStringList& lines, qint64 maxBytes);
// Read, keeping no more lines than a list can hold (MaxListEntries): a list's index is
// 16 bits wide. The first lines are kept, for the history the newest searches; a longer
// file is reported and not saved over (ListCut).
bool ReadList(const QString& path, QStringList& lines, qint64 maxBytes = MaxListFileBytes);
// False (reported, the old file untouched) when the file cannot be written, or when its
// read failed in this run.
bool Write(const QString& path, const QStringList& lines);

// The same for a file's bytes as they are.
bool ReadBytes(const QString& path, QByteArray& bytes, qint64 maxBytes, qsizetype roomInFront = 0);
bool WriteBytes(const QString& path, const QByteArray& bytes);

// Reports a failed read of an existing file and refuses its writes from now on.
void ReadFailed(const QString& path, const QString& error);
// A later read that succeeded: the file's writes are allowed again.
void ReadSucceeded(const QString& path);
// A file with more lines than its list holds: read up to the limit, reported as a failed
// read, and not saved over in this run, so that the lines past the limit stay.
void ListCut(const QString& path);
// The user chose to replace the file whole ("Clear search history", "Reset search engine
// list to defaults"): what it held is given up, and its next save goes through.
void UserReplaces(const QString& path);
// False, for a file whose read failed in this run: a write must leave it alone. A write
// refused for this is reported once, when it is refused.
bool MayWrite(const QString& path);

// Once per file and run.
void Report(const QString& path, const QString& reason);
// Every time.
void ReportNow(const QString& path, const QString& reason);

} // namespace modSearch::files
