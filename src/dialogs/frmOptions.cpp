/*
 * Builds the options dialog, fills it from AppSettings and the engine list, and carries the user's
 * choices back. The constructor makes the tabs, lays them out, connects the handlers and then
 * loads values, an order in which each step needs the controls of the one before. Some controls
 * change AppSettings the moment they are clicked, while the rest are read when OK is pressed,
 * which also saves the settings. Adding, editing or removing an engine acts on Engines at once,
 * then refills both engine lists, saves the engines and reloads the main window's list.
 */
#include "dialogs/frmOptions.h"

#include "core/EngineIcons.h"
#include "core/EngineListModel.h"
#include "core/modSearch.h"
#include "dialogs/NamedControl.h"
#include "dialogs/OptionsLayout.h"
#include "dialogs/TextFit.h"
#include "dialogs/frmAddEngineEasy.h"
#include "platform/Dialogs.h"
#include "platform/WindowSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using dialogs::AddIndented;
using dialogs::MakeControl;
using dialogs::SetDesignMinimum;
using dialogs::SetFrameMargins;
using dialogs::SetPageMargins;

namespace {

// The dialog deletes itself when it closes, and QPointer then turns null by itself. A plain
// pointer would dangle and make the next ShowSingle raise a destroyed window.
QPointer<frmOptions> openOptions;

} // namespace

// Keeps a single options window. If one is open it is brought to the front as it stands, with
// edits not yet confirmed; otherwise a new one is built from the current settings and centred
// once, so a window the user has moved stays where it is.
void frmOptions::ShowSingle() {
    if (!openOptions) {
        openOptions = new frmOptions;
        openOptions->CenterOnScreen();
    }
    openOptions->show();
    openOptions->raise();
    openOptions->activateWindow();
}

frmOptions* frmOptions::Current() {
    return openOptions;
}

// The dialog has no parent, so nothing else deletes it. CustomizeWindowHint drops the default
// window decorations, leaving the title and close button named here. The scale must be set before
// the body runs, because the tab builders and ArrangeDialog convert their measurements with it.
frmOptions::frmOptions()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      scale(modSearch::WindowSystem().Twips()) {
    setObjectName(QStringLiteral("frmOptions"));
    // Closing destroys the dialog, so the next opening reads AppSettings afresh and unconfirmed
    // check box changes are gone. No caller may keep a pointer to the dialog past its closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Seekstrip Options"));
    setModal(false);

    cmdOK = MakeControl<QPushButton>(this, "cmdOK", QStringLiteral("OK"));
    tabOptions = MakeControl<QTabWidget>(this, "tabOptions");
    tabOptions->addTab(BuildSearchEnginesTab(), QStringLiteral("Search Engines"));
    tabOptions->addTab(BuildOtherSettingsTab(), QStringLiteral("Other Settings"));
    tabOptions->addTab(BuildMaintenanceTab(), QStringLiteral("Maintenance"));
    // Enter presses OK unless another button has the focus.
    cmdOK->setDefault(true);
    // Runs after the tabs are filled, since it asks the tab control for the least size its pages
    // need.
    ArrangeDialog();
    ConnectHandlers();

    // Loading after the connections is harmless: the handlers listen to clicked, which setChecked
    // does not emit, so filling the controls stores nothing back.
    LoadOptions();
    FillEngineLists();
}

