#include "search/StripDrag.h"

#include "core/modSearch.h"
#include "platform/WindowSystem.h"

#include <QApplication>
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
    // Pressed again before the window manager's drag was seen to end: that drag is over,
    // and this one saves where both have taken the strip.
    Finish();
    // From where the strip really is: after a move the window manager refused without a
    // word, pos() still holds the place asked for.
    drag_ = Drag::Pressed;
    start_ = modSearch::WindowSystem().PlaceOf(strip_);
    pressed_ = event->globalPosition().toPoint();
    offset_ = pressed_ - start_;
    return true;
}

bool StripDrag::Move(const QMouseEvent* event) {
    if (drag_ == Drag::WindowManager)
        return true; // what reaches the program before the window manager takes the pointer
    if (drag_ == Drag::None)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: the drag is over all the same.
        Finish();
        return false;
    }
    const QPoint pointer = event->globalPosition().toPoint();
    if (drag_ == Drag::Pressed) {
        if ((pointer - pressed_).manhattanLength() < QApplication::startDragDistance())
            return true; // not a drag yet: the strip stays, the press may be a click
        // Handed over while the strip is still where the press found it: the window
        // manager keeps the point pressed under the pointer.
        if (modSearch::WindowSystem().StartWindowManagerMove(strip_, pressed_, [this] {
                if (drag_ == Drag::WindowManager)
                    Finish();
            })) {
            drag_ = Drag::WindowManager;
            return true;
        }
        drag_ = Drag::Own;
    }
    modSearch::WindowSystem().MoveTo(strip_, pointer - offset_);
    return true;
}

bool StripDrag::Release(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None)
        return false;
    Finish();
    return true;
}

void StripDrag::Finish() {
    if (drag_ == Drag::None)
        return;
    // A drag handed over went past a drag's distance: it moved, wherever the window
    // manager has put the strip by now.
    const bool moved =
        drag_ == Drag::WindowManager || (drag_ == Drag::Own && strip_->pos() != start_);
    drag_ = Drag::None;
    SaveWhereTheDragEnded(moved);
}

void StripDrag::SaveWhereTheDragEnded(bool moved) {
    if (!moved) { // a press without movement: no move to wait for
        savePlace_();
        return;
    }
    // The window manager carries the last move out (or not) in its own time: the place is
    // asked of the display server once it has had a moment, and saved as it is then.
    const QPoint start = start_;
    QTimer::singleShot(kWindowManagerAnswerMs, this, [this, start] {
        if (drag_ != Drag::None)
            return; // a new drag has begun, and saves when it ends
        // Still where it started from, although moved: the window manager refused the move
        // (sway does), and the stored place stays as it was.
        if (modSearch::WindowSystem().PlaceOf(strip_) == start)
            return;
        savePlace_();
    });
}
