#include "search/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

FocusReturn::FocusReturn(QWidget* strip, std::function<void()> focusStrip)
    : QObject(strip), strip_(strip), focusStrip_(std::move(focusStrip)) {
    qApp->installEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::WindowActivate || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only the window that had the focus last hands it on when it closes: a pop-up, a
        // tip or a window hidden in the background takes nothing with it. (By the time a
        // window hears of its hiding it is no longer the active one.)
        if (widget->isWindow() && widget->windowType() != Qt::Popup &&
            widget->windowType() != Qt::ToolTip) {
            if (type == QEvent::WindowActivate)
                lastActive_ = widget;
            else if (widget == lastActive_ && widget != strip_)
                WindowClosed(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusReturn::WindowClosed(QWidget* window) {
    QPointer<QWidget> owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // After the close has run its course (a modal box's loop has returned, a dialog deleted
    // on close is gone), and only when no other window of the program took the focus.
    QTimer::singleShot(0, this, [this, owner] {
        QWidget* active = QApplication::activeWindow();
        if (active && active->isVisible() && active != owner)
            return;
        if (owner && owner != strip_) {
            if (owner->isVisible())
                owner->activateWindow();
        } else if (strip_->isVisible() && !strip_->isMinimized()) {
            // Whatever asked (a blank query's box, the options dialog), the next thing to
            // type is a search.
            focusStrip_();
        }
    });
}
