// The search history and the history file: one search per line, newest first.

#include "core/FileAccess.h"
#include "core/modSearch.h"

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

void ReadPendingHistory() {
    if (historyPending)
        LoadHistory();
}

void LoadHistory() {
    historyPending = false;
    const QString path = HistoryFilePath();
    if (!files::Exists(path)) {
        files::WriteBytes(path, {});
        return;
    }
    QByteArray bytes;
    if (!files::ReadBytes(path, bytes, files::MaxListFileBytes, HistoryList::RoomInFront))
        return;
    // No more entries than a list can hold (a 16-bit index): the first lines, the newest.
    // The older ones stay in the file, which is then not saved over in this run.
    bool cut = false;
    HistoryList lines = HistoryList::FromFileBytes(std::move(bytes), MaxListEntries, &cut);
    if (cut)
        files::ListCut(path);
    if (lines.isEmpty())
        lines.append(QString());
    History = std::move(lines);
}

void AddToHistory(const QString& text) {
    ReadPendingHistory();
    // Deliberate: an equal earlier search is not taken out. The history is every search,
    // newest first, as its file has always kept it; the list looks at no entry's text.
    History.prepend(text);
    // The list cannot grow past a 16-bit index: the oldest search gives way to the newest.
    while (History.size() > MaxListEntries)
        History.removeLast();
}

void SaveHistory() {
    ReadPendingHistory();
    // Blank entries are left out; the other entries' bytes are copied as they are kept.
    files::WriteBytes(HistoryFilePath(), History.FileBytes());
}

void RemoveFromHistory(qsizetype index) {
    ReadPendingHistory();
    if (index < 0 || index >= History.size())
        return;
    History.removeAt(index);
    if (History.isEmpty())
        History.append(QString());
    SaveHistory();
}

void ClearHistory() {
    SetHistoryEmpty();
    files::UserReplaces(HistoryFilePath());
}

} // namespace modSearch
