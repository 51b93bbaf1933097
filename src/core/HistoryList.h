#pragma once

// The search history as the history file holds it: the file's bytes kept as they are, with
// one small record per entry, and a line decoded to text only when something asks for it.
// A full history is 32,767 lines that the strip shows a few at a time; one text object per
// line would cost about as much again as the rest of the program's start, and a save after
// every search would encode every line anew.
//
// Each entry's bytes are what the file holds for it (Windows-1252, or UTF-8 where the text
// needs it: platform/CodePage.h), followed by CR LF. A save copies those bytes in runs; only
// the new search is encoded, once. What a save writes is exactly what encoding every text
// would give: blank entries left out, a CR or LF inside an entry written as a blank.
//
// It reads like a list of texts (at, size, first, last, ==), so code that looks at the
// history needs no change; a QStringList converts both ways, each entry copied.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QDebug;

namespace modSearch {

class HistoryList {
  public:
    HistoryList() = default;                 // no entries
    HistoryList(const QStringList& entries); // NOLINT(google-explicit-constructor)
    HistoryList(std::initializer_list<QString> entries);

    // The lines of a history file, newest first, at most `maxEntries` of them (the first
    // ones). A line ends at LF, a CR right before it dropped; a last line without a line
    // end counts too; a file without bytes has no entries.
    static HistoryList FromFileBytes(QByteArray bytes, qsizetype maxEntries);
    // The file for the entries: every entry that is not blank, each followed by CR LF.
    QByteArray FileBytes() const;

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // The entry's text, decoded from its bytes on each call.
    QString at(qsizetype i) const;
    QString first() const { return at(0); }
    QString last() const { return at(size() - 1); }
    // Empty or only space characters (modSearch::IsBlank), known without decoding.
    bool IsBlankAt(qsizetype i) const { return entries_.at(i).blank; }
    qsizetype BlankCount() const { return blankCount_; }

    void prepend(const QString& text);
    void append(const QString& text);
    void removeLast();
    void clear();

    QStringList toStringList() const;
    operator QStringList() const { return toStringList(); } // NOLINT
    bool operator==(const HistoryList& other) const;
    bool operator==(const QStringList& texts) const;

  private:
    // 8 bytes an entry: a full history keeps 32,767 of them.
    struct Entry {
        quint32 offset;        // in bytes_, or in heldApart_ when heldApart is set
        quint32 size : 29;     // bytes, without the CR LF that follows them in bytes_
        quint32 blank : 1;     // empty or only spaces: never written
        quint32 recode : 1;    // written by encoding its text anew (a CR or LF in it)
        quint32 heldApart : 1; // a text that its bytes cannot give back exactly, kept as text
    };
    static constexpr quint32 MaxEntryBytes = (1u << 29) - 1;

    Entry MakeEntry(const QString& text);
    QByteArray WrittenBytes(qsizetype i) const; // a recode entry's line, CR LF included
    void Forget(const Entry& entry);
    void CompactIfWasteful();

    QByteArray bytes_;      // each entry's bytes followed by CR LF: the file as read, then searches
    QList<Entry> entries_;  // newest first
    QStringList heldApart_; // the texts of heldApart entries
    qsizetype blankCount_ = 0;
    qsizetype unusedBytes_ = 0; // bytes_ of entries that have been dropped
};

QDebug operator<<(QDebug debug, const HistoryList& list);

} // namespace modSearch
