/*
 * Gives fuzz targets a program folder, carries bytes into and out of it, and turns a broken
 * expectation into a crash that libFuzzer records. PrepareProgramFolder must run before WriteFile
 * and ReadFile, because it chooses between memory and disk and sets the pointers they go by. The
 * checks return quietly when all is well and otherwise end in Fail, which does not return.
 */
#include "FuzzSupport.h"

#include "core/modSearch.h"
#include "platform/FileBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

// Replaces Qt's message handler for the whole process: debug, info and warning texts are dropped.
// After a fatal message Qt still aborts once the handler returns.
void QuietWarnings() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg || type == QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    });
}

namespace {

// Every save on disk is flushed; a memory-backed folder keeps the runs on disk quick.
QString FastTemporaryRoot() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (shm.isDir() && shm.isWritable())
        return shm.absoluteFilePath();
    return QDir::tempPath();
}

// PrepareProgramFolder sets one of these two and leaves the other null, which is how the functions
// below tell the modes apart. Both point to static objects and must not be deleted.
QTemporaryDir* programFolder = nullptr;
platform::MemoryFiles* memory = nullptr;

} // namespace

void PrepareProgramFolder() {
    // Only the presence of the variable counts, so an empty value also selects the disk.
    if (qEnvironmentVariableIsSet("SEEKSTRIP_FUZZ_ON_DISK")) {
        // Static, so that the folder outlives this call; the Xs are replaced to make a unique
        // name.
        static QTemporaryDir folder(FastTemporaryRoot() + QStringLiteral("/seekstrip-fuzz-XXXXXX"));
        if (!folder.isValid())
            Fail(QStringLiteral("cannot create a temporary program folder: ") +
                 folder.errorString());
        programFolder = &folder;
        modSearch::SetProgramFolder(folder.path());
    } else {
        static platform::MemoryFiles files;
        memory = &files;
        platform::SetFileBackend(memory);
        modSearch::SetProgramFolder(QStringLiteral("/seekstrip-fuzz"));
    }
    // In both modes a file error reported by the program counts as a finding.
    modSearch::SetFileErrorReporter([](const QString& path, const QString& reason) {
        Fail(QStringLiteral("file failure reported for %1: %2").arg(path, reason));
    });
}

// Replaces the whole file; a size of 0 leaves an empty one.
void WriteFile(const QString& path, const std::uint8_t* data, std::size_t size) {
    const auto length = static_cast<qsizetype>(size);
    if (memory) {
        memory->Put(path, QByteArray(reinterpret_cast<const char*>(data), length));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("cannot write the input to %1: %2").arg(path, file.errorString()));
    if (file.write(reinterpret_cast<const char*>(data), length) != length)
        Fail(QStringLiteral("cannot write the input to %1: %2").arg(path, file.errorString()));
}

QByteArray ReadFile(const QString& path) {
    if (memory) {
        // The saved bytes as they are, shared rather than read through a device: this
        // runs for every input, and the loaders' own reads go the device's way.
        if (!memory->IsFile(path))
            Fail(QStringLiteral("cannot read %1 back: no such file").arg(path));
        return memory->Get(path);
    }
    QString error;
    // Goes through the platform's backend, while WriteFile puts the input on disk with a plain
    // QFile.
    const std::unique_ptr<QIODevice> file = platform::Files().OpenForReading(path, error);
    if (!file)
        Fail(QStringLiteral("cannot read %1 back: %2").arg(path, error));
    return file->readAll();
}

// Ends the process, so callers need no return after it. abort() runs no destructors of static
// objects, hence the folder is removed by hand.
void Fail(const QString& message) {
    std::fprintf(stderr, "\nFUZZ FINDING: %s\n", qUtf8Printable(message));
    std::fflush(stderr);
    // libFuzzer keeps the input; the folder would only be left behind in memory.
    if (programFolder)
        programFolder->remove();
    std::abort();
}

void CheckSameBytes(const QByteArray& first, const QByteArray& second, const QString& file) {
    if (first == second)
        return;
    qsizetype at = 0;
    // Stops at the first difference or at the end of the shorter one: "ab" and "abc" give 2.
    while (at < first.size() && at < second.size() && first.at(at) == second.at(at))
        ++at;
    // Shows up to 16 bytes before the difference: 40 starts the dump at 24, and 5 starts it at 0.
    const qsizetype from = std::max<qsizetype>(0, at - 16);
    Fail(QStringLiteral("saving the reloaded %1 gave other bytes (%2, then %3 bytes; first "
                        "difference at %4)\n  first:  %5\n  second: %6")
             .arg(file)
             .arg(first.size())
             .arg(second.size())
             .arg(at)
             .arg(QString::fromLatin1(first.mid(from, 48).toHex(' ')),
                  QString::fromLatin1(second.mid(from, 48).toHex(' '))));
}

QString Show(const QString& text) {
    QString shown = QStringLiteral("\"");
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('\\'))
            shown.append(c);
        else
            shown.append(QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16));
    }
    shown.append(QLatin1Char('"'));
    return shown;
}

void CheckOneEntryPerLine(const QByteArray& input, qsizetype keptCount, bool keptIsEmptyState,
                          const std::function<QString()>& describeKept) {
    // A last line without a line feed counts too: "a\nb" is 2 lines, "a\n" is 1.
    qsizetype lines = input.count('\n');
    if (!input.isEmpty() && !input.endsWith('\n'))
        ++lines;
    if (lines > modSearch::MaxListEntries)
        return; // beyond what a list holds
    // An empty file has 0 lines but must load as one entry, the empty state. describeKept is
    // called only for a failure.
    if (keptCount != std::max<qsizetype>(lines, 1))
        Fail(QStringLiteral("%1 line(s) loaded as %2").arg(lines).arg(describeKept()));
    if (lines == 0 && !keptIsEmptyState)
        Fail(QStringLiteral("a file without lines did not give the empty state: ") +
             describeKept());
}

void CheckSavedLines(const QByteArray& saved, qsizetype lines, const QString& file) {
    // Equal counts leave no CR or LF on its own. The ending is checked separately, since "a\r\nb"
    // would pass as one line.
    if (saved.count("\r\n") != lines || saved.count('\n') != lines || saved.count('\r') != lines ||
        (lines > 0 && !saved.endsWith("\r\n")))
        Fail(QStringLiteral("the saved %1 file is not %2 line(s), each ending with CR LF")
                 .arg(file)
                 .arg(lines));
}

// Only the space character counts, so a tab is not blank; an empty text is.
bool IsBlank(const QString& text) {
    for (QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

// Replaces each character by itself, so CR LF becomes two spaces and the length stays.
QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace fuzz

// AddressSanitizer keeps no stack of where each block was allocated and freed: storing one
// for every allocation took about a third of each run, and a fault is still caught and shown
// where it happens. Replaying a finding with ASAN_OPTIONS=malloc_context_size=30 adds them.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime looks this function up by its plain C name at start-up; ASAN_OPTIONS
    // is applied afterwards and wins.
    return "malloc_context_size=0";
}
