#pragma once

// Many short texts read from one file, made as QStrings without an allocation each: the
// texts are written one after another into one block, each followed by a NUL, and every
// QString made here refers to its own part of that block and holds a reference to it. The
// block lives as long as any of its texts; a text changed later is copied out first, as
// any shared QString is (or, held by the last text left, changed where it is). A QString
// whose characters start inside its block is an ordinary state for Qt: it is what removing
// a string's first characters leaves.
//
// The engine file's texts are made this way: a thousand engines made three thousand
// allocations before, which cost more than reading the file.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace modSearch {

class SharedTexts {
  public:
    // Room for `units` UTF-16 code units, the NUL after each text included.
    explicit SharedTexts(qsizetype units);

    // The text of Latin-1 bytes (ASCII, or Windows-1252 bytes that map to themselves).
    QString Add(QByteArrayView latin1);
    // A copy of `text`.
    QString Add(QStringView text);

  private:
    // The next `size` units of the block, or null when the room is used up.
    char16_t* Take(qsizetype size);
    QString Share(const char16_t* at, qsizetype size) const;

    QString block_;
    char16_t* next_ = nullptr;
    char16_t* end_ = nullptr;
};

} // namespace modSearch
