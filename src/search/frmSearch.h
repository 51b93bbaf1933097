#pragma once

// The strip: "Search For", the search box, "at", the engine box and "Search".
// A single instance, created and loaded on its first use, living until exit.
//
// The other windows reach it through modSearch::MainWindowFace; main.cpp wires its menu to
// the dialogs. frmSearch.cpp holds its controls, boxes, hiding and the face, StripInput.cpp
// its keys, mouse and menu. The parts it is made of are objects of their own, each given
// the boxes and callbacks it needs: StripDrag (dragging), StripSuggestions (the list under
// the search box), KeywordDisplay (the engine a keyword names), StripCommands (search,
// online help), PopupMenu, TrayIcon and FocusReturn.

#include "core/modSearch.h"

#include <QWidget>
#include <functional>
#include <memory>

class EngineListModel;
class HistoryListModel;
class KeywordDisplay;
class QAbstractItemView;
class QComboBox;
class QLabel;
class QPushButton;
class PopupMenu;
class StripCommands;
class StripSuggestions;
class SuggestionList;
class TrayIcon;

class frmSearch : public QWidget, public modSearch::MainWindowFace {
    Q_OBJECT

  public:
    // The one strip of the program, created and loaded (Form_Load) on first use.
    static frmSearch& Instance();
    static bool Exists();

    // Hide to the notification area / bring back.
    void minimizeMe() override;
    void restoreMe();
    bool IsPutAway() const;

    // The pop-up menu's "&Options..." and "&About..." commands; wired by the program to
    // the dialogs. Until set they do nothing.
    void SetOptionsHandler(std::function<void()> handler);
    void SetAboutHandler(std::function<void()> handler);

    // The search command: the Click of cmdSearch, also Enter anywhere in the strip.
    void cmdSearch_Click();
    // The search in the browser's private window: Shift+click on Search, Shift+Enter. It
    // leaves no trace: nothing goes into the history, and the engine is not remembered.
    void SearchInPrivateWindow();
    // Shift+Delete in the search box's list: takes the highlighted entry out of the list
    // and the history file; false (nothing done) when no entry is highlighted.
    bool RemoveHighlightedEntry(QAbstractItemView* list);
    // "E&xit": closes every window of the program, the strip last (its Unload saves the
    // settings and removes the icon), then ends the event loop.
    void Exit();
    // The Engines index that an engine-box entry stands for; -1 for the Website item.
    int EngineIndexOfEntry(int entry) const;
    // The pop-up menu, for the program's other windows and the tests. Made when it is first
    // needed (shown, or given to the notification-area icon): the strip's first frame does
    // not wait for two menus nobody has opened yet.
    PopupMenu& Menu();
    // The strip's width in pixels as its Load computed it (restoreMe gives it back).
    int LoadedWidth() const { return loadedWidth_; }

    // The list under the search box while suggestions are on (StripSuggestions).
    SuggestionList& Suggestions(); // made on its first use

    // modSearch::MainWindowFace
    double OuterWidthTwips() override;
    double LeftTwips() override;
    double TopTwips() override;
    double ScreenWidthTwips() override;
    bool IsWebsiteSelected() override;
    void ShowWindow() override;
    void FocusSearchBox() override;
    void MoveToTwips(qint32 left, qint32 top) override;
    void LoadHistoryWhenShown() override;
    // Fills the search box anew from History.
    void LoadHistoryList() override;
    // Refills the engine box from Engines and selects the default engine.
    void LoadEnginesList() override;
    void MakeAlwaysOnTop(bool on) override;
    QIcon WindowIcon() override;

    // The controls, under their names, for the tests and the other windows.
    QLabel* lblSearchFor = nullptr;
    QComboBox* cboHistory = nullptr;
    QLabel* lblAt = nullptr;
    QComboBox* cboEngines = nullptr;
    QPushButton* cmdSearch = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    frmSearch();
    ~frmSearch() override;

    void Form_Load();
    void Form_Unload();
    void BuildControls();
    // The strip's parts that the controls drive: the keyword display, the suggestions and
    // the commands.
    void BuildParts();
    // The controls that take the keyboard focus: the search box and its field, the engine
    // box and Search.
    QList<QWidget*> Controls() const;
    void LayOutControls();
    HistoryListModel* HistoryModel() const; // the search box's model

    // Mouse on the background or a label, besides the drag; true when the event was used.
    bool StripMouseRelease(QMouseEvent* event);
    bool StripDoubleClick(QMouseEvent* event);
    void ShowPopupMenu();
    // The Menu key or Shift+F10: the menu placed at the control that has the focus.
    void ShowPopupMenuAtFocus();
    // The start-up work that the first frame does not need: reads the pending history
    // into the search box, keeping anything already typed.
    void ShowPendingHistory();
    void WatchCompleterList();
    // Runs the services' afterFirstFrame step and shows the engines' icons, if that has
    // not happened yet: right after the first frame has gone to the screen, or before the
    // strip first hides (its notification-area icon needs it), and half a second after the
    // strip was first shown at the latest.
    void RunAfterFirstFrame();

    TrayIcon* tray_ = nullptr;
    PopupMenu* menu_ = nullptr;
    std::function<void()> optionsHandler_;
    std::function<void()> aboutHandler_;
    std::function<void()> afterFirstFrame_; // taken from the services when the strip is made

    int border_ = 2;      // the self-drawn frame, pixels on each side
    int loadedWidth_ = 0; // pixels, as Load computed it
    // Where the strip is: on the screen, hidden to the notification area, or minimised into
    // the desktop's window list in its place where there is no notification area.
    enum class Presence { Shown, InTray, InWindowList };
    Presence presence_ = Presence::Shown;
    bool unloaded_ = false;
    bool firstFrameWorkDone_ = false;
    bool shownOnce_ = false;
    bool historyWaitsForPaint_ = false;
    bool completerWatched_ = false;
    EngineListModel* engineModel_ = nullptr; // the engine box's entries
    KeywordDisplay* keyword_ = nullptr;
    StripSuggestions* suggestions_ = nullptr;
    std::unique_ptr<StripCommands> commands_;
};
