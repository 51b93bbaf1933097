#include "search/StripDrag.h"

#include "core/modSearch.h"
#include "platform/WindowSystem.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

StripDrag::StripDrag(QWidget* strip, std::function<void()> savePlace)
    : QObject(strip), strip_(strip), savePlace_(std::move(savePlace)) {}

void StripDrag::Watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool StripDrag::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return Press(static_cast<const QMouseEvent*>(event));
    case QEvent::MouseMove:
        return Move(static_cast<const QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return Release(static_cast<const QMouseEvent*>(event));
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool StripDrag::Press(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    // The strip's own move loop: it follows the pointer until the button is released,
    // which tells exactly when the drag has ended.
    // From where the strip really is: after a move the window manager refused without a
    // word, pos() still holds the place asked for.
    dragging_ = true;
    start_ = modSearch::WindowSystem().PlaceOf(strip_);
    offset_ = event->globalPosition().toPoint() - start_;
    return true;
}

bool StripDrag::Move(const QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return false;
    modSearch::WindowSystem().MoveTo(strip_, event->globalPosition().toPoint() - offset_);
    return true;
}

bool StripDrag::Release(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_)
        return false;
    dragging_ = false;
    SaveWhereTheDragEnded();
    return true;
}

void StripDrag::SaveWhereTheDragEnded() {
    // The window manager carries the last move out (or not) in its own time: the place is
    // asked of the display server once it has had a moment, and saved as it is then.
    const QPoint asked = strip_->pos();
    const QPoint start = start_;
    if (asked == start) { // a press without movement: no move to wait for
        savePlace_();
        return;
    }
    QTimer::singleShot(kWindowManagerAnswerMs, this, [this, asked, start] {
        if (dragging_)
            return; // a new drag has begun, and saves when it ends
        // Still where it started from, although asked elsewhere: the window manager
        // refused the move (sway does), and the stored place stays as it was.
        if (modSearch::WindowSystem().PlaceOf(strip_) == start)
            return;
        savePlace_();
    });
}
