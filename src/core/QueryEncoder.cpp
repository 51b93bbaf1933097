// The query encoder: the program's own form of the search words inside an address. Close
// to form encoding, but ".", "-" and "_" are escaped too, and every character is escaped
// as its single Windows-1252 code; the engine editor finds test words in a sample address
// by this exact form.

#include "modSearch.h"
#include "platform/CodePage.h"

#include <array>

namespace modSearch {

namespace {

std::array<bool, 256> SafeChars{};
bool safeCharsReady = false;

void AppendEscaped(QString& out, unsigned char code) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    out.append(QLatin1Char('%'));
    out.append(QLatin1Char(Hex[code >> 4]));
    out.append(QLatin1Char(Hex[code & 0x0F]));
}

} // namespace

void InitSafeChars() {
    if (safeCharsReady)
        return;
    safeCharsReady = true;
    for (int code = 0; code < 256; ++code) {
        SafeChars[code] = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                          (code >= 'a' && code <= 'z');
    }
}

bool SafeCharsReady() {
    return safeCharsReady;
}

QString EncodeQuery(const QString& text) {
    InitSafeChars();
    QString result;
    result.reserve(text.size() * 3);
    for (char32_t cp : platform::CodePoints(text)) {
        const auto code = platform::ToWindows1252(cp);
        if (!code) {
            // Not in the code page: its UTF-8 bytes, so nothing is lost to "?".
            for (char byte : platform::Utf8Bytes(cp))
                AppendEscaped(result, static_cast<unsigned char>(byte));
        } else if (*code == ' ') {
            result.append(QLatin1Char('+'));
        } else if (SafeChars[*code]) {
            result.append(QLatin1Char(static_cast<char>(*code)));
        } else {
            AppendEscaped(result, *code);
        }
    }
    return result;
}

} // namespace modSearch
