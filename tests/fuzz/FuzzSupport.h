#pragma once

// What the fuzz targets share: their files held in memory (or, with SEEKSTRIP_FUZZ_ON_DISK
// set, in a temporary program folder on disk, as the end-to-end check of the file layer),
// file failures treated as findings, and a stop that says what went wrong before libFuzzer
// saves the input.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace fuzz {

// Points the core at a program folder of its own, in memory or a new temporary folder on
// disk, and makes every reported file failure a finding: no load or save may fail there.
// Call once, from LLVMFuzzerInitialize.
void PrepareProgramFolder();

// Lets through only critical and fatal messages: an image decoder warns of every broken
// chunk, which at thousands of inputs a second would bury a finding's message in the log.
void QuietWarnings();

// A file's whole content, put there and read back the way the program's files are.
void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size);
QByteArray ReadFile(const QString& path);

// Prints the message and aborts, which libFuzzer reports as a crash with the input.
[[noreturn]] void Fail(const QString& message);

// Fails when a second save of the same state wrote other bytes than the first, showing
// where the two differ.
void CheckSameBytes(const QByteArray& first, const QByteArray& second, const QString& file);

// A text with every character outside printable ASCII written as \u{...}, so that a
// message shows exactly what differed.
QString Show(const QString& text);

// The engine and history loaders keep one entry per line of the input (a line ends at LF,
// and a last line without one counts too) and give the empty state for a file without
// lines. `describeKept` shows what was kept; it is called only to tell of a fault.
void CheckOneEntryPerLine(const QByteArray& input, qsizetype keptCount, bool keptIsEmptyState,
                          const std::function<QString()>& describeKept);

// A saved list file holds exactly `lines` lines, each ending with CR LF, and no other CR or
// LF.
void CheckSavedLines(const QByteArray& saved, qsizetype lines, const QString& file);

// Blank and one-line forms as the files define them: blank is empty or spaces only; a save
// writes a CR or LF inside a value as a blank.
bool IsBlank(const QString& text);
QString OneLine(QString text);

} // namespace fuzz
