#pragma once

// The options dialog: the start-up, window and browser settings, the engine list and the
// maintenance commands. Modeless and a single instance; each showing after a close builds
// it anew from the values in memory. Some controls act at the click (always on top, the
// browser choice, a picked browser, every engine-list change and maintenance command), the
// others only at OK. frmOptions.cpp builds and loads it; OptionsMaintenance.cpp holds the
// Maintenance tab and its commands.

#include "platform/TwipsScale.h"

#include <QDialog>

class EngineListModel;
class MissingIconsFetch;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmOptions : public QDialog {
    Q_OBJECT

  public:
    // The pop-up menu's "&Options...": creates and loads the dialog when it is closed,
    // otherwise brings the open one to the front.
    static void ShowSingle();
    // The open dialog, or null.
    static frmOptions* Current();

    // The Engines index of the entry shown at the selected item of cboEngines (or of
    // cboDefaultEngine); -1 when the box holds no item.
    qint16 SelectedEngine() const;
    qint16 SelectedDefaultEngine() const;

    // The controls under their design names.
    QPushButton* cmdOK = nullptr;
    QTabWidget* tabOptions = nullptr;
    QLabel* lblEngines = nullptr;
    QComboBox* cboEngines = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdEdit = nullptr;
    QGroupBox* frmDefaultEngine = nullptr;
    QRadioButton* optLastDefault = nullptr;
    QRadioButton* optChooseDefault = nullptr;
    QComboBox* cboDefaultEngine = nullptr;
    QCheckBox* chkStartMinimized = nullptr;
    QCheckBox* chkAlwaysOnTop = nullptr;
    QCheckBox* chkDblClickMinimize = nullptr;
    QCheckBox* chkKeepHistory = nullptr;
    // Off until ticked: nothing typed goes to an engine before a search.
    QCheckBox* chkShowSuggestions = nullptr;
    QGroupBox* fraBrowsers = nullptr;
    QRadioButton* optWindowsBrowser = nullptr;
    QRadioButton* optChooseBrowser = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtBrowserPath = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdClearHistory = nullptr;
    QPushButton* cmdResetList = nullptr;
    QPushButton* cmdResetPosition = nullptr;
    QPushButton* cmdAddPopularEngines = nullptr;
    QPushButton* cmdFetchMissingIcons = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    frmOptions();

    QWidget* BuildSearchEnginesTab();
    QWidget* BuildOtherSettingsTab();
    QWidget* BuildMaintenanceTab();
    void ArrangeDialog();
    void ConnectHandlers();
    void CenterOnScreen();

    void LoadOptions();
    void FillEngineLists();

    void chkAlwaysOnTop_Click();
    void optWindowsBrowser_Click();
    void optChooseBrowser_Click();
    void optLastDefault_Click();
    void optChooseDefault_Click();
    void cmdBrowse_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdRemove_Click();
    void cmdResetList_Click();
    void cmdResetPosition_Click();
    void cmdClearHistory_Click();
    void cmdAddPopularEngines_Click();
    void cmdFetchMissingIcons_Click();
    // The fetch of the missing icons has ended: the lists show the icons, and a message
    // says how many were found.
    void MissingIconsFetched(int found, int missing, const QString& storeError);
    void cmdOK_Click();

    // Asks with the exclamation icon, Yes and No; true only for Yes.
    bool Confirm(const QString& question);

    // The screen's twips per pixel, taken when the dialog is made.
    const platform::TwipsScale scale;
    EngineListModel* engineModel_ = nullptr; // the entries of cboEngines and cboDefaultEngine
    // The fetch of the missing icons, made on the first click; closing the dialog ends it.
    MissingIconsFetch* iconFetch_ = nullptr;
};