// Builds the engine page without a parent; addTab gives it one. The two radio buttons share the
// group box as parent, which makes them exclude each other without a button group.
QWidget* frmOptions::BuildSearchEnginesTab() {
    auto* page = new QWidget;
    lblEngines = MakeControl<QLabel>(page, "lblEngines", QStringLiteral("Search engines:"));
    cboEngines = MakeControl<QComboBox>(page, "cboEngines");
    cmdAdd = MakeControl<QPushButton>(page, "cmdAdd", QStringLiteral("Add new search engine"));
    cmdRemove = MakeControl<QPushButton>(page, "cmdRemove",
                                         QStringLiteral("Remove selected search engine"));
    cmdEdit =
        MakeControl<QPushButton>(page, "cmdEdit", QStringLiteral("Edit selected search engine"));
    frmDefaultEngine =
        MakeControl<QGroupBox>(page, "frmDefaultEngine", QStringLiteral("Default Search Engine"));
    optLastDefault = MakeControl<QRadioButton>(frmDefaultEngine, "optLastDefault",
                                               QStringLiteral("Remember last search engine used"));
    optChooseDefault =
        MakeControl<QRadioButton>(frmDefaultEngine, "optChooseDefault",
                                  QStringLiteral("Let me choose the default search engine"));
    cboDefaultEngine = MakeControl<QComboBox>(frmDefaultEngine, "cboDefaultEngine");
    // One model behind both lists; each keeps its own selection.
    engineModel_ = new EngineListModel(EngineListModel::Rows::Named, this);
    cboEngines->setModel(engineModel_);
    cboDefaultEngine->setModel(engineModel_);
    // Each engine's icon before its name, as high as a line of the list's text.
    for (QComboBox* box : {cboEngines, cboDefaultEngine}) {
        const int side = modSearch::EngineIconSide(box->font());
        box->setIconSize(QSize(side, side));
    }

    lblEngines->setBuddy(cboEngines);
    // Sizes here are in twips, width before height. At 15 twips to the pixel, a button of 3990 by
    // 495 comes to 266 by 33 pixels.
    SetDesignMinimum(lblEngines, 1815, 255, scale);
    SetDesignMinimum(cboEngines, 3990, 315, scale);
    for (QPushButton* button : {cmdAdd, cmdRemove, cmdEdit})
        SetDesignMinimum(button, 3990, 495, scale);
    SetDesignMinimum(frmDefaultEngine, 3990, 1695, scale);
    SetDesignMinimum(optLastDefault, 3360, 255, scale);
    SetDesignMinimum(optChooseDefault, 3360, 255, scale);
    SetDesignMinimum(cboDefaultEngine, 3015, 315, scale);

    auto* frame = new QVBoxLayout(frmDefaultEngine);
    SetFrameMargins(frame, scale);
    frame->addWidget(optLastDefault);
    frame->addSpacing(scale.ToPixelsY(105));
    frame->addWidget(optChooseDefault);
    frame->addSpacing(scale.ToPixelsY(105));
    AddIndented(frame, cboDefaultEngine, 240, scale);
    // The frame's rows and gaps add up to 255 + 105 + 255 + 105 + 315 = 1035 twips of its 1695.
    // The stretch takes what the margins leave, so the rows stay together at the top.
    frame->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    SetPageMargins(layout, scale);
    layout->addWidget(lblEngines);
    layout->addWidget(cboEngines);
    layout->addSpacing(scale.ToPixelsY(345));
    layout->addWidget(cmdAdd);
    layout->addSpacing(scale.ToPixelsY(225));
    layout->addWidget(cmdRemove);
    layout->addSpacing(scale.ToPixelsY(225));
    layout->addWidget(cmdEdit);
    layout->addSpacing(scale.ToPixelsY(285));
    layout->addWidget(frmDefaultEngine);
    layout->addStretch(1);
    return page;
}

