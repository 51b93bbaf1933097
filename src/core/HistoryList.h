#pragma once

// The search history as the history file holds it: the file's bytes, with one small record
// per entry, and a line decoded to text only when something asks for it.
// A full history is 32,767 lines that the strip shows a few at a time; one text object per
// line would cost about as much again as the rest of the program's start, and a save after
// every search would encode every line anew (docs/PERFORMANCE.md has the figures).
//
// The bytes are held as a save writes them (Windows-1252, or UTF-8 where the text needs it:
// platform/CodePage.h; CR LF after each line; blank entries left out; a CR or LF inside an
// entry written as a blank), so a save writes them as they stand and a search encodes only
// its own line, once. A file that this program did not write is laid out so when read.
//
// It reads like a list of texts (at, size, first, last, ==), so code that looks at the
// history needs no change; a QStringList converts both ways, each entry copied.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

class QDebug;

namespace modSearch {

class HistoryList {
  public:
    HistoryList() = default; // no entries
    // Implicit, so that a list of texts can be assigned to the history.
    HistoryList(const QStringList& entries);
    HistoryList(std::initializer_list<QString> entries);

    // The lines of a history file, newest first, at most `maxEntries` of them (the first
    // ones). A line ends at LF, a CR right before it dropped; a last line without a line
    // end counts too; a file without bytes has no entries.
    // `cut`, when given, tells whether the file held more lines than `maxEntries`.
    static HistoryList FromFileBytes(QByteArray bytes, qsizetype maxEntries, bool* cut = nullptr);
    // The room to read a file's bytes with, free in front of them: the searches put there
    // do not copy the whole file (platform::ReadFileBytes; docs/PERFORMANCE.md).
    static constexpr qsizetype RoomInFront = 32 * 1024;
    // The file for the entries: every entry that is not blank, each followed by CR LF.
    // Shares the bytes the list holds: no copy.
    QByteArray FileBytes() const { return image_; }

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // The entry's text, decoded from its bytes on each call.
    QString at(qsizetype i) const;
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }
    // Empty or only space characters (modSearch::IsBlank), known without decoding.
    bool IsBlankAt(qsizetype i) const { return EntryAt(i).blank(); }
    qsizetype BlankCount() const { return blankCount_; }

    void prepend(const QString& text);
    void append(const QString& text);
    void removeLast();
    // Takes entry i out; the file's other lines keep their bytes exactly.
    void removeAt(qsizetype i);
    void clear();

    QStringList toStringList() const;
    operator QStringList() const { return toStringList(); }
    bool operator==(const HistoryList& other) const;
    bool operator==(const QStringList& texts) const;

  private:
    static constexpr quint64 MaxEntryBytes = (quint64(1) << 28) - 1;
    static constexpr quint64 PositionMask = (quint64(1) << 34) - 1;
    // 8 bytes an entry: a full history keeps 32,767 of them. Bits 0-33: the place of its
    // bytes in image_ (less base_), or its index in heldApart_; 34-61: the number of its
    // bytes, CR LF left out (of spaces, for a blank entry); 62: blank, empty or only spaces,
    // no bytes in image_; 63: held apart, its bytes do not read back as its text.
    struct Entry {
        quint64 bits = 0;

        static Entry Plain(quint64 offset, quint64 size) {
            return {(offset & PositionMask) | (size & MaxEntryBytes) << 34};
        }
        quint64 offset() const { return bits & PositionMask; }
        quint64 size() const { return (bits >> 34) & MaxEntryBytes; }
        bool blank() const { return (bits >> 62) & 1; }
        bool heldApart() const { return bits >> 63; }
        void SetOffset(quint64 offset) { bits = (bits & ~PositionMask) | (offset & PositionMask); }
        void SetSize(quint64 size) {
            bits = (bits & ~(MaxEntryBytes << 34)) | (size & MaxEntryBytes) << 34;
        }
        void SetBlank() { bits |= quint64(1) << 62; }
        void SetHeldApart() { bits |= quint64(1) << 63; }
    };
    struct HeldText {
        QString text;
        qsizetype writtenSize = 0; // of its bytes in image_, CR LF left out
    };

    const Entry& EntryAt(qsizetype i) const { return entries_.at(entries_.size() - 1 - i); }
    // Where entry i's line begins in image_, and how many bytes it has with its CR LF
    // (0 for a blank entry, which has none).
    std::pair<qsizetype, qsizetype> LineInImage(qsizetype i) const;
    // The entry for a text, and in `written` what the image gets for it.
    Entry MakeEntry(const QString& text, QByteArray& written);

    // Exactly the file a save writes: each entry that is not blank, in order, as its bytes
    // and CR LF. A search puts its line in front, an entry dropped at the limit takes its
    // line off the end; a save writes the image as it stands.
    QByteArray image_;
    // Where image_ begins, on a scale on which an entry's place never changes: a search
    // moves the beginning back by its line (modulo 2^34).
    quint64 base_ = 0;
    // Oldest first: a search appends its entry, and the limit takes the first one off.
    QList<Entry> entries_;
    QList<HeldText> heldApart_; // for entries marked heldApart
    qsizetype blankCount_ = 0;
};

QDebug operator<<(QDebug debug, const HistoryList& list);

} // namespace modSearch
