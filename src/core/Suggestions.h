#pragma once

// Suggestions while typing: which texts may be sent to an engine's suggestion address, and
// which answers are kept. Pure functions; the strip does the asking (search/SuggestionSource).

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace modSearch {

inline constexpr qsizetype MaxSuggestionAnswerBytes = 64 * 1024;
inline constexpr qsizetype MaxSuggestions = 10;
inline constexpr qsizetype MaxSuggestionLength = 256;
// Fewer typed characters than this (blanks around them not counted) are never sent.
inline constexpr qsizetype MinSuggestionText = 2;

// The typed text looks like an address or a file path: it is then never sent to a search
// engine, as the user is more likely to be typing where they go than what they look for.
// A scheme ("https://...", "mailto:..."), "www.", a host with a port or a path
// ("example.org/x", "localhost:8080"), a single word with a dot and a top-level domain of
// letters ("example.org"), an absolute or home-relative path, a Windows drive or share.
bool LooksLikeAddressOrPath(const QString& text);

// The suggestions of an answer in the OpenSearch form ["the text sent", ["s1", "s2", ...],
// ...]; nullopt when the answer is dropped: over MaxSuggestionAnswerBytes, not UTF-8, not
// that form, or an echo other than `sent`. Of the entries, strings of at most
// MaxSuggestionLength characters are kept as a reader sees them (core/WebText.h: no control
// or format characters, white space one blank), each once unless blank, the first
// MaxSuggestions of them. An empty list is a valid answer.
std::optional<QStringList> ParseSuggestions(QByteArrayView answer, const QString& sent);

} // namespace modSearch
