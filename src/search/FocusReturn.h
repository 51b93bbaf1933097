#pragma once

// Gives the keyboard focus back when one of the program's windows closes. Some window
// managers (openbox among them) never give it to a window that stays out of the task bar,
// like the strip, so after a box or dialog closed no window would take typed keys. A box
// or dialog that belongs to a dialog gives the focus back to that dialog; one that belongs
// to the strip or stands on its own (the options dialog, the About box) gives it to the
// strip's search box.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class FocusReturn final : public QObject {
    Q_OBJECT

  public:
    // `strip` is the program's main window; `focusStrip` activates it and puts the focus in
    // its search box. Watches every window of the program from then on.
    FocusReturn(QWidget* strip, std::function<void()> focusStrip);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void WindowClosed(QWidget* window);

    QWidget* strip_;
    QPointer<QWidget> lastActive_;
    std::function<void()> focusStrip_;
};
