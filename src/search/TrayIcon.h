#pragma once

// The strip's icon in the notification area. It holds a QSystemTrayIcon rather than being
// one, so the strip decides when it exists. A click (a single one too, which is what a
// StatusNotifierItem host sends as Activate) asks for the strip back; the context request
// asks for the menu. The menu is also handed to the icon itself, so that Qt exports it to
// hosts that draw the menu themselves (StatusNotifierItem over D-Bus).

#include <QIcon>
#include <QObject>
#include <QTimer>

class QMenu;
class QSystemTrayIcon;

class TrayIcon final : public QObject {
    Q_OBJECT

  public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // The menu given to hosts that show it themselves; set before the icon is first shown.
    void SetMenu(QMenu* menu);
    void Show(const QIcon& icon);
    // Removing an icon that is not there does nothing.
    void Remove();
    bool IsShown() const;

  signals:
    // A click (once the double-click time has passed without a second one) or a
    // double-click with the left button, or Activate from the host.
    void Activated();
    // The menu is asked for when the right button is released, not while it is held.
    void MenuRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnContextRequest();
    void WatchEvents(bool watch);

    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QTimer clickTimer_; // a single click, once it has not become a double-click
    bool watching_ = false;
    bool waitingForRelease_ = false;
};
