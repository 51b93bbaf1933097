#pragma once

// The strip's icon in the notification area. It holds a QSystemTrayIcon rather than being
// one, so the strip decides when it exists; only a double-click and the context request
// mean anything.

#include <QIcon>
#include <QObject>

class QSystemTrayIcon;

class TrayIcon final : public QObject {
    Q_OBJECT

  public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void Show(const QIcon& icon);
    // Removing an icon that is not there does nothing.
    void Remove();
    bool IsShown() const;

  signals:
    void DoubleClicked();
    // The menu is asked for when the right button is released, not while it is held.
    void MenuRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnContextRequest();

    QSystemTrayIcon* icon_ = nullptr;
    bool waitingForRelease_ = false;
};