// Builds the page of general settings. The browser radio buttons exclude each other through their
// shared parent, fraBrowsers; the check boxes on the page itself are independent.
QWidget* frmOptions::BuildOtherSettingsTab() {
    auto* page = new QWidget;
    chkStartMinimized = MakeControl<QCheckBox>(page, "chkStartMinimized",
                                               QStringLiteral("Start Seekstrip minimized"));
    chkAlwaysOnTop = MakeControl<QCheckBox>(page, "chkAlwaysOnTop",
                                            QStringLiteral("Keep Seekstrip always on top"));
    chkDblClickMinimize = MakeControl<QCheckBox>(
        page, "chkDblClickMinimize", QStringLiteral("Double-click on Seekstrip to minimize"));
    fraBrowsers = MakeControl<QGroupBox>(page, "fraBrowsers", QStringLiteral("Web Browsers"));

    // The original caption names another system's browser setting.
    optWindowsBrowser = MakeControl<QRadioButton>(fraBrowsers, "optWindowsBrowser",
                                                  QStringLiteral("Use system default web browser"));
    optChooseBrowser = MakeControl<QRadioButton>(
        fraBrowsers, "optChooseBrowser", QStringLiteral("Let me choose which web browser to use"));
    Label1 = MakeControl<QLabel>(fraBrowsers, "Label1",
                                 QStringLiteral("Type the path of the web browser you wish to use "
                                                "or click Browse to look for it.  "));
    txtBrowserPath = MakeControl<QLineEdit>(fraBrowsers, "txtBrowserPath");
    cmdBrowse = MakeControl<QPushButton>(fraBrowsers, "cmdBrowse", QStringLiteral("Browse..."));
    // Made last, so that Tab reaches it after the browser controls above it.
    chkKeepHistory = MakeControl<QCheckBox>(page, "chkKeepHistory",
                                            QStringLiteral("Keep a history of searches"));
    chkShowSuggestions =
        MakeControl<QCheckBox>(page, "chkShowSuggestions",
                               QStringLiteral("Show suggestions from search engines while typing"));

    for (QCheckBox* box : {chkStartMinimized, chkAlwaysOnTop, chkDblClickMinimize, chkKeepHistory,
                           chkShowSuggestions})
        SetDesignMinimum(box, 3990, 255, scale);
    SetDesignMinimum(fraBrowsers, 3990, 2895, scale);
    SetDesignMinimum(optWindowsBrowser, 3480, 255, scale);
    SetDesignMinimum(optChooseBrowser, 3480, 255, scale);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setBuddy(txtBrowserPath);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label gets a fixed size measured for its wrapped text, starting from the design size of
    // 3240 by 615 twips. This must come before the next statement, which reads the label's width.
    Label1->setFixedSize(dialogs::WrappedLabelSize(Label1, scale.ToPixels(QSize(3240, 615))));
    // Takes the larger value in each direction, so the path box is never narrower than the label
    // above it nor too low for its font. At 15 twips to the pixel the design gives 216 by 21; a
    // label 250 wide and a hint 24 high would make it 250 by 24.
    txtBrowserPath->setMinimumSize(
        scale.ToPixels(QSize(3240, 315))
            .expandedTo(QSize(Label1->width(), txtBrowserPath->sizeHint().height())));
    SetDesignMinimum(cmdBrowse, 855, 315, scale);

    auto* frame = new QVBoxLayout(fraBrowsers);
    SetFrameMargins(frame, scale);
    frame->addWidget(optWindowsBrowser);
    frame->addSpacing(scale.ToPixelsY(105));
    frame->addWidget(optChooseBrowser);
    frame->addSpacing(scale.ToPixelsY(165));
    // An indent of 240 plus the label's 3240 gives 3480 twips, the width of the radio buttons, so
    // at the design sizes their right edges line up.
    AddIndented(frame, Label1, 240, scale);
    frame->addSpacing(scale.ToPixelsY(45));
    AddIndented(frame, txtBrowserPath, 240, scale);
    frame->addSpacing(scale.ToPixelsY(45));
    AddIndented(frame, cmdBrowse, 240, scale);
    frame->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    SetPageMargins(layout, scale);
    layout->addWidget(chkStartMinimized);
    layout->addSpacing(scale.ToPixelsY(105));
    layout->addWidget(chkAlwaysOnTop);
    layout->addSpacing(scale.ToPixelsY(105));
    layout->addWidget(chkDblClickMinimize);
    layout->addSpacing(scale.ToPixelsY(345));
    layout->addWidget(fraBrowsers);
    // Below the frame, where the tab has room: the controls above keep their places.
    layout->addSpacing(scale.ToPixelsY(105));
    layout->addWidget(chkKeepHistory);
    layout->addSpacing(scale.ToPixelsY(105));
    layout->addWidget(chkShowSuggestions);
    layout->addStretch(1);
    return page;
}

