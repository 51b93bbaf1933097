// The search history and the history file: one search per line, newest first.

#include "FileAccess.h"
#include "modSearch.h"

#include <algorithm>

namespace modSearch {
namespace {

bool historyPending = false;

} // namespace

void SetHistoryEmpty() {
    History = QStringList{QString()};
    historyPending = false;
}

void BeginLoadingHistory() {
    const QString path = HistoryFilePath();
    if (!files::Exists(path)) {
        LoadHistory();
        return;
    }
    historyPending = true;
}

bool HistoryPending() {
    return historyPending;
}

void FinishLoadingHistory() {
    if (historyPending)
        LoadHistory();
}

void LoadHistory() {
    historyPending = false;
    const QString path = HistoryFilePath();
    if (!files::Exists(path)) {
        files::Write(path, {});
        return;
    }
    QStringList lines;
    if (!files::ReadList(path, lines))
        return;
    if (lines.isEmpty())
        lines.append(QString());
    History = std::move(lines);
}

void AddToHistory(const QString& text) {
    FinishLoadingHistory();
    History.prepend(text);
    // The list cannot grow past a 16-bit index: the oldest search gives way to the newest.
    while (History.size() > MaxListEntries)
        History.removeLast();
}

void SaveHistory() {
    FinishLoadingHistory();
    // Usually nothing is left out, and the list is written as it stands, without a copy.
    if (std::none_of(History.cbegin(), History.cend(), IsBlank)) {
        files::Write(HistoryFilePath(), History);
        return;
    }
    QStringList lines;
    lines.reserve(History.size());
    for (const QString& entry : History) {
        if (!IsBlank(entry))
            lines.append(entry);
    }
    files::Write(HistoryFilePath(), lines);
}

void ClearHistory() {
    SetHistoryEmpty();
}

} // namespace modSearch
