// Any bytes as the engine file: LoadEngines must neither crash nor fail, must keep one
// element per line, and what it kept must survive SaveEngines and a second LoadEngines:
// the usable elements in their order with their character sets, the name=value pairs the
// program knows and the other fields after the fourth, a CR or LF inside a field written
// as a blank; an element with a blank name or prefix is left out by the save.
// The expectations here name the known pairs themselves (KnownValues, BarsOf) and share
// nothing with the loader's table of pairs, on purpose: a row wrong there must show here as
// a difference, not be copied into the oracle. A new pair is added to both.

#include "FuzzSupport.h"
#include "core/modSearch.h"

#include <algorithm>

using modSearch::Engines;
using modSearch::SearchEngine;

namespace {

// Starting lists that no load may leave behind.
const QList<SearchEngine> BeforeFirstLoad = {
    {QStringLiteral("before"), QStringLiteral("p1"), {}},
    {QStringLiteral("first"), QStringLiteral("p2"), QStringLiteral("s2")}};
const QList<SearchEngine> BeforeSecondLoad = {
    {QStringLiteral("before second"), QStringLiteral("p3"), QStringLiteral("s3")}};

// The values of the pairs the program knows that a line carries as text.
QStringList KnownValues(const SearchEngine& e) {
    return {e.Keyword, e.SuggestUrl, e.IconFile};
}

bool Usable(const SearchEngine& e) {
    return !fuzz::IsBlank(e.Name) && !fuzz::IsBlank(e.UrlPrefix);
}

QString Describe(const QList<SearchEngine>& list) {
    QString text = QStringLiteral("%1 element(s)").arg(list.size());
    for (qsizetype i = 0; i < list.size() && i < 20; ++i) {
        const SearchEngine& e = list.at(i);
        text += QStringLiteral("\n    [%1] %2 | %3 | %4%5")
                    .arg(i)
                    .arg(fuzz::Show(e.Name), fuzz::Show(e.UrlPrefix), fuzz::Show(e.UrlSuffix),
                         e.Charset == modSearch::QueryCharset::Utf8 ? QStringLiteral(" | utf-8")
                                                                    : QString());
        if (e.Blank == modSearch::BlankForm::Percent20)
            text += QStringLiteral(" | space=%20");
        for (const QString& value : KnownValues(e))
            if (!value.isEmpty())
                text += QStringLiteral(" | known ") + fuzz::Show(value);
        if (!e.UnknownFields.isEmpty())
            text += QStringLiteral(" + %1 later field(s)").arg(e.UnknownFields.size());
        for (qsizetype f = 0; f < e.UnknownFields.size() && f < 5; ++f)
            text += QStringLiteral(" | ") + fuzz::Show(e.UnknownFields.at(f));
    }
    return text;
}

void CheckFields(const QList<SearchEngine>& list) {
    for (const SearchEngine& e : list) {
        for (const QString& field :
             QStringList{e.Name, e.UrlPrefix, e.UrlSuffix} + KnownValues(e) + e.UnknownFields) {
            if (field.contains(QLatin1Char('|')) || field.contains(QLatin1Char('\n')))
                fuzz::Fail(QStringLiteral("a loaded field holds a \"|\" or LF: ") +
                           fuzz::Show(field));
        }
    }
}

// A line's "|": two between the first three fields, one before a fourth field (written for
// a UTF-8 engine, or in front of later fields) and one before each later field: a known
// pair that holds a value, and every field kept as read.
qsizetype BarsOf(const SearchEngine& e) {
    const QStringList known = KnownValues(e);
    const qsizetype later =
        std::count_if(known.cbegin(), known.cend(), [](const QString& v) { return !v.isEmpty(); }) +
        (e.Blank == modSearch::BlankForm::Percent20 ? 1 : 0) + e.UnknownFields.size();
    const bool fourth = e.Charset == modSearch::QueryCharset::Utf8 || later > 0;
    return 2 + (fourth ? 1 : 0) + later;
}

// What a save and a second load make of a kept element: each text on one line.
SearchEngine AfterRoundTrip(const SearchEngine& e) {
    SearchEngine result = e;
    for (QString* text : {&result.Name, &result.UrlPrefix, &result.UrlSuffix, &result.Keyword,
                          &result.SuggestUrl, &result.IconFile})
        *text = fuzz::OneLine(*text);
    for (QString& field : result.UnknownFields)
        field = fuzz::OneLine(field);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = modSearch::EnginesFilePath();
    fuzz::WriteFile(path, data, size);
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    Engines = BeforeFirstLoad;
    modSearch::LoadEngines();
    const QList<SearchEngine> kept = Engines;

    fuzz::CheckOneEntryPerLine(input, kept.size(), kept == QList<SearchEngine>{SearchEngine{}},
                               [&kept] { return Describe(kept); });
    CheckFields(kept);

    QList<SearchEngine> expected;
    qsizetype bars = 0;
    for (const SearchEngine& e : kept) {
        if (Usable(e)) {
            expected.append(AfterRoundTrip(e));
            bars += BarsOf(e);
        }
    }
    const qsizetype savedLines = expected.size();
    if (expected.isEmpty())
        expected.append(SearchEngine{});

    modSearch::SaveEngines();
    const QByteArray saved = fuzz::ReadFile(path);
    fuzz::CheckSavedLines(saved, savedLines, QStringLiteral("engine"));
    if (saved.count('|') != bars)
        fuzz::Fail(QStringLiteral("the saved engine file does not hold two \"|\" per line, "
                                  "one more before a fourth field and each later field"));

    Engines = BeforeSecondLoad;
    modSearch::LoadEngines();
    if (Engines != expected)
        fuzz::Fail(QStringLiteral("engines changed in a round trip\n  kept: %1\n  reloaded: %2\n  "
                                  "expected: %3")
                       .arg(Describe(kept), Describe(Engines), Describe(expected)));

    // Saving the reloaded list writes the same bytes, unless a name or prefix of CRs and
    // blanks became blank on the way and is now left out.
    if (std::all_of(expected.cbegin(), expected.cend(), Usable) || savedLines == 0) {
        modSearch::SaveEngines();
        fuzz::CheckSameBytes(saved, fuzz::ReadFile(path), QStringLiteral("engines"));
    }
    return 0;
}
