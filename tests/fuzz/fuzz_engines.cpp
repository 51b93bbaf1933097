// Any bytes as the engine file: LoadEngines must neither crash nor fail, must keep one
// element per line, and what it kept must survive SaveEngines and a second LoadEngines:
// the usable elements in their order with their character sets, a CR or LF inside a field
// written as a blank; an element with a blank name or prefix is left out by the save.

#include "FuzzSupport.h"
#include "modSearch.h"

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
    }
    return text;
}

void CheckFields(const QList<SearchEngine>& list) {
    for (const SearchEngine& e : list) {
        for (const QString& field : {e.Name, e.UrlPrefix, e.UrlSuffix}) {
            if (field.contains(QLatin1Char('|')) || field.contains(QLatin1Char('\n')))
                fuzz::Fail(QStringLiteral("a loaded field holds a \"|\" or LF: ") +
                           fuzz::Show(field));
        }
    }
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
    qsizetype utf8Lines = 0;
    for (const SearchEngine& e : kept) {
        if (Usable(e)) {
            expected.append({fuzz::OneLine(e.Name), fuzz::OneLine(e.UrlPrefix),
                             fuzz::OneLine(e.UrlSuffix), e.Charset});
            utf8Lines += e.Charset == modSearch::QueryCharset::Utf8 ? 1 : 0;
        }
    }
    const qsizetype savedLines = expected.size();
    if (expected.isEmpty())
        expected.append(SearchEngine{});

    modSearch::SaveEngines();
    const QByteArray saved = fuzz::ReadFile(path);
    fuzz::CheckSavedLines(saved, savedLines, QStringLiteral("engine"));
    // Two per line, and a third before the "utf-8" of a UTF-8 engine.
    if (saved.count('|') != 2 * savedLines + utf8Lines)
        fuzz::Fail(QStringLiteral("the saved engine file does not hold two \"|\" per line, "
                                  "three on a UTF-8 engine's"));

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
