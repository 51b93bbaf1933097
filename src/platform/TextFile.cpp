#include "platform/TextFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace platform {

bool FileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

namespace {

// Calls `each` with every line of the open file (without its line end), reading it a
// chunk at a time; a line that runs over a chunk's end is gathered in a buffer of its own.
template <typename Each> bool ForEachLine(QFile& file, Each each) {
    QByteArray chunk(ReadChunkBytes, Qt::Uninitialized);
    QByteArray carried; // the start of a line begun in an earlier chunk
    const auto take = [&](const char* begin, const char* end, bool terminated) {
        if (!carried.isEmpty()) {
            carried.append(begin, end - begin);
            begin = carried.constData();
            end = begin + carried.size();
        }
        if (terminated && end > begin && end[-1] == '\r')
            --end;
        each(begin, end);
        carried.resize(0);
    };
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const char* p = chunk.constData();
        const char* const end = p + got;
        while (p < end) {
            const auto* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (!newline) {
                carried.append(p, end - p);
                break;
            }
            take(p, newline, true);
            p = newline + 1;
        }
    }
    if (!carried.isEmpty())
        take(carried.constData(), carried.constData(), false);
    return true;
}

} // namespace

bool ReadTextLines(const QString& path, QStringList& lines, QString& error) {
    if (QFileInfo(path).isDir()) {
        error = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    // Two passes over the file: the first counts the lines so that the list is allocated
    // once at its final size; the second decodes them.
    qsizetype count = 0;
    if (!ForEachLine(file, [&count](const char*, const char*) { ++count; }) || !file.seek(0)) {
        error = file.errorString();
        return false;
    }
    QStringList read;
    read.reserve(count);
    const bool complete = ForEachLine(file, [&read](const char* begin, const char* end) {
        // A view of the bytes, not a copy: DecodeLine makes the one copy that is kept.
        read.append(DecodeLine(QByteArray::fromRawData(begin, end - begin)));
    });
    if (!complete) {
        error = file.errorString();
        return false;
    }
    lines = std::move(read);
    return true;
}

namespace {

// Copies a line of plain ASCII without a line break (nearly every line: the same bytes in
// every encoding) to `out`, in one pass the compiler turns into vector code. False when the
// line is anything else; the bytes written to `out` are then garbage to be overwritten.
bool CopyPlainAsciiLine(char* out, const QString& line) {
    const qsizetype length = line.size();
    const auto* in = reinterpret_cast<const char16_t*>(line.constData());
    char16_t bits = 0;
    char16_t breaks = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t code = in[i];
        bits |= code;
        breaks |= char16_t(code == u'\r') | char16_t(code == u'\n');
        out[i] = static_cast<char>(code);
    }
    return bits < 0x80 && !breaks;
}

} // namespace

bool WriteTextLines(const QString& path, const QStringList& lines, QString& error) {
    // The history is rewritten whole after every search, up to 32,767 lines: the bytes go
    // into one buffer sized for the common case (a byte a character, and CR LF), written
    // through a cursor, with no call per line unless the line needs encoding.
    qsizetype remaining = 0; // the common-case size of the lines not yet written
    for (const QString& line : lines)
        remaining += line.size() + 2;
    QByteArray data(remaining, Qt::Uninitialized);
    char* out = data.data();
    qsizetype used = 0;
    QByteArray encoded;
    for (const QString& line : lines) {
        remaining -= line.size() + 2;
        if (CopyPlainAsciiLine(out + used, line)) {
            used += line.size();
        } else {
            encoded.resize(0); // keeps its room for the next such line
            if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
                QString text = line;
                text.replace(QLatin1Char('\r'), QLatin1Char(' '));
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                AppendEncodedLine(encoded, text);
            } else {
                AppendEncodedLine(encoded, line);
            }
            // A line in UTF-8 takes more bytes than characters: room for it and the rest.
            const qsizetype needed = used + encoded.size() + 2 + remaining;
            if (needed > data.size()) {
                data.resize(needed);
                out = data.data();
            }
            std::copy(encoded.cbegin(), encoded.cend(), out + used);
            used += encoded.size();
        }
        out[used] = '\r';
        out[used + 1] = '\n';
        used += 2;
    }
    data.truncate(used);

    return ReplaceFileAtomically(path, data, error);
}

} // namespace platform
