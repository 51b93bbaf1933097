#include "platform/TextFile.h"

#include "platform/CodePage.h"
#include "platform/FileBackend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace platform {

bool FileExists(const QString& path) {
    return Files().IsFile(path);
}

namespace {

bool ReadBytesFrom(QIODevice& file, QByteArray& bytes, QString& error, qsizetype roomInFront,
                   qint64 maxBytes) {
    if (file.size() > maxBytes) {
        error = FileTooLargeText(maxBytes);
        return false;
    }
    // One buffer of the file's size, read into in place and held as it is: a history file
    // is near a megabyte. A file that grows meanwhile is read to its end.
    QByteArray read(roomInFront + file.size(), Qt::Uninitialized);
    qsizetype used = roomInFront;
    // Past the expected end, a small read on the stack finds the end of nearly every file
    // without a chunk allocated only to learn that nothing more is there.
    char probe[256];
    QByteArray more;
    for (;;) {
        const bool filled = used == read.size();
        char* into = !filled ? read.data() + used : more.isEmpty() ? probe : more.data();
        const qint64 got = file.read(into, !filled          ? read.size() - used
                                           : more.isEmpty() ? qint64(sizeof probe)
                                                            : more.size());
        if (got < 0) {
            error = file.errorString();
            return false;
        }
        if (got == 0)
            break;
        if (used - roomInFront + got > maxBytes) {
            error = FileTooLargeText(maxBytes);
            return false;
        }
        if (filled)
            read.append(into, got);
        if (filled && more.isEmpty())
            more.resize(ReadChunkBytes); // the file grew: read the rest a chunk at a time
        used += got;
    }
    read.truncate(used);
    // Taking bytes off the front only moves where the data begins.
    read.remove(0, roomInFront);
    bytes = std::move(read);
    return true;
}

bool ReadLinesFrom(QIODevice& file, QStringList& lines, QString& error, qint64 maxBytes) {
    // The settings file, a few hundred bytes: read whole, then split.
    QByteArray bytes;
    if (!ReadBytesFrom(file, bytes, error, 0, maxBytes))
        return false;
    QStringList read;
    FileLine line;
    for (FileLines each(bytes); each.Next(line);) {
        // A view of the bytes, not a copy: DecodeLine makes the one copy that is kept.
        read.append(DecodeLine(QByteArray::fromRawData(line.text.data(), line.text.size())));
    }
    lines = std::move(read);
    return true;
}

// Runs a read of the opened file; memory that runs out (a file that grew past what can be
// held) fails the read like any other reason, and never ends the program.
template <typename Read> bool ReadCaught(QString& error, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("It is too large to be read into memory.");
        return false;
    }
}

template <typename Read> bool ReadOpened(const QString& path, QString& error, Read read) {
    const std::unique_ptr<QIODevice> opened = Files().OpenForReading(path, error);
    return opened && ReadCaught(error, [&] { return read(*opened); });
}

} // namespace

QString FileTooLargeText(qint64 maxBytes) {
    return QStringLiteral("It is larger than any file Seekstrip writes (more than %1 bytes), "
                          "so it was not read.")
        .arg(maxBytes);
}

bool ReadFileBytes(const QString& path, QByteArray& bytes, QString& error, qsizetype roomInFront,
                   qint64 maxBytes) {
    return ReadOpened(path, error, [&](QIODevice& file) {
        return ReadBytesFrom(file, bytes, error, roomInFront, maxBytes);
    });
}

bool ReadBytesFromDevice(QIODevice& file, QByteArray& bytes, QString& error, qint64 maxBytes) {
    return ReadCaught(error, [&] { return ReadBytesFrom(file, bytes, error, 0, maxBytes); });
}

bool ReadTextLines(const QString& path, QStringList& lines, QString& error, qint64 maxBytes) {
    return ReadOpened(path, error,
                      [&](QIODevice& file) { return ReadLinesFrom(file, lines, error, maxBytes); });
}

bool WriteTextLines(const QString& path, const QStringList& lines, QString& error) {
    qsizetype size = 0; // a byte a character and CR LF, as nearly every line takes
    for (const QString& line : lines)
        size += line.size() + 2;
    QByteArray data;
    data.reserve(size);
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
            // A break would split the record: written as a blank.
            QString text = line;
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            AppendEncodedLine(data, text);
        } else {
            AppendEncodedLine(data, line);
        }
        data.append("\r\n", 2);
    }
    return ReplaceFileAtomically(path, data, error);
}

} // namespace platform
