#include "platform/CodePage.h"

#include <array>

namespace platform {

namespace {

// Windows-1252 codes 80 to 9F; the five codes the code page leaves unassigned keep the
// C1 control of the same value.
constexpr std::array<char32_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool IsValidUtf8(const char* bytes, qsizetype n) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        int more = 0;
        char32_t cp = 0;
        char32_t least = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            more = 1;
            cp = b & 0x1F;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            more = 2;
            cp = b & 0x0F;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            more = 3;
            cp = b & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + more >= n)
            return false;
        for (int k = 1; k <= more; ++k) {
            if (!IsContinuation(p[i + k]))
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

std::optional<unsigned char> ToWindows1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<unsigned char>(codePoint);
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

char32_t FromWindows1252(unsigned char code) {
    if (code >= 0x80 && code <= 0x9F)
        return HighControls[code - 0x80];
    return code;
}

QList<char32_t> CodePoints(const QString& text) {
    QList<char32_t> result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c.isSurrogate()) {
            result.append(0xFFFD);
        } else {
            result.append(c.unicode());
        }
    }
    return result;
}

QByteArray Utf8Bytes(char32_t cp) {
    QByteArray out;
    if (cp < 0x80) {
        out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.append(static_cast<char>(0xC0 | (cp >> 6)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(static_cast<char>(0xE0 | (cp >> 12)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (cp >> 18)));
        out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

namespace {

bool HasHighByte(const QByteArray& bytes) {
    // Without an early exit, so that the compiler can test many bytes at a time: every line
    // of the files passes here, and nearly all of them are ASCII.
    unsigned char bits = 0;
    for (const char b : bytes)
        bits |= static_cast<unsigned char>(b);
    return bits >= 0x80;
}

QByteArray Utf8Of(const QList<char32_t>& points) {
    QByteArray wide;
    for (char32_t each : points)
        wide.append(Utf8Bytes(each));
    return wide;
}

} // namespace

void AppendEncodedLine(QByteArray& out, const QString& line) {
    // Straight from the UTF-16 units into the file's bytes: a 32,767-line history is
    // rewritten after every search. Any character outside Windows-1252 (a surrogate
    // included) sends the whole line to UTF-8, character by character.
    const qsizetype start = out.size();
    out.resize(start + line.size());
    char* narrow = out.data() + start;
    bool high = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t unit = line.at(i).unicode();
        if (unit < 0x80) {
            narrow[i] = static_cast<char>(unit);
            continue;
        }
        high = true;
        const auto code = QChar::isSurrogate(unit) ? std::nullopt : ToWindows1252(unit);
        if (!code) {
            out.truncate(start);
            out.append(Utf8Of(CodePoints(line)));
            return;
        }
        narrow[i] = static_cast<char>(*code);
    }
    // Some Windows-1252 texts ("Ã©") give bytes that are also valid UTF-8 and would read
    // back as another text ("é"); such a line is written in UTF-8, which reads back whole.
    if (high && IsValidUtf8(out.constData() + start, line.size())) {
        out.truncate(start);
        out.append(Utf8Of(CodePoints(line)));
    }
}

QByteArray EncodeLine(const QString& line) {
    QByteArray bytes;
    AppendEncodedLine(bytes, line);
    return bytes;
}

QString DecodeLine(const QByteArray& bytes) {
    if (!HasHighByte(bytes))
        return QString::fromLatin1(bytes); // ASCII: one character per byte in both readings
    if (IsValidUtf8(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes);
    // Every Windows-1252 code is one character of the Basic Multilingual Plane.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] =
            QChar(static_cast<char16_t>(FromWindows1252(static_cast<unsigned char>(bytes[i]))));
    return text;
}

} // namespace platform
