#include "HistoryList.h"

#include "modSearch.h"
#include "platform/CodePage.h"

#include <QDebug>
#include <algorithm>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modSearch {

namespace {

constexpr char LineEnd[] = {'\r', '\n'};
constexpr qsizetype LineEndBytes = 2;
constexpr qsizetype MaxOffset = std::numeric_limits<quint32>::max();

bool BytesBlank(const char* bytes, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        if (bytes[i] != ' ')
            return false;
    }
    return true;
}

bool HasNonAscii(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x80; });
}

// One line of a file: its text from `begin` to `end` (the line end left out). `special`
// says it needs a closer look: it holds a byte of 0x80 or above, or a CR that is not the
// one before its LF. Nearly every line of a history is plain ASCII and is not.
struct FileLine {
    qsizetype begin;
    qsizetype end;
    bool crlf; // ended by CR LF, the way a save ends it
    bool special;
};

qsizetype CountLineEnds(const char* data, qsizetype size) {
    qsizetype count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        count += __builtin_popcount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf))));
    }
#endif
    for (; i < size; ++i)
        count += data[i] == '\n';
    return count;
}

// Calls each(FileLine) for every line, in order, until it returns false. A line with no
// line end after it (the file's last) counts too.
template <typename Each> void ForEachFileLine(const char* data, qsizetype size, Each each) {
    qsizetype lineStart = 0;
    bool special = false; // the current line has shown a special byte so far
    const auto endLine = [&](qsizetype lineFeed) {
        qsizetype end = lineFeed;
        const bool crlf = end > lineStart && data[end - 1] == '\r';
        if (crlf)
            --end;
        const bool more = each(FileLine{lineStart, end, crlf, special});
        lineStart = lineFeed + 1;
        special = false;
        return more;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step. A CR is special unless the byte after it is the LF: the second
    // load, one byte further on, gives that next byte for every position at once.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 17 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
        unsigned feeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        const unsigned strayCr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr))) &
                                 ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(next, lf)));
        const unsigned marks = unsigned(_mm_movemask_epi8(block)) | strayCr;
        unsigned fromLineStart = 0xFFFF; // the bits of this block in the current line
        while (feeds) {
            const int bit = __builtin_ctz(feeds);
            special = special || (marks & fromLineStart & ((1u << bit) - 1)) != 0;
            if (!endLine(i + bit))
                return;
            fromLineStart = 0xFFFF & ~((2u << bit) - 1);
            feeds &= feeds - 1;
        }
        special = special || (marks & fromLineStart) != 0;
    }
#endif
    for (; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!endLine(i))
                return;
        } else if (static_cast<unsigned char>(c) >= 0x80 ||
                   (c == '\r' && (i + 1 == size || data[i + 1] != '\n'))) {
            special = true;
        }
    }
    if (lineStart < size)
        each(FileLine{lineStart, size, false, special});
}

} // namespace

HistoryList::HistoryList(const QStringList& entries) {
    entries_.reserve(entries.size());
    for (const QString& text : entries)
        append(text);
}

HistoryList::HistoryList(std::initializer_list<QString> entries) {
    entries_.reserve(qsizetype(entries.size()));
    for (const QString& text : entries)
        append(text);
}

