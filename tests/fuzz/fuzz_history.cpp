// Any bytes as the history file: LoadHistory must neither crash nor fail, must keep one
// entry per line, and what it kept must survive SaveHistory and a second LoadHistory: the
// entries that are not blank in their order, a CR inside an entry written as a blank.
// Taking one entry out must leave the others' bytes as they were.

#include "FuzzSupport.h"
#include "core/modSearch.h"

#include <algorithm>

using modSearch::History;

namespace {

const QStringList BeforeFirstLoad = {QStringLiteral("before"), QStringLiteral("first")};
const QStringList BeforeSecondLoad = {QStringLiteral("before second")};

QString Describe(const QStringList& list) {
    QString text = QStringLiteral("%1 entr(y/ies)").arg(list.size());
    for (qsizetype i = 0; i < list.size() && i < 20; ++i)
        text += QStringLiteral("\n    [%1] %2").arg(i).arg(fuzz::Show(list.at(i)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareProgramFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = modSearch::HistoryFilePath();
    fuzz::WriteFile(path, data, size);
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    History = BeforeFirstLoad;
    modSearch::LoadHistory();
    const QStringList kept = History;

    fuzz::CheckOneEntryPerLine(input, kept.size(), kept == QStringList{QString()},
                               [&kept] { return Describe(kept); });
    for (const QString& entry : kept) {
        if (entry.contains(QLatin1Char('\n')))
            fuzz::Fail(QStringLiteral("a loaded entry holds a LF: ") + fuzz::Show(entry));
    }

    // Taking one entry out (Shift+Delete in the list) leaves the others, and the bytes a
    // list made of those others writes.
    if (!kept.isEmpty()) {
        const qsizetype index =
            static_cast<qsizetype>(size % static_cast<std::size_t>(kept.size()));
        modSearch::HistoryList fewer = History;
        fewer.removeAt(index);
        QStringList others = kept;
        others.removeAt(index);
        if (fewer.toStringList() != others ||
            fewer.FileBytes() != modSearch::HistoryList(others).FileBytes())
            fuzz::Fail(
                QStringLiteral("removing entry %1 changed the others\n  kept: %2\n  left: %3")
                    .arg(index)
                    .arg(Describe(kept), Describe(fewer.toStringList())));
    }

    QStringList expected;
    for (const QString& entry : kept) {
        if (!fuzz::IsBlank(entry))
            expected.append(fuzz::OneLine(entry));
    }
    const qsizetype savedLines = expected.size();
    if (expected.isEmpty())
        expected.append(QString());

    modSearch::SaveHistory();
    const QByteArray saved = fuzz::ReadFile(path);
    fuzz::CheckSavedLines(saved, savedLines, QStringLiteral("history"));

    History = BeforeSecondLoad;
    modSearch::LoadHistory();
    if (History != expected)
        fuzz::Fail(QStringLiteral("history changed in a round trip\n  kept: %1\n  reloaded: %2\n  "
                                  "expected: %3")
                       .arg(Describe(kept), Describe(History), Describe(expected)));

    // Saving the reloaded list writes the same bytes, unless an entry of CRs and blanks
    // became blank on the way and is now left out.
    if (std::none_of(expected.cbegin(), expected.cend(), fuzz::IsBlank) || savedLines == 0) {
        modSearch::SaveHistory();
        fuzz::CheckSameBytes(saved, fuzz::ReadFile(path), QStringLiteral("history"));
    }
    return 0;
}
