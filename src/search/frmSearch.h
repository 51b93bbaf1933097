#pragma once

// The strip: "Search For", the search box, "at", the engine box and "Search".
// A single instance, created and loaded on its first use, living until exit.
//
// Public operations used by the other windows (the options dialog, the engine editor,
// the About box). This header fixes that surface; the class may grow private members.

#include "modSearch.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

class frmSearch : public QWidget, public modSearch::MainWindowFace {
    Q_OBJECT

  public:
    // The one strip of the program, created and loaded (Form_Load) on first use.
    static frmSearch& Instance();
    static bool Exists();

    // Refills the search box from History.
    void LoadHistoryList();
    // Refills the engine box from Engines and selects the default engine.
    void LoadEnginesList();
    // Topmost or not, and placed at LeftPos/TopPos with its current size, in one step.
    void MakeAlwaysOnTop(bool on);

    // Hide to the notification area / bring back.
    void minimizeMe() override;
    void restoreMe();
    bool IsHiddenToTray() const;

    // The pop-up menu's "&Options..." and "&About..." commands; wired by the program to
    // the dialogs. Until set they do nothing.
    void SetOptionsHandler(std::function<void()> handler);
    void SetAboutHandler(std::function<void()> handler);

    // modSearch::MainWindowFace
    double OuterWidthTwips() override;
    double LeftTwips() override;
    double TopTwips() override;
    double ScreenWidthTwips() override;
    bool IsWebsiteSelected() override;
    void ShowWindow() override;
    void FocusSearchBox() override;
    void MoveToTwips(qint32 left, qint32 top) override;
    QObject* WindowObject() override { return this; }

    // The controls, under their names, for the tests and the other windows.
    QLabel* lblSearchFor = nullptr;
    QComboBox* cboHistory = nullptr;
    QLabel* lblAt = nullptr;
    QComboBox* cboEngines = nullptr;
    QPushButton* cmdSearch = nullptr;

  private:
    frmSearch();
};
