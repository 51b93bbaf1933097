// The strip's input: Enter searches from any control, the menu key opens the strip's menu,
// and the background and the labels open its menu on a right click and hide it on a double
// click (when the settings ask for it). Their left-button drags are StripDrag's. Also the
// menu itself, with its commands wired to the strip.

#include "core/modSearch.h"
#include "search/HistoryListModel.h"
#include "search/PopupMenu.h"
#include "search/StripCommands.h"
#include "search/StripSuggestions.h"
#include "search/TrayIcon.h"
#include "search/frmSearch.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace modSearch;

namespace {

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The Menu key and Shift+F10: the keyboard's way to the menu a right click opens.
bool IsMenuKey(const QEvent* event) {
    if (event->type() == QEvent::ContextMenu)
        return static_cast<const QContextMenuEvent*>(event)->reason() ==
               QContextMenuEvent::Keyboard;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

bool IsShiftDelete(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Delete &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

bool IsMouseEvent(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
    // The box takes the keys first (its field's focus proxy) and hands the field the ones
    // it does not use; Up and Down it would use itself, to step through its entries.
    if ((watched == cboHistory || watched == cboHistory->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        suggestions_->MatchCompleterToSetting();
        if (suggestions_->HandleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    if (IsEnterKey(event)) {
        if (watched == cboHistory->completer()->popup())
            cboHistory->completer()->popup()->hide();
        // Enter searches the entry highlighted in the list under the box, if any.
        if (const QString picked = suggestions_->Highlighted(); !picked.isEmpty())
            cboHistory->lineEdit()->setText(picked);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return true;
        if (key->modifiers() & Qt::ShiftModifier)
            SearchInPrivateWindow();
        else
            cmdSearch_Click();
        return true;
    }
    if (IsShiftDelete(event) && (watched == cboHistory || watched == cboHistory->lineEdit()) &&
        suggestions_->RemoveHighlightedEarlierSearch())
        return true;
    if (IsShiftDelete(event) &&
        (watched == cboHistory->view() || watched == cboHistory->completer()->popup()))
        return RemoveHighlightedEntry(static_cast<QAbstractItemView*>(watched));
    // The box's own list (its arrow, Alt+Down) opens where the suggestions are shown.
    if (watched == cboHistory->view() && event->type() == QEvent::Show)
        suggestions_->Close();
    if (IsMenuKey(event) && watched->isWidgetType() &&
        Controls().contains(static_cast<QWidget*>(watched))) {
        // The strip's menu, not the field's own edit menu (which stays on the right
        // click), from whichever control has the focus.
        ShowPopupMenuAtFocus();
        return true;
    }
    if ((watched == lblSearchFor || watched == lblAt) && IsMouseEvent(event)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            return StripMouseRelease(mouse);
        case QEvent::MouseButtonDblClick:
            return StripDoubleClick(mouse);
        default:
            return true; // a label uses no mouse event of its own
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmSearch::RemoveHighlightedEntry(QAbstractItemView* list) {
    const QModelIndex highlighted = list->currentIndex();
    if (!highlighted.isValid())
        return false;
    // The completer's list shows the matching entries only: its rows map to the box's.
    QModelIndex row = highlighted;
    if (auto* matches = qobject_cast<QAbstractProxyModel*>(list->model()))
        row = matches->mapToSource(highlighted);
    if (!row.isValid() || row.model() != cboHistory->model())
        return false;
    // The field keeps what it shows; the box would otherwise put another entry there when
    // its own current entry goes.
    QLineEdit* field = cboHistory->lineEdit();
    const QString shown = field->text();
    const int cursor = field->cursorPosition();
    const int place = highlighted.row();
    const int rowHeight = list->visualRect(highlighted).height();
    const bool allRowsShown = list->model()->rowCount() <= cboHistory->maxVisibleItems();
    HistoryModel()->RemoveRow(row.row());
    if (field->text() != shown) {
        field->setText(shown);
        field->setCursorPosition(cursor);
    }
    // The list stays open on the entry that took the removed one's place (the last one
    // when the removed one was last). The completer's list is made anew after a change.
    const int rows = list->model()->rowCount();
    if (rows > 0 && !list->currentIndex().isValid())
        list->setCurrentIndex(list->model()->index(std::min(place, rows - 1), 0));
    if (list == cboHistory->view()) {
        // The box's own list keeps its size by itself: it closes when it is empty, and
        // loses the removed row's height while it shows every row.
        if (rows == 0) {
            cboHistory->hidePopup();
        } else if (allRowsShown) {
            QWidget* popup = list->window();
            popup->resize(popup->width(), popup->height() - rowHeight);
        }
    }
    return true;
}

// The background uses its presses and moves: StripDrag takes the left button's, and the
// others open nothing until their release.
void frmSearch::mousePressEvent(QMouseEvent* /*event*/) {}

void frmSearch::mouseMoveEvent(QMouseEvent* /*event*/) {}

// The list under the search box would stay where the strip was.
void frmSearch::moveEvent(QMoveEvent* /*event*/) {
    suggestions_->Close();
}

void frmSearch::mouseReleaseEvent(QMouseEvent* event) {
    StripMouseRelease(event);
}

void frmSearch::mouseDoubleClickEvent(QMouseEvent* event) {
    StripDoubleClick(event);
}

bool frmSearch::StripMouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Opened once this release has been delivered: a menu opened in the middle of it
        // would take the release for a click on its first item.
        QTimer::singleShot(0, this, &frmSearch::ShowPopupMenu);
    }
    return true;
}

bool frmSearch::StripDoubleClick(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && AppSettings.DblClickMinimize)
        minimizeMe();
    return true;
}

void frmSearch::ShowPopupMenu() {
    Menu().Exec(QCursor::pos());
}

void frmSearch::ShowPopupMenuAtFocus() {
    QWidget* control = QApplication::focusWidget();
    if (control == cboHistory->lineEdit())
        control = cboHistory;
    if (!control || control->window() != this)
        control = cboHistory;
    // Right under the control, from its left edge, as a menu key opens menus elsewhere.
    Menu().Exec(control->mapToGlobal(QPoint(0, control->height())));
}

void frmSearch::cmdSearch_Click() {
    commands_->Search(false);
}

void frmSearch::SearchInPrivateWindow() {
    commands_->Search(true);
}

SuggestionList& frmSearch::Suggestions() {
    return suggestions_->List();
}

void frmSearch::WatchCompleterList() {
    // Enter in the completer's list searches, as it does in the field. Typing is what shows
    // the list, and the next key can be Enter in it: the list is watched from the first
    // text typed while there is something to offer.
    if (!completerWatched_ && cboHistory->count() > 0) {
        cboHistory->completer()->popup()->installEventFilter(this);
        completerWatched_ = true;
    }
}

PopupMenu& frmSearch::Menu() {
    if (menu_)
        return *menu_;
    menu_ = new PopupMenu(this);
    menu_->SetStripShown(presence_ == Presence::Shown);
    tray_->SetMenu(menu_->TrayMenu());
    connect(menu_->mnuManage, &QAction::triggered, this, [this] {
        if (optionsHandler_)
            optionsHandler_();
    });
    connect(menu_->mnuRestore, &QAction::triggered, this, &frmSearch::restoreMe);
    connect(menu_->mnuMinimize, &QAction::triggered, this, &frmSearch::minimizeMe);
    connect(menu_->mnuHelp, &QAction::triggered, this, [this] { commands_->OpenHelp(); });
    connect(menu_->mnuAbout, &QAction::triggered, this, [this] {
        if (aboutHandler_)
            aboutHandler_();
    });
    connect(menu_->mnuExit, &QAction::triggered, this, &frmSearch::Exit);
    return *menu_;
}

void frmSearch::SetOptionsHandler(std::function<void()> handler) {
    optionsHandler_ = std::move(handler);
}

void frmSearch::SetAboutHandler(std::function<void()> handler) {
    aboutHandler_ = std::move(handler);
}