// The tab control with 240 twips on either side, OK centred below it and 180 twips under
// OK; the dialog keeps that size unless a text needs more room.
void frmOptions::ArrangeDialog() {
    tabOptions->setMinimumSize(
        scale.ToPixels(QSize(4740, 5820)).expandedTo(tabOptions->minimumSizeHint()));
    SetDesignMinimum(cmdOK, 3960, 495, scale);

    // OK is centred under the tabs, however wide a text made them.
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(cmdOK);
    okRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes its size from the layout and the user cannot resize it. If a longer text
    // raises a minimum, the window grows with it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(scale.ToPixelsX(240), scale.ToPixelsY(120), scale.ToPixelsX(240),
                               scale.ToPixelsY(180));
    // With no spacing of its own, the layout adds nothing to the explicit gaps, which keeps the
    // design distances exact.
    layout->setSpacing(0);
    layout->addWidget(tabOptions);
    // OK's design top is 6160 twips. The tabs start at 120 and are 5820 high, so they end at 5940
    // and the gap is 220.
    layout->addSpacing(scale.ToPixelsY(6160 - 120 - 5820));
    layout->addLayout(okRow);
}

// Needs every control named here to exist, so it runs after all three tab builders. The check
// boxes without a connection, such as chkStartMinimized and chkKeepHistory, take effect through
// cmdOK_Click.
void frmOptions::ConnectHandlers() {
    connect(chkAlwaysOnTop, &QCheckBox::clicked, this, &frmOptions::chkAlwaysOnTop_Click);
    connect(optWindowsBrowser, &QRadioButton::clicked, this, &frmOptions::optWindowsBrowser_Click);
    connect(optChooseBrowser, &QRadioButton::clicked, this, &frmOptions::optChooseBrowser_Click);
    connect(optLastDefault, &QRadioButton::clicked, this, &frmOptions::optLastDefault_Click);
    connect(optChooseDefault, &QRadioButton::clicked, this, &frmOptions::optChooseDefault_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmOptions::cmdBrowse_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmOptions::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmOptions::cmdEdit_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmOptions::cmdRemove_Click);
    connect(cmdResetList, &QPushButton::clicked, this, &frmOptions::cmdResetList_Click);
    connect(cmdResetPosition, &QPushButton::clicked, this, &frmOptions::cmdResetPosition_Click);
    connect(cmdClearHistory, &QPushButton::clicked, this, &frmOptions::cmdClearHistory_Click);
    connect(cmdAddPopularEngines, &QPushButton::clicked, this,
            &frmOptions::cmdAddPopularEngines_Click);
    connect(cmdFetchMissingIcons, &QPushButton::clicked, this,
            &frmOptions::cmdFetchMissingIcons_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
}

void frmOptions::CenterOnScreen() {
    // A window not yet shown has not taken its layout's size, so it is adjusted first; centring
    // would otherwise use the wrong width and height. Without a primary screen the position is
    // left alone.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        modSearch::WindowSystem().CentreOn(this, screen->geometry());
}

void frmOptions::keyPressEvent(QKeyEvent* event) {
    // There is no Cancel button: Escape leaves the dialog open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // Other keys keep QDialog's handling, including Enter pressing the default button.
    QDialog::keyPressEvent(event);
}

// Shows AppSettings in the controls. Each radio pair is set from one flag and its negation, so
// exactly one button of a pair is checked. The engine lists are not touched here; FillEngineLists
// does that.
void frmOptions::LoadOptions() {
    const modSearch::Settings& settings = modSearch::AppSettings;
    setWindowIcon(modSearch::MainWindow().WindowIcon());
    tabOptions->setCurrentIndex(0);
    chkStartMinimized->setChecked(settings.StartMinimized);
    optLastDefault->setChecked(settings.RememberLastEngine);
    optChooseDefault->setChecked(!settings.RememberLastEngine);
    optWindowsBrowser->setChecked(settings.UseDefaultBrowser);
    optChooseBrowser->setChecked(!settings.UseDefaultBrowser);
    chkAlwaysOnTop->setChecked(settings.AlwaysOnTop);
    txtBrowserPath->setText(settings.BrowserPath);
    // Enabled states are set by hand because the click handlers that normally keep them do not run
    // during loading. With UseDefaultBrowser true, for example, the path box and Browse start
    // disabled.
    cboDefaultEngine->setEnabled(!settings.RememberLastEngine);
    txtBrowserPath->setEnabled(!settings.UseDefaultBrowser);
    cmdBrowse->setEnabled(!settings.UseDefaultBrowser);
    chkDblClickMinimize->setChecked(settings.DblClickMinimize);
    chkKeepHistory->setChecked(settings.KeepHistory);
    chkShowSuggestions->setChecked(settings.ShowSuggestions);
}

// Both boxes list the engines that have a name, from one model whose rows each stand for
// their own entry of Engines: an unnamed entry in front shifts positions against indices.
void frmOptions::FillEngineLists() {
    // Reloading comes first, since the row count and RowOf below must reflect the present Engines.
    // Both boxes then return to row 0, so a selection made before an add, edit or removal is not
    // kept.
    engineModel_->Reload();
    const bool listed = engineModel_->rowCount() > 0;
    if (listed) {
        cboEngines->setCurrentIndex(0);
        cboDefaultEngine->setCurrentIndex(0);
    }
    cmdRemove->setEnabled(listed);
    cmdEdit->setEnabled(listed);
    // Every refill also saves the engines, including the one made when the dialog opens. The add,
    // edit and remove handlers rely on this and do not save themselves.
    modSearch::SaveEngines();
    // The default engine comes as an index into Engines and must be turned into a row. With an
    // unnamed entry at index 0 and named ones at 1 and 2, index 2 is row 1. A negative row means
    // it is not listed, and the box stays on the first row.
    const int item = engineModel_->RowOf(modSearch::FindDefaultEngine());
    if (item >= 0)
        cboDefaultEngine->setCurrentIndex(item);
}

// Engines' indices are 16-bit signed, and the engine list never grows past that range.
qint16 frmOptions::SelectedEngine() const {
    // The reverse step, from row to Engines index: with an unnamed entry at index 0, row 0 gives
    // 1. Callers must check for a negative result before using it as an index.
    return static_cast<qint16>(engineModel_->EngineIndex(cboEngines->currentIndex()));
}

qint16 frmOptions::SelectedDefaultEngine() const {
    return static_cast<qint16>(engineModel_->EngineIndex(cboDefaultEngine->currentIndex()));
}

// True for an explicit Yes alone. Without a dialog service nothing can be asked, and the answer is
// no, so the caller's action does not go ahead.
bool frmOptions::Confirm(const QString& question) {
    platform::Dialogs* dialogs = modSearch::CurrentServices().dialogs;
    return dialogs && dialogs->Message(this, question, QString(), platform::MsgIcon::Exclamation,
                                       platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

void frmOptions::chkAlwaysOnTop_Click() {
    // Stored here because cmdOK_Click does not read this box. The main window follows at once, and
    // closing without OK does not undo it.
    modSearch::AppSettings.AlwaysOnTop = chkAlwaysOnTop->isChecked();
    modSearch::MainWindow().MakeAlwaysOnTop(modSearch::AppSettings.AlwaysOnTop);
}

void frmOptions::optWindowsBrowser_Click() {
    txtBrowserPath->setEnabled(false);
    cmdBrowse->setEnabled(false);
    // The click handlers of this radio pair are where the browser choice is stored; cmdOK_Click
    // does not look at the buttons.
    modSearch::AppSettings.UseDefaultBrowser = true;
}

void frmOptions::optChooseBrowser_Click() {
    txtBrowserPath->setEnabled(true);
    cmdBrowse->setEnabled(true);
    modSearch::AppSettings.UseDefaultBrowser = false;
}

void frmOptions::optLastDefault_Click() {
    // This pair just switches the list on or off. RememberLastEngine itself is taken from the
    // buttons when OK is pressed.
    cboDefaultEngine->setEnabled(false);
}

void frmOptions::optChooseDefault_Click() {
    cboDefaultEngine->setEnabled(true);
}

void frmOptions::cmdBrowse_Click() {
    platform::Dialogs* dialogs = modSearch::CurrentServices().dialogs;
    if (!dialogs)
        return;
    // A cancelled file dialog changes nothing.
    const std::optional<QString> program = dialogs->OpenProgramFile(this);
    if (!program)
        return;
    // Deliberate: a picked program is the browser at once, like every other click-time
    // control here, and stays so when the dialog is then closed without OK.
    modSearch::AppSettings.BrowserPath = *program;
    // The box must show the new path too: cmdOK_Click copies its text into BrowserPath and would
    // otherwise put the old path back.
    txtBrowserPath->setText(*program);
}

// The editor changes Engines in memory only; whatever the user did there, the lists, the
// engine file and the strip's engine box are brought up to date here.
void frmOptions::cmdAdd_Click() {
    frmAddEngineEasy::Start(-1, this);
    FillEngineLists();
    modSearch::MainWindow().LoadEnginesList();
}

void frmOptions::cmdEdit_Click() {
    const qint16 index = SelectedEngine();
    // A negative index has to stop here, since Start takes -1 as a request to add a new engine.
    if (index < 0)
        return;
    frmAddEngineEasy::Start(index, this);
    FillEngineLists();
    modSearch::MainWindow().LoadEnginesList();
}

void frmOptions::cmdRemove_Click() {
    if (!Confirm(QStringLiteral("Are you sure you want to remove this search engine?")))
        return;
    const qint16 index = SelectedEngine();
    if (index < 0)
        return;
    // The index is used before the lists are refilled, which moves the selection. The refill then
    // drops the removed engine's row and saves the shortened list.
    modSearch::RemoveEngine(index);
    FillEngineLists();
    modSearch::MainWindow().LoadEnginesList();
}

// Stores the settings that wait for OK, then saves them all, including those the click handlers
// have already changed. Closing the window by its title bar skips this.
void frmOptions::cmdOK_Click() {
    modSearch::Settings& settings = modSearch::AppSettings;
    settings.StartMinimized = chkStartMinimized->isChecked();
    settings.DblClickMinimize = chkDblClickMinimize->isChecked();
    settings.KeepHistory = chkKeepHistory->isChecked();
    settings.ShowSuggestions = chkShowSuggestions->isChecked();
    const qint16 defaultEngine = SelectedDefaultEngine();
    // The default is kept by name, not by index. With three engines, index 2 stores the third
    // one's name; a negative index or one past the end stores an empty name. The choice is stored
    // even when the last engine used is to be remembered.
    settings.DefaultEngine = defaultEngine >= 0 && defaultEngine < modSearch::Engines.size()
                                 ? modSearch::Engines.at(defaultEngine).Name
                                 : QString();
    settings.RememberLastEngine = optLastDefault->isChecked();
    // Takes a path typed by hand as well as a picked one, and keeps it even while the system
    // browser is in use, so it is there when the user switches back.
    settings.BrowserPath = txtBrowserPath->text();
    modSearch::SaveSettings();
    modSearch::MainWindow().LoadEnginesList();
    // Comes last because closing also schedules the dialog's deletion.
    close();
}
