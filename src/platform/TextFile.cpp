#include "platform/TextFile.h"

#include "platform/CodePage.h"
#include "platform/FileBackend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

bool FileExists(const QString& path) {
    return Files().IsFile(path);
}

namespace {

// Calls `each` with every line of the open file (without its line end), reading it a
// chunk at a time into `chunk`; a line that runs over a chunk's end is gathered in a buffer
// of its own.
// False on a failed read, and with `tooLarge` set when more than `maxBytes` came.
template <typename Each>
bool ForEachLine(QIODevice& file, QByteArray& chunk, qint64 maxBytes, bool& tooLarge, Each each) {
    qint64 total = 0;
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
        total += got;
        if (total > maxBytes) {
            tooLarge = true;
            return false;
        }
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
    if (file.size() > maxBytes) {
        error = FileTooLargeText(maxBytes);
        return false;
    }
    // A chunk no bigger than the file, as most files are far below a chunk; the one byte
    // more sees the end in the same read. A size of 0 may be a file that tells none (/proc).
    const qint64 size = file.size();
    QByteArray chunk(size > 0 ? std::min<qint64>(size + 1, ReadChunkBytes) : 4096,
                     Qt::Uninitialized);
    // Two passes over the file: the first counts the lines so that the list is allocated
    // once at its final size; the second decodes them.
    qsizetype count = 0;
    bool tooLarge = false;
    if (!ForEachLine(file, chunk, maxBytes, tooLarge,
                     [&count](const char*, const char*) { ++count; }) ||
        !file.seek(0)) {
        error = tooLarge ? FileTooLargeText(maxBytes) : file.errorString();
        return false;
    }
    QStringList read;
    read.reserve(count);
    const bool complete =
        ForEachLine(file, chunk, maxBytes, tooLarge, [&read](const char* begin, const char* end) {
            // A view of the bytes, not a copy: DecodeLine makes
            // the one copy that is kept.
            read.append(DecodeLine(QByteArray::fromRawData(begin, end - begin)));
        });
    if (!complete) {
        error = tooLarge ? FileTooLargeText(maxBytes) : file.errorString();
        return false;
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

namespace {

// What CopyLineAsBytes found in a line.
struct LineCharacters {
    bool beyondAscii = false;  // a character of U+0080 or above
    bool beyondLatin1 = false; // one above U+00FF, or in U+0080..U+009F (not Windows-1252)
    bool lineBreak = false;    // a CR or an LF
};

// Copies a line to `out` one byte a character and says what it holds. When the line has
// no line break and nothing beyond Latin-1, those bytes are its Windows-1252 bytes (the
// two code pages agree from A0 to FF); otherwise they are garbage, to be overwritten.
// Nearly every history line is plain ASCII, the same bytes in every encoding.
LineCharacters CopyLineAsBytes(char* out, const QString& line) {
    const qsizetype length = line.size();
    const auto* in = reinterpret_cast<const char16_t*>(line.constData());
#if defined(__SSE2__)
    if (length >= 8) {
        // Eight characters a step, the last step overlapping the one before it: history
        // lines are short, and a loop of single characters at each end would cost more
        // than the middle.
        __m128i orAll = _mm_setzero_si128();
        __m128i c1All = _mm_setzero_si128();
        __m128i breakAll = _mm_setzero_si128();
        const __m128i cr = _mm_set1_epi16('\r');
        const __m128i lf = _mm_set1_epi16('\n');
        const __m128i c1Mask = _mm_set1_epi16(static_cast<short>(0xFFE0));
        const __m128i c1Block = _mm_set1_epi16(0x0080);
        for (qsizetype i = 0;; i += 8) {
            if (i + 8 > length)
                i = length - 8;
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            orAll = _mm_or_si128(orAll, units);
            c1All = _mm_or_si128(c1All, _mm_cmpeq_epi16(_mm_and_si128(units, c1Mask), c1Block));
            breakAll = _mm_or_si128(
                breakAll, _mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)));
            // Units above 0xFF saturate; such a line is encoded apart anyway.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
            if (i + 8 == length)
                break;
        }
        const __m128i zero = _mm_setzero_si128();
        const auto any = [zero](__m128i bits, short mask) {
            const __m128i masked = _mm_and_si128(bits, _mm_set1_epi16(mask));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(masked, zero)) != 0xFFFF;
        };
        return {any(orAll, static_cast<short>(0xFF80)),
                any(orAll, static_cast<short>(0xFF00)) || _mm_movemask_epi8(c1All) != 0,
                _mm_movemask_epi8(breakAll) != 0};
    }
#endif
    LineCharacters found;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t code = in[i];
        found.beyondAscii |= code >= 0x80;
        found.beyondLatin1 |= code > 0xFF || (code >= 0x80 && code <= 0x9F);
        found.lineBreak |= code == u'\r' || code == u'\n';
        out[i] = static_cast<char>(code);
    }
    return found;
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
        const LineCharacters found = CopyLineAsBytes(out + used, line);
        const bool asCopied =
            !found.lineBreak &&
            (!found.beyondAscii ||
             // Windows-1252 bytes that are also valid UTF-8 ("Ã©") would read back as
             // another text: such a line goes to UTF-8 (AppendEncodedLine).
             (!found.beyondLatin1 && !IsValidUtf8(out + used, line.size())));
        if (asCopied) {
            used += line.size();
        } else {
            encoded.resize(0); // keeps its room for the next such line
            if (found.lineBreak) {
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
