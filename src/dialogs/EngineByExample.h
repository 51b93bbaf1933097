#pragma once

// How the engine editor learns an engine from one real search: the address that search
// produced is cut around the search words, which also tells the character set the engine
// reads, and the "Advanced..." answer is cut at its "|".

#include "core/modSearch.h"

#include <QString>
#include <optional>

namespace dialogs {

// The fixed words of the editor's test search: the program's name.
inline const QString TestWords = QStringLiteral("Seekstrip");

struct UrlCut {
    QString Prefix;
    QString Suffix;

    bool operator==(const UrlCut&) const = default;
};

// Cuts `address` around the first occurrence of `encodedWords`, letter case ignored.
// Nothing when the words are empty or do not occur.
std::optional<UrlCut> CutAroundWords(const QString& address, const QString& encodedWords);

// The address of the editor's test search with an engine: its prefix, TestWords encoded in
// its character set, and its suffix.
QString TestAddress(const modSearch::SearchEngine& engine);

// Sample search words found in a sample address.
struct WordsInAddress {
    UrlCut Parts;
    QString EncodedWords; // the form found; the test search puts it between the parts
    // The character set that form proves; nothing when both forms are the same text (ASCII
    // words, or words Windows-1252 cannot hold, which go as UTF-8 either way).
    std::optional<modSearch::QueryCharset> Proven;
    // The blank form the sample proves: the form of the blanks found between the words,
    // or "%20" for words before the address's "?" (in a path "+" is a plus sign); nothing
    // for words without a blank after the "?".
    std::optional<modSearch::BlankForm> ProvenBlank;
};

// Looks for the words in `address` in their Windows-1252 form first, then in their UTF-8
// form when that differs, each with "+" for a blank and then, for words with a blank,
// with "%20"; first occurrence, letter case ignored. Nothing when the words are empty or
// no form occurs.
std::optional<WordsInAddress> FindWordsInAddress(const QString& address, const QString& words);

enum class AdvancedVerdict {
    Blank,     // empty or only blanks (also a cancelled input box): nothing happens
    Malformed, // no "|", or more than one: ask again
    Cut,       // exactly one "|": the text before and after it
};

struct AdvancedResult {
    AdvancedVerdict Verdict = AdvancedVerdict::Blank;
    UrlCut Parts;
};

// Reads an "Advanced..." answer, the address with one "|" in place of the search words.
// A second "|" would end up in a stored field and split the engine's line in the engine
// file, so such an answer is refused like one without "|".
AdvancedResult ReadAdvancedAnswer(const QString& answer);

// The editor's instruction text, pointing at the help page's section on adding engines.
QString InstructionText(const QString& helpAddress);
// The prompt of the "Advanced..." input box.
QString AdvancedPrompt();

} // namespace dialogs
