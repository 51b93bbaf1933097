/*
 * Builds one set of actions and shows it through two menus, the strip's and the notification-area
 * icon's. The actions are created in the first menu and listed again in the second, so a change to
 * an action, such as SetStripShown's, appears in both.
 */
#include "search/PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

// A caption of "-" makes a separator; its object name is set like any other item's.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action =
        caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

PopupMenu::PopupMenu(QWidget* owner) : QObject(owner) {
    // No parent widget: a menu owned by the strip would be hidden along with it, and the
    // notification-area icon shows this menu while the strip is hidden.
    menu_ = new QMenu(QStringLiteral("PopUP"));
    menu_->setObjectName(QStringLiteral("mnuPopUp"));
    mnuManage = AddItem(menu_, "mnuManage", QStringLiteral("&Options..."));
    mnuRestore = AddItem(menu_, "mnuRestore", QStringLiteral("&Restore"));
    mnuMinimize = AddItem(menu_, "mnuMinimize", QStringLiteral("&Minimize"));
    mnuSep2 = AddItem(menu_, "mnuSep2", QStringLiteral("-"));
    mnuHelp = AddItem(menu_, "mnuHelp", QStringLiteral("Online Help..."));
    mnuAbout = AddItem(menu_, "mnuAbout", QStringLiteral("&About..."));
    mnuSep = AddItem(menu_, "mnuSep", QStringLiteral("-"));
    mnuExit = AddItem(menu_, "mnuExit", QStringLiteral("E&xit"));
    trayMenu_ = new QMenu(menu_->title());
    trayMenu_->setObjectName(QStringLiteral("mnuPopUpTray"));
    // Adds the same QAction objects, not copies; they still belong to menu_.
    trayMenu_->addActions(menu_->actions());
    SetStripShown(true);
}

// Neither menu has a parent to delete it, so both are deleted here, the one that only borrows the
// actions first.
PopupMenu::~PopupMenu() {
    delete trayMenu_;
    delete menu_;
}

void PopupMenu::SetStripShown(bool shown) {
    mnuMinimize->setVisible(shown);
    mnuRestore->setVisible(!shown);
}

void PopupMenu::Exec(const QPoint& globalPos) {
    menu_->exec(globalPos);
}
