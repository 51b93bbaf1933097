#include "core/HistoryList.h"

#include "core/Text.h"
#include "platform/CodePage.h"

#include <QDebug>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modSearch {

namespace {

constexpr char LineEnd[] = {'\r', '\n'};
constexpr qsizetype LineEndBytes = 2;
// Room for this many searches is kept after a file's entries (and bytes for about as many
// in front of its image: HistoryList::RoomInFront), so the first searches copy neither.
constexpr qsizetype EntriesRoom = 1024;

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

// What a save writes for a text (without the line end), and whether those bytes read back
// as the text. They do not for a CR or LF (written as a blank, since a break would split
// the line) nor for a lone surrogate half (written as U+FFFD).
struct Written {
    QByteArray bytes;
    bool exact;
};

Written WrittenForm(const QString& text) {
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        QString oneLine = text;
        oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return {platform::EncodeLine(oneLine), false};
    }
    QByteArray bytes = platform::EncodeLine(text);
    const bool exact = !HasNonAscii(text) || platform::DecodeLine(bytes) == text;
    return {std::move(bytes), exact};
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

// What one pass over a file's bytes tells: how many line ends and CRs it has, and whether
// a byte that begins a UTF-8 sequence is followed by one that continues it (a line that
// may be UTF-8, which is saved in Windows-1252 when its characters allow). Windows-1252
// text has no such pair as a rule.
struct FileScan {
    qsizetype lineEnds = 0;
    qsizetype crs = 0;
    bool maybeUtf8 = false;
};

bool BeginsUtf8Pair(unsigned char byte, unsigned char after) {
    return byte >= 0xC2 && byte <= 0xF4 && (after & 0xC0) == 0x80;
}

FileScan ScanFile(const char* data, qsizetype size) {
    FileScan scan;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i flip = _mm_set1_epi8(char(0x80));
    const __m128i belowLead = _mm_set1_epi8(char(0xC1 ^ 0x80));
    const __m128i aboveLead = _mm_set1_epi8(char(0xF5 ^ 0x80));
    const __m128i topBits = _mm_set1_epi8(char(0xC0));
    __m128i pairs = zero;
    while (i + 33 <= size) {
        // Counted a byte lane each, up to 254 before the lanes are summed.
        __m128i feeds = zero;
        __m128i returns = zero;
        // Two steps at a time: the loop costs about as much as the work in it.
        for (int step = 0; step < 127 && i + 33 <= size; ++step, i += 32) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
            feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(first, lf));
            feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(second, lf));
            returns = _mm_sub_epi8(returns, _mm_cmpeq_epi8(first, cr));
            returns = _mm_sub_epi8(returns, _mm_cmpeq_epi8(second, cr));
            // Bytes of 0x80 and above are few: only their steps look for a pair.
            if (_mm_movemask_epi8(_mm_or_si128(first, second)) != 0) {
                for (const qsizetype at : {i, i + 16}) {
                    const __m128i block =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
                    const __m128i next =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
                    const __m128i flipped = _mm_xor_si128(block, flip); // unsigned as signed
                    const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(flipped, belowLead),
                                                       _mm_cmplt_epi8(flipped, aboveLead));
                    const __m128i continued = _mm_cmpeq_epi8(_mm_and_si128(next, topBits), flip);
                    pairs = _mm_or_si128(pairs, _mm_and_si128(lead, continued));
                }
            }
        }
        const auto sum = [zero](__m128i lanes) {
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            return qsizetype(_mm_cvtsi128_si32(sums)) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        };
        scan.lineEnds += sum(feeds);
        scan.crs += sum(returns);
    }
    scan.maybeUtf8 = _mm_movemask_epi8(pairs) != 0;
#endif
    for (; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        scan.lineEnds += byte == '\n';
        scan.crs += byte == '\r';
        scan.maybeUtf8 =
            scan.maybeUtf8 ||
            (i + 1 < size && BeginsUtf8Pair(byte, static_cast<unsigned char>(data[i + 1])));
    }
    return scan;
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

