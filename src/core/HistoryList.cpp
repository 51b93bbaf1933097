#include "core/HistoryList.h"

#include "core/Text.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include <QDebug>
#include <algorithm>
#include <cstring>
#include <type_traits>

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

// What one pass over a whole file's bytes tells, before its lines are taken: how many line
// ends it has, whether a CR stands anywhere but right before an LF, and whether a byte that
// may begin a UTF-8 sequence (0xC0 and above) is followed by one that continues it (0x80 to
// 0xBF), as in a line that may be UTF-8. Windows-1252 text has no such pair as a rule. A
// file with neither, as a save writes it, needs no closer look at any of its lines.
struct FileScan {
    qsizetype lineEnds = 0;
    bool strayReturn = false;
    bool maybeUtf8 = false;
};

FileScan ScanFile(const char* data, qsizetype size) {
    FileScan scan;
    if (size == 0)
        return scan;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
    // Each byte with the one after it, in plain loops over pieces of fewer than 256 bytes
    // (the line ends counted in a byte): the compiler widens them to many bytes a step
    // (docs/PERFORMANCE.md). The file's last byte has none after it and is looked at alone.
    constexpr qsizetype Piece = 240;
    unsigned char marks = 0;
    for (qsizetype at = 0; at < size - 1; at += Piece) {
        const qsizetype end = std::min(at + Piece, size - 1);
        unsigned char feeds = 0;
        for (qsizetype i = at; i < end; ++i) {
            const unsigned char byte = bytes[i];
            const unsigned char next = bytes[i + 1];
            feeds += byte == '\n';
            // Bit 0: a CR without its LF; bit 7: a byte with its top two bits set (a lead)
            // before one with only the top bit (a continuation).
            marks |= ((byte == '\r') & (next != '\n')) |
                     (byte & (byte << 1) & next & ~(next << 1) & 0x80);
        }
        scan.lineEnds += feeds;
    }
    const unsigned char last = bytes[size - 1];
    scan.lineEnds += last == '\n';
    scan.strayReturn = (marks & 1) != 0 || last == '\r';
    scan.maybeUtf8 = (marks & 0x80) != 0;
    return scan;
}

// A line that needs a closer look: it holds a byte of 0x80 or above, or a CR that is not
// the one before its LF. Asked only of a file whose scan (ScanFile) found a CR out of place
// or a byte pair that may be UTF-8; even then nearly every line is plain ASCII and needs
// none. Eight bytes a step, in plain integer arithmetic (docs/PERFORMANCE.md).
bool NeedsCloserLook(QByteArrayView text) {
    constexpr quint64 Ones = 0x0101010101010101u;
    constexpr quint64 Tops = 0x8080808080808080u;
    constexpr quint64 Returns = Ones * '\r';
    const qsizetype size = text.size();
    if (size < 8) {
        unsigned marks = 0;
        for (const char c : text)
            marks |= static_cast<unsigned char>(c) | (c == '\r' ? 0x80u : 0u);
        return (marks & 0x80u) != 0;
    }
    // Whole words, the last one overlapping the one before it.
    const auto marksOf = [](const char* at) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        const quint64 noReturns = word ^ Returns; // a zero byte where a CR is
        return word | ((noReturns - Ones) & ~noReturns);
    };
    quint64 marks = marksOf(text.data() + size - 8);
    for (qsizetype at = 0; at + 8 < size; at += 8)
        marks |= marksOf(text.data() + at);
    return (marks & Tops) != 0;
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
    const qsizetype fileLineCount = scan.lineEnds + (openLast ? 1 : 0);
    const qsizetype lines = std::max<qsizetype>(0, std::min(maxEntries, fileLineCount));
    if (cut)
        *cut = fileLineCount > lines;
    // One record a line, allocated once, with room for the searches of this run. Oldest
    // first: the file's first line goes last.
    QList<Entry>& entries = list.entries_;
    entries.reserve(lines + EntriesRoom);
    entries.resize(lines);
    Entry* const records = entries.data();

    // The file's bytes become the list's when they already are what a save writes: a file
    // this program wrote. Otherwise they are laid out anew below, from `rewritten` where a
    // line's bytes change.
    bool asWritten = true;
    QList<std::pair<qsizetype, QByteArray>> rewritten; // line index, the bytes a save writes
    qsizetype keptBytes = 0;
    // The records of the kept lines. With `look` (true_type), each line that holds a byte
    // of 0x80 or above or a CR is looked at closer; the scan may rule that out for the whole
    // file. What the lines tell is kept in locals while they are read: a full history has
    // 32,767 lines, and this loop is most of its read.
    // A line of a file smaller than an entry's largest size and place fits its record.
    const bool mayNotFit = bytes.size() > qsizetype(std::min(MaxEntryBytes, PositionMask));
    const auto readLines = [&](auto look) {
        bool written = true;
        qsizetype blanks = 0;
        qsizetype crlfLines = 0;
        platform::FileLines fileLines(bytes);
        platform::FileLine line;
        qsizetype read = 0;
        for (; read < lines && fileLines.Next(line); ++read) {
            const char* const text = line.text.data();
            const qsizetype begin = text - data;
            const qsizetype size = line.text.size();
            Entry entry = Entry::Plain(quint64(begin), quint64(size));
            if (BytesBlank(text, size)) {
                entry.SetBlank(); // never written
                written = false;
                ++blanks;
            } else if (look && NeedsCloserLook(line.text)) {
                if (std::memchr(text, '\r', size_t(size))) {
                    entry.SetHeldApart(); // the text keeps its CR; a save writes a blank there
                } else if (platform::IsValidUtf8(text, size)) {
                    // A line in UTF-8 whose characters Windows-1252 has is saved in that code
                    // page. (Bytes that are not valid UTF-8 are Windows-1252 already: they
                    // read and encode back to themselves.)
                    const QByteArray view = QByteArray::fromRawData(text, size);
                    QByteArray saved = platform::EncodeLine(platform::DecodeLine(view));
                    if (saved != view) {
                        rewritten.append({read, std::move(saved)});
                        written = false;
                    }
                }
            }
            if (mayNotFit && (size > qsizetype(MaxEntryBytes) || begin > qsizetype(PositionMask)))
                entry.SetHeldApart();
            if (entry.heldApart()) {
                entry.SetOffset(quint64(list.heldApart_.size()));
                list.heldApart_.append(
                    {platform::DecodeLine(QByteArray::fromRawData(text, size)), 0});
                written = false;
            }
            crlfLines += line.crlf;
            records[lines - 1 - read] = entry;
        }
        asWritten = written && crlfLines == read;
        list.blankCount_ = blanks;
        keptBytes =
            read == 0 ? 0
                      : line.text.data() - data + line.text.size() + (line.crlf ? LineEndBytes : 0);
    };
    // No line of a file without UTF-8 pairs reads as UTF-8, and a high byte alone needs no
    // change: without a stray CR too, no line needs a closer look.
    if (scan.maybeUtf8 || scan.strayReturn)
        readLines(std::true_type{});
    else
        readLines(std::false_type{});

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
        Entry& entry = entries[lines - 1 - i];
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
            const QByteArray bytesOfLine =
                changed ? (change++)->second
                        : QByteArray::fromRawData(data + entry.offset(), qsizetype(entry.size()));
            entry.SetOffset(quint64(image.size()) & PositionMask);
            entry.SetSize(quint64(bytesOfLine.size()));
            image.append(bytesOfLine);
        }
        image.append(LineEnd, LineEndBytes);
    }
    list.image_ = std::move(image);
    return list;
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
