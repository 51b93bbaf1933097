#include "core/SharedTexts.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modSearch {

namespace {

// Latin-1 bytes to UTF-16, sixteen a step where there are that many: an engine's address
// is some forty characters.
void WidenLatin1(QByteArrayView latin1, char16_t* out) {
    const char* in = latin1.data();
    const char* const end = in + latin1.size();
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; end - in >= 16; in += 16, out += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; in != end; ++in, ++out)
        *out = char16_t(static_cast<unsigned char>(*in));
}

} // namespace

SharedTexts::SharedTexts(qsizetype units) {
    if (units <= 0)
        return;
    block_.resize(units);
    // The block is written only through these pointers, each part once, before the text
    // that refers to it is made; block_ itself is never changed again.
    next_ = reinterpret_cast<char16_t*>(block_.data());
    end_ = next_ + units;
}

char16_t* SharedTexts::Take(qsizetype size) {
    if (!next_ || end_ - next_ < size + 1)
        return nullptr;
    char16_t* const at = next_;
    at[size] = u'\0';
    next_ += size + 1;
    return at;
}

QString SharedTexts::Share(const char16_t* at, qsizetype size) const {
    QString::DataPointer part = block_.data_ptr(); // one more reference to the block
    part.ptr = const_cast<char16_t*>(at);
    part.size = size;
    return QString(std::move(part));
}

QString SharedTexts::Add(QByteArrayView latin1) {
    char16_t* const at = latin1.isEmpty() ? nullptr : Take(latin1.size());
    if (!at)
        return QString::fromLatin1(latin1);
    WidenLatin1(latin1, at);
    return Share(at, latin1.size());
}

QString SharedTexts::Add(QStringView text) {
    char16_t* const at = text.isEmpty() ? nullptr : Take(text.size());
    if (!at)
        return text.toString();
    std::copy(text.utf16(), text.utf16() + text.size(), at);
    return Share(at, text.size());
}

} // namespace modSearch
