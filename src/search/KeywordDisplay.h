#pragma once

// The engine box follows the search box: while the search box holds an engine's keyword
// and words ("w linux"), the engine box shows that engine in place of the entry the user
// chose, which comes back once the keyword is gone. A pick in the engine box while a
// keyword's engine is shown is the user's choice for later: the keyword keeps the box
// until it is gone from the search box.

#include <QObject>

class EngineListModel;
class QComboBox;

class KeywordDisplay final : public QObject {
    Q_OBJECT

  public:
    // Follows `searchBox`'s text in `engineBox`, whose rows are `engines`.
    KeywordDisplay(QComboBox* searchBox, QComboBox* engineBox, const EngineListModel& engines);

    // The engine box was refilled: `entry` is the user's choice now, shown unless the
    // search box holds a keyword.
    void Choose(int entry);
    // The engine of the keyword the search box holds, or the entry the user chose when it
    // holds none.
    void ShowKeywordEngine();
    // The entry the user chose, shown again (after a keyword search).
    void ShowChosenEngine();

  private:
    QComboBox* searchBox_;
    QComboBox* engineBox_;
    const EngineListModel& engines_;
    // True while the engine box shows a keyword's engine in place of the user's choice,
    // which chosenEntry_ then keeps.
    bool keywordShown_ = false;
    int chosenEntry_ = 0;
};
