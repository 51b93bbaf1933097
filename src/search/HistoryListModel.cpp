#include "search/HistoryListModel.h"

#include "core/modSearch.h"

#include <algorithm>

using namespace modSearch;

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // History may already have changed while a box the change brought up is open and the
    // rows are not yet told: never read past its end.
    const int entry = HistoryIndex(index.row());
    if (entry < 0 || entry >= History.size())
        return {};
    return History.at(entry);
}

int HistoryListModel::HistoryIndex(int row) const {
    if (row < 0 || row >= rows_)
        return -1;
    return mapped_ ? historyRows_.at(row) : row;
}

void HistoryListModel::Reload() {
    beginResetModel();
    // Whether an entry is blank is known without decoding it: the rows are set up without
    // a text being made.
    const int shown = std::min<int>(History.size(), MaxListEntries);
    historyRows_.clear();
    mapped_ = false;
    if (History.BlankCount() > 0) {
        for (int i = 0; i < shown; ++i) {
            if (History.IsBlankAt(i))
                mapped_ = true;
            else
                historyRows_.append(i);
        }
    }
    if (mapped_) {
        rows_ = int(historyRows_.size());
    } else {
        historyRows_ = {};
        rows_ = shown;
    }
    endResetModel();
}

void HistoryListModel::EntryAdded() {
    // One row in front is right only when the rows were History as it stood before the new
    // entry: History one longer now, or as long at the limit. Otherwise (the file had blank
    // lines, or the search itself finished reading a pending history file) every row anew.
    const qsizetype entries = History.size();
    const bool inStep =
        entries == rows_ + 1 || (rows_ == MaxListEntries && entries == MaxListEntries);
    if (mapped_ || !inStep) {
        Reload();
        return;
    }
    if (rows_ >= MaxListEntries) {
        // The oldest entry gave way to the newest: the last row goes.
        beginRemoveRows({}, rows_ - 1, rows_ - 1);
        --rows_;
        endRemoveRows();
    }
    beginInsertRows({}, 0, 0);
    ++rows_;
    endInsertRows();
}

void HistoryListModel::RemoveRow(int row) {
    const int entry = HistoryIndex(row);
    if (entry < 0 || entry >= History.size())
        return;
    beginRemoveRows({}, row, row);
    RemoveFromHistory(entry);
    --rows_;
    if (mapped_) {
        historyRows_.removeAt(row);
        for (qsizetype later = row; later < historyRows_.size(); ++later)
            --historyRows_[later];
    }
    endRemoveRows();
}
