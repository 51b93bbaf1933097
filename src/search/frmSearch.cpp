#include "search/frmSearch.h"

#include "ProgramInfo.h"
#include "core/EngineIcons.h"
#include "core/EngineListModel.h"
#include "platform/TwipsScale.h"
#include "platform/WindowSystem.h"
#include "search/FocusReturn.h"
#include "search/HistoryListModel.h"
#include "search/KeywordDisplay.h"
#include "search/PopupMenu.h"
#include "search/StripCommands.h"
#include "search/StripDrag.h"
#include "search/StripSuggestions.h"
#include "search/TrayIcon.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace modSearch;

namespace {

frmSearch* instance = nullptr;

// The designed places and sizes of the strip, in twips.
constexpr int DesignedWidth = 8055;
constexpr int DesignedHeight = 330;
constexpr int HistoryWidth = 3495;
constexpr int EnginesWidth = 2415;
constexpr int SearchWidth = 975;
constexpr int ControlHeight = 315;
constexpr int ControlGap = 30;

QFont LabelFont() {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    return font;
}

// The strip is a plain widget without a title bar, which screen readers would otherwise
// meet as a nameless filler: it is announced as the program's window, by its title.
QAccessibleInterface* StripAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("frmSearch") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

frmSearch& frmSearch::Instance() {
    if (!instance) {
        // Set before Load runs, so that anything Load reaches sees the one strip.
        instance = new frmSearch;
        instance->Form_Load();
    }
    return *instance;
}

bool frmSearch::Exists() {
    return instance != nullptr;
}

void frmSearch::RunAfterFirstFrame() {
    if (firstFrameWorkDone_)
        return;
    firstFrameWorkDone_ = true;
    // The first frame may still be in the connection's buffer: sent first, it is not
    // kept waiting for this work.
    WindowSystem().Flush();
    if (const std::function<void()> work = std::exchange(afterFirstFrame_, nullptr))
        work();
    // The engines' icons, at the box's own icon size (the style's small icon, which follows
    // the screen's scale; setting another would make the box's list now): the selected
    // engine's icon file read now, with the rest of this work, rather than in the next
    // frame. The list reads the others when it is opened.
    engineModel_->SetIconsShown(true);
    cboEngines->itemIcon(cboEngines->currentIndex());
}

frmSearch::frmSearch()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      afterFirstFrame_(CurrentServices().afterFirstFrame) {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral(SEEKSTRIP_TITLE));
    // WM_WINDOW_ROLE names the strip among the program's windows for window-manager rules
    // and scripts, which could otherwise tell it only by its size.
    setWindowRole(QStringLiteral("seekstrip-strip"));
    static const bool accessibleAsWindow = (QAccessible::installFactory(StripAccessible), true);
    Q_UNUSED(accessibleAsWindow);
    setAttribute(Qt::WA_QuitOnClose, false);
    BuildControls();
    // Installed after the labels' own filter, so that it sees their presses first.
    auto* drag = new StripDrag(this, [] { SavePosition(); });
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(lblSearchFor),
                            static_cast<QWidget*>(lblAt)})
        drag->Watch(widget);
    tray_ = new TrayIcon(this);
    connect(tray_, &TrayIcon::Activated, this, [this] {
        if (presence_ != Presence::Shown)
            restoreMe();
    });
    connect(tray_, &TrayIcon::MenuRequested, this, &frmSearch::ShowPopupMenu);
    new FocusReturn(this, [this] { FocusSearchBox(); });

    resize(WindowSystem().Twips().ToPixels(QSize(DesignedWidth, DesignedHeight)));
}

frmSearch::~frmSearch() {
    if (instance == this)
        instance = nullptr;
}

