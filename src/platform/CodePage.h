#pragma once

// The program's 8-bit code page: Windows-1252 (Western European), the code page the
// files and the query encoder were made for. Its five unassigned codes (81, 8D, 8F, 90,
// 9D) stand for the C1 controls of the same value, so that every byte reads and writes
// back unchanged.
//
// A file line made only of Windows-1252 characters is kept in Windows-1252; a line that
// holds any other character is kept in UTF-8, so nothing is ever turned into "?".

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace platform {

// The Windows-1252 code of a Unicode code point, or nullopt when the code page lacks it.
std::optional<unsigned char> ToWindows1252(char32_t codePoint);
// The Unicode code point of a Windows-1252 code.
char32_t FromWindows1252(unsigned char code);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* bytes, qsizetype size);

// The code points of a text; a lone surrogate counts as U+FFFD.
QList<char32_t> CodePoints(const QString& text);
// The UTF-8 bytes of one code point.
QByteArray Utf8Bytes(char32_t codePoint);

// One line of a file, without its line end: Windows-1252 when every character has a
// code there, else UTF-8.
QByteArray EncodeLine(const QString& line);
// The same bytes, appended to `out`.
void AppendEncodedLine(QByteArray& out, const QString& line);
// One line of a file, without its line end: UTF-8 when the bytes are valid UTF-8 and
// one of them is 0x80 or above, else Windows-1252.
QString DecodeLine(const QByteArray& bytes);

} // namespace platform