HistoryList HistoryList::FromFileBytes(QByteArray bytes, qsizetype maxEntries) {
    HistoryList list;
    const char* const data = bytes.constData();
    const qsizetype lineEnds = CountLineEnds(data, bytes.size());
    const bool openLast = !bytes.isEmpty() && !bytes.endsWith('\n');
    list.entries_.reserve(std::min(maxEntries, lineEnds + (openLast ? 1 : 0)));

    // The file's bytes become the list's when each line already is what a save writes for
    // it, followed by CR LF: a file this program wrote. Otherwise the lines are laid out
    // anew below, from `rewritten` where a line's bytes change.
    bool asWritten = true;
    QList<std::pair<qsizetype, QByteArray>> rewritten; // entry index, the bytes a save writes
    qsizetype keptBytes = 0;
    ForEachFileLine(data, bytes.size(), [&](const FileLine& line) {
        if (list.entries_.size() >= maxEntries)
            return false;
        const char* text = data + line.begin;
        const qsizetype size = line.end - line.begin;
        Entry entry{quint32(0), 0, 0, 0, 0};
        entry.blank = BytesBlank(text, size);
        if (line.special) {
            if (std::memchr(text, '\r', size_t(size))) {
                entry.recode = 1; // the text keeps its CR; a save writes a blank there
            } else if (platform::IsValidUtf8(text, size)) {
                // A line in UTF-8 whose characters Windows-1252 has is saved in that code
                // page. (Bytes that are not valid UTF-8 are Windows-1252 already: they read
                // and encode back to themselves.)
                const QByteArray view = QByteArray::fromRawData(text, size);
                QByteArray saved = platform::EncodeLine(platform::DecodeLine(view));
                if (saved != view) {
                    rewritten.append({list.entries_.size(), std::move(saved)});
                    asWritten = false;
                }
            }
        }
        if (!line.crlf)
            asWritten = false;
        if (size > MaxEntryBytes || line.end + LineEndBytes > MaxOffset) {
            list.heldApart_.append(platform::DecodeLine(QByteArray::fromRawData(text, size)));
            entry.offset = quint32(list.heldApart_.size() - 1);
            entry.heldApart = 1;
            entry.recode = 1;
            asWritten = false;
        } else {
            entry.offset = quint32(line.begin);
            entry.size = quint32(size);
        }
        list.blankCount_ += entry.blank;
        list.entries_.append(entry);
        keptBytes = line.end + (line.crlf ? LineEndBytes : 0);
        return true;
    });

    if (asWritten) {
        // Lines past the limit are not kept.
        if (keptBytes < bytes.size()) {
            bytes.truncate(keptBytes);
            bytes.squeeze();
        }
        list.bytes_ = std::move(bytes);
        return list;
    }

    // Each line's bytes, as a save writes them, then CR LF.
    QByteArray laidOut;
    laidOut.reserve(keptBytes + list.entries_.size() * LineEndBytes);
    auto change = rewritten.cbegin();
    for (qsizetype i = 0; i < list.entries_.size(); ++i) {
        Entry& entry = list.entries_[i];
        const bool changed = change != rewritten.cend() && change->first == i;
        if (entry.heldApart) {
            change += changed;
            continue;
        }
        // Read back, changed bytes give the same text (ASCII, Windows-1252 or UTF-8 as the
        // line's characters need).
        const QByteArray line =
            changed ? (change++)->second : QByteArray::fromRawData(data + entry.offset, entry.size);
        if (laidOut.size() + line.size() + LineEndBytes > MaxOffset) {
            list.heldApart_.append(platform::DecodeLine(line));
            entry.offset = quint32(list.heldApart_.size() - 1);
            entry.size = 0;
            entry.heldApart = 1;
            entry.recode = 1;
            continue;
        }
        entry.offset = quint32(laidOut.size());
        entry.size = quint32(line.size());
        laidOut.append(line);
        laidOut.append(LineEnd, LineEndBytes);
    }
    list.bytes_ = std::move(laidOut);
    return list;
}

QByteArray HistoryList::WrittenBytes(qsizetype i) const {
    QString text = at(i);
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray bytes = platform::EncodeLine(text);
    bytes.append(LineEnd, LineEndBytes);
    return bytes;
}

QByteArray HistoryList::FileBytes() const {
    // Entries that lie one after the other in bytes_ (a whole file as read, and the searches
    // added since, each with its CR LF) are copied as one run: a save after a search copies
    // two runs, the new search and the file it was added to.
    struct Piece {
        qsizetype from; // in bytes_, or -1 for the next of `recoded`
        qsizetype size;
    };
    QList<Piece> pieces;
    QList<QByteArray> recoded;
    qsizetype total = 0;
    qsizetype runStart = 0;
    qsizetype runEnd = -1;
    const auto endRun = [&] {
        if (runEnd > runStart) {
            pieces.append({runStart, runEnd - runStart});
            total += runEnd - runStart;
        }
        runStart = 0;
        runEnd = -1;
    };
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_.at(i);
        if (entry.blank)
            continue;
        if (entry.recode) {
            endRun();
            recoded.append(WrittenBytes(i));
            pieces.append({-1, recoded.last().size()});
            total += recoded.last().size();
            continue;
        }
        if (qsizetype(entry.offset) != runEnd) {
            endRun();
            runStart = entry.offset;
            runEnd = entry.offset;
        }
        runEnd += entry.size + LineEndBytes;
    }
    endRun();

    QByteArray file(total, Qt::Uninitialized);
    char* out = file.data();
    auto nextRecoded = recoded.cbegin();
    for (const Piece& piece : pieces) {
        const char* from =
            piece.from < 0 ? (nextRecoded++)->constData() : bytes_.constData() + piece.from;
        std::memcpy(out, from, size_t(piece.size));
        out += piece.size;
    }
    return file;
}