HistoryList HistoryList::FromFileBytes(QByteArray bytes, qsizetype maxEntries, bool* cut) {
    HistoryList list;
    const char* const data = bytes.constData();
    const FileScan scan = ScanFile(data, bytes.size());
    const bool openLast = !bytes.isEmpty() && !bytes.endsWith('\n');
    const qsizetype fileLines = scan.lineEnds + (openLast ? 1 : 0);
    if (cut)
        *cut = fileLines > maxEntries;
    // Oldest entry first, so the file's last line is filled in first.
    qsizetype lines = std::min(maxEntries, fileLines);
    list.entries_.reserve(lines + EntriesRoom);
    list.entries_.resize(lines);

    // A file that a save wrote: no line that may be UTF-8, and a CR before every LF only.
    // (Its lines and places fit an entry, too.)
    if (!scan.maybeUtf8 && scan.crs == lines && bytes.size() <= qsizetype(MaxEntryBytes)) {
        const qsizetype kept = list.TakeWrittenLines(data, bytes.size());
        if (kept >= 0) {
            // Lines past the limit are not kept.
            if (kept < bytes.size()) {
                bytes.truncate(kept);
                bytes.squeeze();
            }
            list.image_ = std::move(bytes);
            return list;
        }
    }
    qsizetype read = 0;

    // The file's bytes become the list's when they already are what a save writes: a file
    // this program wrote. Otherwise they are laid out anew below, from `rewritten` where a
    // line's bytes change.
    bool asWritten = true;
    QList<std::pair<qsizetype, QByteArray>> rewritten; // entry index, the bytes a save writes
    qsizetype keptBytes = 0;
    ForEachFileLine(data, bytes.size(), [&](const FileLine& line) {
        if (read == lines)
            return false;
        const char* text = data + line.begin;
        const qsizetype size = line.end - line.begin;
        const QByteArray view = QByteArray::fromRawData(text, size);
        Entry entry = Entry::Plain(quint64(line.begin), quint64(size));
        if (BytesBlank(text, size)) {
            entry.SetBlank(); // never written
            asWritten = false;
        } else if (line.special && std::memchr(text, '\r', size_t(size))) {
            entry.SetHeldApart(); // the text keeps its CR; a save writes a blank there
        } else if (line.special && platform::IsValidUtf8(text, size)) {
            // A line in UTF-8 whose characters Windows-1252 has is saved in that code page.
            // (Bytes that are not valid UTF-8 are Windows-1252 already: they read and encode
            // back to themselves.)
            QByteArray saved = platform::EncodeLine(platform::DecodeLine(view));
            if (saved != view) {
                rewritten.append({read, std::move(saved)});
                asWritten = false;
            }
        }
        if (size > qsizetype(MaxEntryBytes) || line.begin > qsizetype(PositionMask))
            entry.SetHeldApart();
        if (entry.heldApart()) {
            entry.SetOffset(quint64(list.heldApart_.size()));
            list.heldApart_.append({platform::DecodeLine(view), 0});
            asWritten = false;
        }
        if (!line.crlf)
            asWritten = false;
        list.blankCount_ += entry.blank();
        list.entries_[lines - 1 - read] = entry;
        ++read;
        keptBytes = line.end + (line.crlf ? LineEndBytes : 0);
        return true;
    });
    if (read < lines) { // not expected: every line end counted is a line
        list.entries_.remove(0, lines - read);
        lines = read;
    }

    if (asWritten) {
        // Lines past the limit are not kept.
        if (keptBytes < bytes.size()) {
            bytes.truncate(keptBytes);
            bytes.squeeze();
        }
        list.image_ = std::move(bytes);
        return list;
    }

    // What a save writes for each line, in order.
    QByteArray image;
    image.reserve(keptBytes + lines * LineEndBytes);
    auto change = rewritten.cbegin();
    for (qsizetype i = 0; i < lines; ++i) {
        Entry& entry = list.entries_[lines - 1 - i];
        if (entry.blank())
            continue;
        if (entry.heldApart()) {
            HeldText& held = list.heldApart_[qsizetype(entry.offset())];
            const QByteArray written = WrittenForm(held.text).bytes;
            held.writtenSize = written.size();
            image.append(written);
        } else {
            // Read back, changed bytes give the same text (ASCII, Windows-1252 or UTF-8 as
            // the line's characters need).
            const bool changed = change != rewritten.cend() && change->first == i;
            const QByteArray line =
                changed ? (change++)->second
                        : QByteArray::fromRawData(data + entry.offset(), qsizetype(entry.size()));
            entry.SetOffset(quint64(image.size()) & PositionMask);
            entry.SetSize(quint64(line.size()));
            image.append(line);
        }
        image.append(LineEnd, LineEndBytes);
    }
    list.image_ = std::move(image);
    return list;
}

qsizetype HistoryList::TakeWrittenLines(const char* data, qsizetype size) {
    // The lines as a save writes them: every one ended by CR LF, none blank. A line that
    // is not sends the file the long way (-1).
    Entry* const first = entries_.data();
    Entry* out = first + entries_.size();
    qsizetype lineStart = 0;
    const auto take = [&](qsizetype lineFeed) {
        const qsizetype end = lineFeed - 1;
        if (end <= lineStart || data[end] != '\r' ||
            (data[lineStart] == ' ' && BytesBlank(data + lineStart, end - lineStart)))
            return false;
        *--out = Entry::Plain(quint64(lineStart), quint64(end - lineStart));
        lineStart = lineFeed + 1;
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    // Thirty-two bytes a step: a line is some thirty, and the loop costs about as much as
    // the line found in it.
    for (; out != first && i + 32 <= size; i += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16));
        quint32 feeds = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(low, lf))) |
                        quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(high, lf))) << 16;
        for (; feeds && out != first; feeds &= feeds - 1) {
            if (!take(i + __builtin_ctz(feeds)))
                return -1;
        }
    }
