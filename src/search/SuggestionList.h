#pragma once

// The list under the search box while suggestions are on: the earlier searches that start
// with the typed text, then the engine's suggestions. It never takes the keyboard focus:
// the search box keeps it and hands the list its Up, Down and Escape (HandleKey). Its
// window stays above the strip, which is always on top and has no frame, as a tool tip
// does, and it changes the typed text only when the user picks an entry.

#include <QListView>
#include <QStringList>

class QStringListModel;

class SuggestionList final : public QListView {
    Q_OBJECT

  public:
    // At most this many earlier searches head the list.
    static constexpr int MaxHistoryRows = 10;

    // Shown under `anchor`; a window of its own that `owner` (the strip) owns.
    SuggestionList(QWidget* anchor, QWidget* owner);

    // Shows the entries under the anchor (closes the list when there are none); nothing is
    // highlighted. Suggestions that are also among `history` are listed once.
    void ShowEntries(const QStringList& history, const QStringList& suggestions);
    void Close();
    // Up, Down and Escape while the list is shown: true when the key was used.
    bool HandleKey(int key);
    // The highlighted entry; empty when none is.
    QString Highlighted() const;
    // Its row; -1 when none is highlighted.
    int HighlightedRow() const;
    // Highlights the entry of `row`; none for a row that is not in the list.
    void HighlightRow(int row);
    QStringList Entries() const;
    // The rows from this one on are the suggestions.
    int FirstSuggestionRow() const { return firstSuggestion_; }

  signals:
    // A click on an entry.
    void Picked(const QString& entry);

  private:
    void PlaceUnderAnchor();
    // Highlights the entry; an invalid index highlights none.
    void Highlight(const QModelIndex& index);

    QWidget* anchor_;
    QStringListModel* entries_;
    int firstSuggestion_ = 0;
};