QString HistoryList::at(qsizetype i) const {
    const Entry& entry = entries_.at(i);
    if (entry.heldApart)
        return heldApart_.at(entry.offset);
    return platform::DecodeLine(
        QByteArray::fromRawData(bytes_.constData() + entry.offset, entry.size));
}

HistoryList::Entry HistoryList::MakeEntry(const QString& text) {
    CompactIfWasteful();
    Entry entry{quint32(0), 0, 0, 0, 0};
    entry.blank = IsBlank(text);
    entry.recode = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    const QByteArray bytes = platform::EncodeLine(text);
    // Only a text with a lone surrogate half reads back otherwise (as U+FFFD); the history
    // keeps every entry exactly, so such a text stays a text.
    const bool exact = !HasNonAscii(text) || platform::DecodeLine(bytes) == text;
    if (!exact || bytes.size() > qsizetype(MaxEntryBytes) ||
        bytes_.size() + bytes.size() + LineEndBytes > MaxOffset) {
        heldApart_.append(text);
        entry.offset = quint32(heldApart_.size() - 1);
        entry.heldApart = 1;
        entry.recode = 1;
    } else {
        entry.offset = quint32(bytes_.size());
        entry.size = quint32(bytes.size());
        bytes_.append(bytes);
        bytes_.append(LineEnd, LineEndBytes);
    }
    blankCount_ += entry.blank;
    return entry;
}

void HistoryList::prepend(const QString& text) {
    entries_.prepend(MakeEntry(text));
}

void HistoryList::append(const QString& text) {
    entries_.append(MakeEntry(text));
}

void HistoryList::Forget(const Entry& entry) {
    blankCount_ -= entry.blank;
    if (entry.heldApart)
        heldApart_[entry.offset] = QString();
    else
        unusedBytes_ += entry.size + LineEndBytes;
}

void HistoryList::removeLast() {
    Forget(entries_.last());
    entries_.removeLast();
}

void HistoryList::clear() {
    *this = HistoryList();
}

void HistoryList::CompactIfWasteful() {
    // At the limit every search drops the oldest entry, whose bytes stay behind until they
    // are half of all: then the entries are laid out anew, newest first, one run again.
    if (unusedBytes_ < 64 * 1024 || unusedBytes_ < bytes_.size() / 2)
        return;
    QByteArray laidOut;
    laidOut.reserve(bytes_.size() - unusedBytes_);
    QStringList texts;
    for (Entry& entry : entries_) {
        if (entry.heldApart) {
            texts.append(heldApart_.at(entry.offset));
            entry.offset = quint32(texts.size() - 1);
            continue;
        }
        const qsizetype from = entry.offset;
        entry.offset = quint32(laidOut.size());
        laidOut.append(bytes_.constData() + from, entry.size + LineEndBytes);
    }
    bytes_ = std::move(laidOut);
    heldApart_ = std::move(texts);
    unusedBytes_ = 0;
}

QStringList HistoryList::toStringList() const {
    QStringList texts;
    texts.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        texts.append(at(i));
    return texts;
}

namespace {

template <typename List> bool SameTexts(const HistoryList& list, const List& other) {
    if (list.size() != other.size())
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i) != other.at(i))
            return false;
    }
    return true;
}

} // namespace

bool HistoryList::operator==(const HistoryList& other) const {
    return SameTexts(*this, other);
}

bool HistoryList::operator==(const QStringList& texts) const {
    return SameTexts(*this, texts);
}

QDebug operator<<(QDebug debug, const HistoryList& list) {
    return debug << list.toStringList();
}

} // namespace modSearch
