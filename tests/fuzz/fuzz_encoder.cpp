// Any text through EncodeQuery (a Windows-1252 engine's). Every output character must be a
// letter, a digit, "+" or "%" with two upper-case hex digits; a blank gives "+", letters and
// digits pass through, and decoding the output gives the whole input in one encoding: each
// character's Windows-1252 byte, or, when Windows-1252 lacks any of them, the UTF-8 bytes
// of every character.
//
// The input's first byte chooses how the rest becomes a text: UTF-16 code units (lone
// surrogates included) or UTF-8, which reaches characters beyond Latin-1 more easily.

#include "FuzzSupport.h"
#include "core/modSearch.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Windows-1252 codes 80 to 9F as Unicode; the five codes the code page leaves unassigned
// stand for the C1 controls of the same value. Everything else is Latin-1.
constexpr std::array<char32_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

std::optional<unsigned char> Cp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < Cp1252High.size(); ++i) {
        if (Cp1252High[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

// Written out here rather than through Qt, whose UTF-32 decoder would drop a U+FEFF.
QByteArray Utf8(char32_t cp) {
    QByteArray out;
    auto put = [&out](unsigned value) { out.append(static_cast<char>(value)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return out;
}

bool IsLetterOrDigit(char32_t cp) {
    return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
}

// The code points of the text; a surrogate without its partner has no UTF-8 form and
// stands for U+FFFD, the replacement character.
QList<char32_t> CodePoints(const QString& text) {
    QList<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else if (c.isSurrogate()) {
            points.append(0xFFFD);
        } else {
            points.append(c.unicode());
        }
    }
    return points;
}

int HexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1; // lower-case hex is wrong too
}

// The output's characters back to bytes; fails on any character the encoding cannot give.
QByteArray Decode(const QString& encoded, const QString& input) {
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        if (c == QLatin1Char('+')) {
            bytes.append(' ');
        } else if (IsLetterOrDigit(c.unicode())) {
            bytes.append(static_cast<char>(c.unicode()));
        } else if (c == QLatin1Char('%') && i + 2 < encoded.size() &&
                   HexValue(encoded.at(i + 1)) >= 0 && HexValue(encoded.at(i + 2)) >= 0) {
            bytes.append(
                static_cast<char>(HexValue(encoded.at(i + 1)) * 16 + HexValue(encoded.at(i + 2))));
            i += 2;
        } else {
            fuzz::Fail(QStringLiteral("EncodeQuery(%1) gave %2, with %3 at %4")
                           .arg(fuzz::Show(input), fuzz::Show(encoded), fuzz::Show(QString(c)))
                           .arg(i));
        }
    }
    return bytes;
}

// Written out rather than through QString::arg: it runs for every byte of every input.
QString Hex(unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    const QChar text[3] = {QLatin1Char('%'), QLatin1Char(digits[byte >> 4]),
                           QLatin1Char(digits[byte & 15])};
    return QString(text, 3);
}

QString TextFromInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return {};
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    if (data[0] & 1)
        return QString::fromUtf8(rest, restSize);
    QString text;
    for (qsizetype i = 0; i + 1 < restSize; i += 2)
        text.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(rest[i]) |
                                                static_cast<unsigned char>(rest[i + 1]) << 8)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = TextFromInput(data, size);
    const QString encoded = modSearch::EncodeQuery(input);

    const QList<char32_t> points = CodePoints(input);
    const bool held = std::all_of(points.cbegin(), points.cend(),
                                  [](char32_t cp) { return Cp1252(cp).has_value(); });
    QByteArray wantBytes;
    QString wantText;
    for (char32_t cp : points) {
        if (cp == ' ') {
            wantBytes.append(' ');
            wantText.append(QLatin1Char('+'));
        } else if (IsLetterOrDigit(cp)) {
            wantBytes.append(static_cast<char>(cp));
            wantText.append(QChar(static_cast<char16_t>(cp)));
        } else if (const auto code = Cp1252(cp); code && (held || cp < 0x80)) {
            wantBytes.append(static_cast<char>(*code));
            wantText.append(Hex(*code));
        } else {
            const QByteArray utf8 = Utf8(cp);
            wantBytes.append(utf8);
            for (char b : utf8)
                wantText.append(Hex(static_cast<unsigned char>(b)));
        }
    }

    const QByteArray decoded = Decode(encoded, input);
    if (decoded != wantBytes)
        fuzz::Fail(QStringLiteral("EncodeQuery(%1) gave %2, which decodes to %3, not %4")
                       .arg(fuzz::Show(input), fuzz::Show(encoded),
                            QString::fromLatin1(decoded.toHex(' ')),
                            QString::fromLatin1(wantBytes.toHex(' '))));
    // Decoding alone would accept %41 for "A" or "%20" for a blank.
    if (encoded != wantText)
        fuzz::Fail(QStringLiteral("EncodeQuery(%1) gave %2, not %3")
                       .arg(fuzz::Show(input), fuzz::Show(encoded), fuzz::Show(wantText)));
    if (modSearch::EncodeQuery(input) != encoded)
        fuzz::Fail(
            QStringLiteral("EncodeQuery(%1) changed between two calls").arg(fuzz::Show(input)));
    return 0;
}
