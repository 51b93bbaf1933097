#pragma once

// Whole-file access to the program's three text files. Each call opens, reads or writes
// the whole file and closes it again; no file stays open between calls.
//
// Lines are kept in the program's code page (platform/CodePage.h). A line ends at LF; a CR
// right before the LF is dropped, so a file edited with a Linux editor reads the same. A
// save writes CR LF after every line, the last included, and replaces the file atomically.
// The bytes come from and go to the file backend in use (FileBackend.h): the disk unless
// the files are held in memory.

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstring>
#include <limits>

namespace platform {

inline constexpr qint64 NoSizeLimit = std::numeric_limits<qint64>::max();
// The reason a read gives for a file over its limit.
QString FileTooLargeText(qint64 maxBytes);

// True when anything but a folder stands at the path: a link whose target is missing, or
// something that is no regular file, is there but cannot be read (FileBackend::IsFile).
bool FileExists(const QString& path);

// Reads every line of the file into `lines`. On failure `lines` is left untouched and
// `error` says why. A last line without a line end is read too; an empty file has no lines.
// A file of more than `maxBytes` bytes is refused (FileTooLargeText) without being read
// whole, as is one that memory cannot hold: a file that never ends (/proc) included.
bool ReadTextLines(const QString& path, QStringList& lines, QString& error,
                   qint64 maxBytes = NoSizeLimit);
// Reads the whole file into `bytes`, as they are. On failure `bytes` is left untouched and
// `error` says why. `roomInFront` bytes stay allocated and free before the data, so that
// bytes put in front of it later are not copied with all of it. `maxBytes` as above.
bool ReadFileBytes(const QString& path, QByteArray& bytes, QString& error,
                   qsizetype roomInFront = 0, qint64 maxBytes = NoSizeLimit);
// ReadFileBytes of a file opened already, from where it stands.
bool ReadBytesFromDevice(QIODevice& file, QByteArray& bytes, QString& error,
                         qint64 maxBytes = NoSizeLimit);

// A file that grows while it is read is read on in pieces of this size.
inline constexpr qsizetype ReadChunkBytes = 64 * 1024;

// One line of a file's bytes, without its line end.
struct FileLine {
    QByteArrayView text;
    bool crlf = false; // ended by CR LF, the way a save ends every line
};

// The lines of a file's bytes, in order, the one way every reader of the program's files
// takes them: an LF ends a line and a CR right before it is dropped, so that a file edited
// with a Linux editor reads the same; a last line without a line end is a line too; no
// bytes, no lines. A CR anywhere else is part of its line's text.
class FileLines {
  public:
    explicit FileLines(QByteArrayView bytes) : rest_(bytes) {}

    // The next line into `line`; false when none is left.
    bool Next(FileLine& line) {
        if (rest_.isEmpty())
            return false;
        // memchr: the C library looks at many bytes a step, and a history file is near a
        // megabyte of short lines.
        const auto* lineFeed =
            static_cast<const char*>(std::memchr(rest_.data(), '\n', size_t(rest_.size())));
        if (!lineFeed) {
            line = {rest_, false};
            rest_ = {};
            return true;
        }
        const qsizetype size = lineFeed - rest_.data();
        const bool crlf = size > 0 && rest_[size - 1] == '\r';
        line = {rest_.first(crlf ? size - 1 : size), crlf};
        rest_ = rest_.sliced(size + 1);
        return true;
    }
    // True when no line is left.
    bool AtEnd() const { return rest_.isEmpty(); }

  private:
    QByteArrayView rest_;
};

// Writes the lines, each followed by CR LF, replacing the file in one step: the new file
// is written beside the old one, flushed to disk and renamed over it, so a crash, a killed
// process or a full disk leaves the old file or the new one, never a cut one. A CR or LF
// inside a line is written as a blank, since a break would split the record. On failure
// the old file stays as it was and `error` says why.
bool WriteTextLines(const QString& path, const QStringList& lines, QString& error);

} // namespace platform
