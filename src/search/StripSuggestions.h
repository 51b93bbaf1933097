#pragma once

// Suggestions while typing, when the user has ticked them in the options: the list under
// the search box (SuggestionList) with the earlier searches that start with the typed text
// and what the engine the search would go to suggests for it (SuggestionSource). With the
// setting off none of this runs and nothing leaves the computer, and the search box's own
// completer offers the earlier searches.

#include "core/modSearch.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class EngineListModel;
class HistoryListModel;
class QAbstractItemModel;
class QComboBox;
class QKeyEvent;
class QWidget;
class SuggestionList;
class SuggestionSource;

class StripSuggestions final : public QObject {
    Q_OBJECT

  public:
    // What the suggestions take from the strip besides its boxes.
    struct Hooks {
        std::function<bool()> stripInFront; // shown, and not put away
        std::function<void()> search;       // searches the search box's text as it stands
    };

    // Follows the user's typing in `searchBox` (whose rows are `history`); the engine is
    // `engineBox`'s entry of `engines` unless a keyword names another. The list is a window
    // of `strip`'s.
    StripSuggestions(QWidget* strip, QComboBox* searchBox, HistoryListModel& history,
                     QComboBox* engineBox, const EngineListModel& engines, Hooks hooks);

    // The engine a search of `typed` would go to, and the words it would search for: what
    // suggestions are asked for. A null engine (the Website item) is asked nothing.
    struct Target {
        const modSearch::SearchEngine* engine = nullptr;
        QString words;
    };
    Target TargetFor(const QString& typed) const;
    // The list; made on its first use.
    SuggestionList& List();
    // The entry the list highlights; empty when none is, or the list was never made.
    QString Highlighted() const;
    // Closes the list and stops what was asked: the text was searched, the strip hid or
    // moved, another engine was chosen.
    void Close();
    // Keys in the search box's field while the list is shown; true when used.
    bool HandleKey(QKeyEvent* key);
    // Shift+Delete in the search box while the list highlights an earlier search: takes
    // it out of the list and the history file, as in the box's own list; false when the
    // list highlights none.
    bool RemoveHighlightedEarlierSearch();
    // With suggestions on, the list replaces the completer's pop-up of earlier searches.
    void MatchCompleterToSetting();

  private:
    void MakeList();
    // The user changed the search box's text: the list shows the earlier searches that
    // start with it at once, and the engine is asked after a pause.
    void SearchBoxEdited(const QString& text);
    void Answered(const QString& text, const QStringList& suggestions);
    // The earlier searches that start with `text` (exact case, as the box's completer
    // matches), at most SuggestionList::MaxHistoryRows of them.
    QStringList HistoryStartingWith(const QString& text);

    QWidget* strip_;
    QComboBox* searchBox_;
    HistoryListModel& history_;
    QComboBox* engineBox_;
    const EngineListModel& engines_;
    Hooks hooks_;
    SuggestionSource* source_ = nullptr;
    SuggestionList* list_ = nullptr;
    QAbstractItemModel* noCompletions_ = nullptr; // the completer's model while the list is on
    bool completerForSuggestions_ = false;        // the completer has noCompletions_
    // The last HistoryStartingWith: its text, the rows that matched, where its scan stopped.
    struct HistoryMatch {
        bool valid = false;
        QString text;
        QList<int> rows;
        int scannedTo = 0;
    };
    HistoryMatch historyMatch_;
    QList<int> shownHistoryRows_; // the box's row of each earlier search the list shows
};