#endif
    // What is left past the last whole step (every byte, without SSE2).
    for (; out != first && i < size; ++i) {
        if (data[i] == '\n' && !take(i))
            return -1;
    }
    return out == first ? lineStart : -1;
}

QString HistoryList::at(qsizetype i) const {
    const Entry& entry = EntryAt(i);
    if (entry.heldApart())
        return heldApart_.at(qsizetype(entry.offset())).text;
    if (entry.blank())
        return QString(qsizetype(entry.size()), QLatin1Char(' '));
    const qsizetype index = qsizetype((entry.offset() - base_) & PositionMask);
    return platform::DecodeLine(
        QByteArray::fromRawData(image_.constData() + index, qsizetype(entry.size())));
}

HistoryList::Entry HistoryList::MakeEntry(const QString& text, QByteArray& written) {
    Entry entry;
    written.clear();
    if (IsBlank(text)) {
        entry.SetBlank();
        blankCount_ += 1;
        if (text.size() <= qsizetype(MaxEntryBytes)) {
            entry.SetSize(quint64(text.size()));
            return entry;
        }
        entry.SetHeldApart();
        entry.SetOffset(quint64(heldApart_.size()));
        heldApart_.append({text, 0});
        return entry;
    }
    Written form = WrittenForm(text);
    written = std::move(form.bytes);
    if (!form.exact || written.size() > qsizetype(MaxEntryBytes)) {
        entry.SetHeldApart();
        entry.SetOffset(quint64(heldApart_.size()));
        heldApart_.append({text, written.size()});
    } else {
        entry.SetSize(quint64(written.size()));
    }
    written.append(LineEnd, LineEndBytes);
    return entry;
}

void HistoryList::prepend(const QString& text) {
    QByteArray written;
    Entry entry = MakeEntry(text, written);
    // The image has room in front of it after the first search: later ones copy only their
    // own bytes.
    image_.prepend(written);
    base_ -= quint64(written.size());
    if (!entry.heldApart() && !entry.blank())
        entry.SetOffset(base_ & PositionMask);
    entries_.append(entry);
}

void HistoryList::append(const QString& text) {
    QByteArray written;
    Entry entry = MakeEntry(text, written);
    if (!entry.heldApart() && !entry.blank())
        entry.SetOffset((base_ + quint64(image_.size())) & PositionMask);
    image_.append(written);
    entries_.prepend(entry);
}

void HistoryList::removeLast() {
    const Entry entry = entries_.takeFirst();
    blankCount_ -= entry.blank();
    qsizetype written = 0;
    if (entry.heldApart()) {
        HeldText& held = heldApart_[qsizetype(entry.offset())];
        written = held.writtenSize;
        held = {};
    } else {
        written = qsizetype(entry.size());
    }
    // The entry's line is the last one of the image.
    if (!entry.blank())
        image_.chop(written + LineEndBytes);
}

std::pair<qsizetype, qsizetype> HistoryList::LineInImage(qsizetype i) const {
    const auto lineBytes = [this](const Entry& entry) -> qsizetype {
        if (entry.blank())
            return 0;
        if (entry.heldApart())
            return heldApart_.at(qsizetype(entry.offset())).writtenSize + LineEndBytes;
        return qsizetype(entry.size()) + LineEndBytes;
    };
    const auto placeOf = [this](const Entry& entry) {
        return qsizetype((entry.offset() - base_) & PositionMask);
    };
    const Entry& entry = EntryAt(i);
    if (!entry.heldApart() && !entry.blank())
        return {placeOf(entry), lineBytes(entry)};
    // A held-apart entry keeps no place: its line follows the newer entries' lines, found
    // from the nearest newer entry that does keep one.
    qsizetype place = 0;
    for (qsizetype newer = i - 1; newer >= 0; --newer) {
        const Entry& before = EntryAt(newer);
        if (!before.heldApart() && !before.blank()) {
            place += placeOf(before) + lineBytes(before);
            break;
        }
        place += lineBytes(before);
    }
    return {place, lineBytes(entry)};
}

void HistoryList::removeAt(qsizetype i) {
    const auto [place, bytes] = LineInImage(i);
    const qsizetype index = entries_.size() - 1 - i;
    const Entry entry = entries_.at(index);
    blankCount_ -= entry.blank();
    if (entry.heldApart())
        heldApart_[qsizetype(entry.offset())] = {};
    entries_.remove(index);
    if (bytes == 0)
        return;
    image_.remove(place, bytes);
    // The older entries' lines (before `index` in entries_) move up by the removed bytes.
    for (qsizetype k = 0; k < index; ++k) {
        Entry& older = entries_[k];
        if (!older.heldApart() && !older.blank())
            older.SetOffset(older.offset() - quint64(bytes));
    }
}

void HistoryList::clear() {
    *this = HistoryList();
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
