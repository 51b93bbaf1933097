// The query encoder: the program's own form of the search words inside an address. Close
// to form encoding, but ".", "-" and "_" are escaped too. A classic engine gets every
// character escaped as its single Windows-1252 code, today's engines the UTF-8 bytes of
// each; the engine editor finds test words in a sample address by these exact forms.

#include "core/modSearch.h"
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

// One 8-bit code: a blank as "+" (or "%20"), a safe character as itself, any other as "%XX".
void AppendCode(QString& out, unsigned char code, BlankForm blank) {
    if (code == ' ' && blank == BlankForm::Plus)
        out.append(QLatin1Char('+'));
    else if (SafeChars[code])
        out.append(QLatin1Char(static_cast<char>(code)));
    else
        AppendEscaped(out, code);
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

QString EncodeQuery(const QString& text, QueryCharset charset, BlankForm blank) {
    InitSafeChars();
    const QList<char32_t> points = platform::CodePoints(text);
    QString result;
    result.reserve(text.size() * 3);
    if (charset == QueryCharset::Windows1252) {
        bool held = true;
        for (char32_t cp : points) {
            const auto code = platform::ToWindows1252(cp);
            if (!code) {
                held = false;
                break;
            }
            AppendCode(result, *code, blank);
        }
        if (held)
            return result;
        // Windows-1252 cannot hold the query, and an address in two encodings is read by
        // no server: the whole query goes as UTF-8 instead.
        result.clear();
    }
    for (char32_t cp : points) {
        if (cp < 0x80) {
            AppendCode(result, static_cast<unsigned char>(cp), blank);
        } else {
            for (char byte : platform::Utf8Bytes(cp))
                AppendEscaped(result, static_cast<unsigned char>(byte));
        }
    }
    return result;
}

QString SearchAddress(const SearchEngine& engine, const QString& words) {
    return engine.UrlPrefix + EncodeQuery(words, engine.Charset, engine.Blank) + engine.UrlSuffix;
}

QString SuggestAddress(const SearchEngine& engine, const QString& words) {
    static const QString terms = QStringLiteral("{searchTerms}");
    const qsizetype at = engine.SuggestUrl.indexOf(terms);
    if (at < 0)
        return {};
    QString address = engine.SuggestUrl;
    return address.replace(at, terms.size(), EncodeQuery(words, engine.Charset, engine.Blank));
}

} // namespace modSearch
