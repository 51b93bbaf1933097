#pragma once

// The strip's commands that reach outside the program: a search, handed to the default
// handler or to the browser the user chose, the search in a private window, and the
// online help. The messages they show belong to the strip.

#include <QString>
#include <functional>

class HistoryListModel;
class QComboBox;
class QWidget;

class StripCommands {
  public:
    // What the commands take from the strip besides its search box.
    struct Hooks {
        std::function<bool()> websiteChosen; // the engine box shows the Website item
        std::function<int()> chosenEngine;   // the Engines index of the engine box's entry
        std::function<void()> closeSuggestions;
        // The engine box shows the entry the user chose again, in place of a keyword's.
        std::function<void()> showChosenEngine;
    };

    // Searches the text of `searchBox` (whose rows are `history`); messages go to `strip`.
    StripCommands(QWidget* strip, QComboBox* searchBox, HistoryListModel& history, Hooks hooks);

    // The search in a normal window, or in the browser's private window: that one leaves no
    // trace, nothing goes into the history, and the engine is not remembered.
    void Search(bool privateWindow);
    // Starts BrowserPath with the address, runs afterStart, then reports a browser that is
    // not there.
    void OpenInChosenBrowser(const QString& address, const std::function<void()>& afterStart);
    // "&Help": asks, then opens the program's website.
    void OpenHelp();

  private:
    // Opens the address in a private window, or says why it cannot; opens nothing then.
    void OpenInPrivateWindow(const QString& address);
    // The search box after a search: the new History entry listed first and shown selected.
    void ShowNewestSearch();
    // The search box after a search that History did not take: the text shown selected.
    void ShowSearchNotKept();

    QWidget* strip_;
    QComboBox* searchBox_;
    HistoryListModel& history_;
    Hooks hooks_;
};