void frmSearch::BuildControls() {
    lblSearchFor = new QLabel(QStringLiteral("Search For"), this);
    lblSearchFor->setObjectName(QStringLiteral("lblSearchFor"));
    lblAt = new QLabel(QStringLiteral("at"), this);
    lblAt->setObjectName(QStringLiteral("lblAt"));
    for (QLabel* label : {lblSearchFor, lblAt}) {
        label->setFont(LabelFont());
        label->installEventFilter(this);
    }

    cboHistory = new QComboBox(this);
    cboHistory->setObjectName(QStringLiteral("cboHistory"));
    cboHistory->setAccessibleName(QStringLiteral("Search For"));
    // The model before the field: making the box editable hands its model to a default
    // completer, which would otherwise be set up twice.
    cboHistory->setModel(new HistoryListModel(cboHistory));
    cboHistory->setEditable(true);
    // The query is the text exactly as typed: typed text never goes into the list, and
    // earlier searches are offered in a pop-up, never completed into the field.
    cboHistory->setInsertPolicy(QComboBox::NoInsert);
    // The field's own completer (made with it, on the box's model), offering instead of
    // completing inline. Its pop-up is made when the user first types with entries in the
    // box (WatchCompleterList), not while the strip starts or reads its history.
    QCompleter* completer = cboHistory->completer();
    completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(cboHistory->lineEdit(), &QLineEdit::textEdited, this, &frmSearch::WatchCompleterList);
    // Case-sensitive, so that the box never swaps what was typed for a stored entry that
    // differs only in case.
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    // Shift+Delete in the box's own list takes out the highlighted entry.
    cboHistory->view()->installEventFilter(this);

    cboEngines = new QComboBox(this);
    cboEngines->setObjectName(QStringLiteral("cboEngines"));
    cboEngines->setAccessibleName(QStringLiteral("at"));
    engineModel_ = new EngineListModel(EngineListModel::Rows::UsableThenWebsite, cboEngines);
    // Blank icons until the first frame is on screen (RunAfterFirstFrame): they keep the
    // names where the icons will push them, and no icon file is read before that frame.
    engineModel_->SetIconsShown(false);
    cboEngines->setModel(engineModel_);
    cboEngines->setEditable(false);

    cmdSearch = new QPushButton(QStringLiteral("Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setDefault(true);
    connect(cmdSearch, &QPushButton::clicked, this, [this] {
        // Shift+click: the search in a private window.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
            SearchInPrivateWindow();
        else
            cmdSearch_Click();
    });

    for (QWidget* widget : Controls())
        widget->installEventFilter(this);
    // A press, release or double click that a box or the button leaves unused (the search
    // box's frame, a right click on Search) would reach the strip and drag it, open its
    // menu or hide it: only the background and the labels do that. (The field uses all of
    // its own, and needs its right press to reach its edit menu.)
    for (QWidget* widget : {static_cast<QWidget*>(cboHistory), static_cast<QWidget*>(cboEngines),
                            static_cast<QWidget*>(cmdSearch)})
        widget->setAttribute(Qt::WA_NoMousePropagation);
    // Each label names its box for screen readers (the box's "labelled by" relation).
    lblSearchFor->setBuddy(cboHistory);
    lblAt->setBuddy(cboEngines);
    setTabOrder(cboHistory, cboEngines);
    setTabOrder(cboEngines, cmdSearch);
    BuildParts();
}

void frmSearch::BuildParts() {
    keyword_ = new KeywordDisplay(cboHistory, cboEngines, *engineModel_);
    const auto chosenEngine = [this] { return EngineIndexOfEntry(cboEngines->currentIndex()); };
    suggestions_ = new StripSuggestions(
        this, cboHistory, *HistoryModel(), cboEngines, *engineModel_,
        {[this] { return isVisible() && !IsPutAway(); }, [this] { cmdSearch_Click(); }});
    commands_ = std::make_unique<StripCommands>(
        this, cboHistory, *HistoryModel(),
        StripCommands::Hooks{[this] { return IsWebsiteSelected(); }, chosenEngine,
                             [this] { suggestions_->Close(); },
                             [this] { keyword_->ShowChosenEngine(); }});
}

QList<QWidget*> frmSearch::Controls() const {
    return {cboHistory, cboHistory->lineEdit(), cboEngines, cmdSearch};
}

void frmSearch::LayOutControls() {
    const platform::TwipsScale scale = WindowSystem().Twips();
    const int gap = std::max(1, scale.ToPixelsX(ControlGap));
    // Each control gets its designed size unless this platform's fonts and styles need
    // more: the strip is as wide as its controls, and nothing is clipped.
    const int rowHeight = std::max({scale.ToPixelsY(ControlHeight), cboHistory->sizeHint().height(),
                                    cboEngines->sizeHint().height(), cmdSearch->sizeHint().height(),
                                    lblSearchFor->sizeHint().height()});
    struct Slot {
        QWidget* widget;
        int width;
    };
    const Slot row[] = {
        {lblSearchFor, lblSearchFor->sizeHint().width()},
        {cboHistory,
         std::max(scale.ToPixelsX(HistoryWidth), cboHistory->minimumSizeHint().width())},
        {lblAt, lblAt->sizeHint().width()},
        {cboEngines,
         std::max(scale.ToPixelsX(EnginesWidth), cboEngines->minimumSizeHint().width())},
        {cmdSearch, std::max(scale.ToPixelsX(SearchWidth), cmdSearch->sizeHint().width())},
    };
    int x = border_ + gap;
    for (const Slot& slot : row) {
        const bool isLabel = qobject_cast<QLabel*>(slot.widget) != nullptr;
        const int height = isLabel ? slot.widget->sizeHint().height() : rowHeight;
        slot.widget->setGeometry(x, border_ + (rowHeight - height) / 2, slot.width, height);
        x += slot.width + gap;
    }
    // The last gap is the room between the button and the frame.
    loadedWidth_ = x - gap + border_;
    setFixedSize(loadedWidth_, rowHeight + 2 * border_);
}

void frmSearch::Form_Load() {
    MakeAlwaysOnTop(AppSettings.AlwaysOnTop);
    LayOutControls();
    LoadHistoryList();
    LoadEnginesList();
}

HistoryListModel* frmSearch::HistoryModel() const {
    return qobject_cast<HistoryListModel*>(cboHistory->model());
}

void frmSearch::LoadHistoryList() {
    HistoryListModel* model = HistoryModel();
    model->Reload();
    // Filling an empty box selects its first entry; the search box starts with nothing
    // selected and an empty text field.
    cboHistory->setCurrentIndex(-1);
    // Nothing selected empties the field already, unless no entry was selected before;
    // laying out an empty field again costs as much as a line of text.
    if (!cboHistory->currentText().isEmpty())
        cboHistory->clearEditText();
}

void frmSearch::LoadEnginesList() {
    // All entries go in with one reset of the model: the box and its view react once, and
    // no item object is made per engine.
    engineModel_->Reload();
    const int selected = engineModel_->RowOf(FindDefaultEngine());
    keyword_->Choose(selected >= 0 ? selected : 0);
}

int frmSearch::EngineIndexOfEntry(int entry) const {
    return engineModel_->EngineIndex(entry);
}

void frmSearch::MakeAlwaysOnTop(bool on) {
    const platform::TwipsScale scale = WindowSystem().Twips();
    const QRect place = scale.Rect(AppSettings.LeftPos, AppSettings.TopPos, scale.ToTwipsX(width()),
                                   scale.ToTwipsY(height()));
    WindowSystem().PlaceTopmost(this, on, place);
    // Placing the strip also activates it: the user is about to type in it.
    if (isVisible() && presence_ == Presence::Shown)
        activateWindow();
}

void frmSearch::minimizeMe() {
    // The window icon, which the notification area or the window list shows from now on.
    RunAfterFirstFrame();
    suggestions_->Close();
    SaveSettings();
    presence_ = WindowSystem().TrayAvailable() ? Presence::InTray : Presence::InWindowList;
    if (presence_ == Presence::InWindowList) {
        // Without a notification area a hidden strip could not be reached again: it goes
        // into the desktop's window list instead, and coming back from there restores it.
        WindowSystem().SetSkipTaskbar(this, false);
        showMinimized();
    } else {
        hide();
    }
    Menu().SetStripShown(false);
    if (presence_ == Presence::InTray) {
        QIcon icon = windowIcon();
        if (icon.isNull())
            icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_ComputerIcon);
        tray_->Show(icon);
    }
}

void frmSearch::restoreMe() {
    const Presence before = std::exchange(presence_, Presence::Shown);
    if (before == Presence::InWindowList) {
        WindowSystem().SetSkipTaskbar(this, true);
        showNormal();
    } else {
        ShowWindow();
    }
    setFixedWidth(loadedWidth_);
    // Deliberate: the settings file is read again on every restore (it was saved when the
    // strip hid), so that a change made to it while the strip was hidden takes effect.
    LoadSettings();
    MoveToTwips(AppSettings.LeftPos, AppSettings.TopPos);
    FocusSearchBox();
    // A menu made yet shows "&Minimize" again; one made later starts so.
    if (menu_)
        menu_->SetStripShown(true);
    tray_->Remove();
}

bool frmSearch::IsPutAway() const {
    return presence_ != Presence::Shown;
}

void frmSearch::Exit() {
    if (unloaded_)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible())
            window->close();
    }
    Form_Unload();
    hide();
    QCoreApplication::quit();
}

