#pragma once

// The search box's entries: a view of the search history (modSearch::History) as it
// stands, never a copy of it. Up to 32,767 entries: a copy per search would cost a pass
// over all of them and, while both lists live, twice the memory; a search instead adds
// one row in front (and drops the oldest one at the limit). An entry's text is decoded
// from the history's bytes only when the box, its list or its completer asks for the row.
//
// The rows are History's first MaxListEntries entries without the blank ones. Nearly
// always none is blank and row i is History[i]; otherwise the rows keep a map to History.

#include <QAbstractListModel>
#include <QList>

class HistoryListModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // History has been replaced or changed: every row anew.
    void Reload();
    // AddToHistory has put one entry that is not blank in front of History (and dropped
    // the oldest one at the limit): one row in front, the last one gone at the limit. When
    // the rows were not in step with History before it, they are all made anew.
    void EntryAdded();
    // Takes the entry of `row` out of History and the history file (RemoveFromHistory), and
    // the row out of the list; the rows after it move up.
    void RemoveRow(int row);

  private:
    int HistoryIndex(int row) const;

    int rows_ = 0;
    bool mapped_ = false;    // some of the first entries are blank: rows go through historyRows_
    QList<int> historyRows_; // the History index of each row, while mapped_
};
