#include "core/SharedTexts.h"

#include <algorithm>

namespace modSearch {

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
    std::transform(latin1.begin(), latin1.end(), at,
                   [](char byte) { return char16_t(static_cast<unsigned char>(byte)); });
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