void frmSearch::Form_Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    SaveSettings();
    tray_->Remove();
}

void frmSearch::closeEvent(QCloseEvent* event) {
    // The window manager closing the strip ends the program the way "E&xit" does.
    event->accept();
    Exit();
}

// ---------------------------------------------------------------------------------------
// MainWindowFace

double frmSearch::OuterWidthTwips() {
    return WindowSystem().Twips().ToTwipsX(width());
}

double frmSearch::LeftTwips() {
    return WindowSystem().Twips().ToTwipsX(WindowSystem().PlaceOf(this).x());
}

double frmSearch::TopTwips() {
    return WindowSystem().Twips().ToTwipsY(WindowSystem().PlaceOf(this).y());
}

double frmSearch::ScreenWidthTwips() {
    return WindowSystem().ScreenWidthTwips();
}

QIcon frmSearch::WindowIcon() {
    return windowIcon();
}

bool frmSearch::IsWebsiteSelected() {
    return cboEngines->currentIndex() + 1 == cboEngines->count();
}

void frmSearch::ShowWindow() {
    if (presence_ != Presence::Shown)
        return restoreMe();
    if (!shownOnce_) {
        // On the first run Load placed the strip while the settings were still zero, so it
        // would stay below other windows although the new settings say "always on top";
        // the stored setting is applied before the strip is first mapped.
        shownOnce_ = true;
        MakeAlwaysOnTop(AppSettings.AlwaysOnTop);
    }
    WindowSystem().SetSkipTaskbar(this, true);
    show();
    // A strip that is never exposed (placed off every screen) paints no first frame.
    if (!firstFrameWorkDone_)
        QTimer::singleShot(500, this, &frmSearch::RunAfterFirstFrame);
}

