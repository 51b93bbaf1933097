#pragma once

// The strip's pop-up menu, mnuPopUp: never a menu bar, shown at the mouse pointer from the
// strip and from its notification-area icon. Exactly one of "&Restore" and "&Minimize" is
// visible: Minimize while the strip is shown, Restore while it is hidden.

#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QWidget;

class PopupMenu final : public QObject {
    Q_OBJECT

  public:
    explicit PopupMenu(QWidget* owner);
    ~PopupMenu() override;

    void SetStripShown(bool shown);
    // Shows the menu at `globalPos` and returns when it has closed (the chosen command has
    // been signalled by then).
    void Exec(const QPoint& globalPos);
    QMenu* Menu() const { return menu_; }
    // The same items in a menu of their own for the notification-area icon, which hands it
    // to hosts that draw it themselves; the strip's menu stays Qt's own.
    QMenu* TrayMenu() const { return trayMenu_; }

    QAction* mnuManage = nullptr;
    QAction* mnuRestore = nullptr;
    QAction* mnuMinimize = nullptr;
    QAction* mnuSep2 = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuSep = nullptr;
    QAction* mnuExit = nullptr;

  private:
    QMenu* menu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
};