void frmSearch::LoadHistoryWhenShown() {
    if (isVisible() && presence_ == Presence::Shown) {
        // Read right after the first frame has gone to the screen (paintEvent). A strip
        // that is never exposed (placed off every screen) reads it a little later.
        historyWaitsForPaint_ = true;
        QTimer::singleShot(500, this, &frmSearch::ShowPendingHistory);
    } else {
        QTimer::singleShot(0, this, &frmSearch::ShowPendingHistory);
    }
}

void frmSearch::ShowPendingHistory() {
    historyWaitsForPaint_ = false;
    if (!HistoryPending())
        return;
    // The first frame is still in the connection's buffer, which the event loop sends when
    // it next waits: sent now, the strip is on screen while the file is read.
    WindowSystem().Flush();
    modSearch::ReadPendingHistory();
    // Refilling the box empties its field: whatever was typed meanwhile is put back.
    QLineEdit* field = cboHistory->lineEdit();
    const QString typed = field->text();
    const int cursor = field->cursorPosition();
    LoadHistoryList();
    if (!typed.isEmpty()) {
        field->setText(typed);
        field->setCursorPosition(cursor);
    }
}

void frmSearch::FocusSearchBox() {
    activateWindow();
    cboHistory->setFocus(Qt::OtherFocusReason);
}

void frmSearch::MoveToTwips(qint32 left, qint32 top) {
    WindowSystem().MoveTo(this, WindowSystem().Twips().ToPixels(left, top));
}

// ---------------------------------------------------------------------------------------
// Look and window state

void frmSearch::paintEvent(QPaintEvent* /*event*/) {
    // Queued: runs once this frame has been flushed to the screen.
    if (!firstFrameWorkDone_)
        QTimer::singleShot(0, this, &frmSearch::RunAfterFirstFrame);
    if (historyWaitsForPaint_) {
        historyWaitsForPaint_ = false;
        QTimer::singleShot(0, this, &frmSearch::ShowPendingHistory);
    }
    // The strip's thin frame: a dark outer line and a light inner one, each one pixel wide,
    // filled as four bars (a stroked outline costs the painter far more for the same pixels).
    QPainter painter(this);
    const auto outline = [&painter](const QRect& r, const QColor& color) {
        painter.fillRect(r.left(), r.top(), r.width(), 1, color);
        painter.fillRect(r.left(), r.bottom(), r.width(), 1, color);
        painter.fillRect(r.left(), r.top(), 1, r.height(), color);
        painter.fillRect(r.right(), r.top(), 1, r.height(), color);
    };
    outline(rect(), palette().color(QPalette::Shadow));
    outline(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Light));
}

void frmSearch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The user went to another window: the list under the search box goes with the strip.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        suggestions_->Close();
    if (event->type() == QEvent::WindowStateChange && presence_ == Presence::InWindowList &&
        !(windowState() & Qt::WindowMinimized)) {
        // The user brought the strip back from the window list.
        QTimer::singleShot(0, this, [this] {
            if (presence_ == Presence::InWindowList)
                restoreMe();
        });
    }
}
