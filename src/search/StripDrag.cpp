#include "search/StripDrag.h"

#include "core/modSearch.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

StripDrag::StripDrag(QWidget* strip, std::function<void()> savePlace)
    : QObject(strip), strip_(strip), savePlace_(std::move(savePlace)),
      buttonWatch_(new QTimer(this)) {
    buttonWatch_->setInterval(kButtonWatchMs);
    connect(buttonWatch_, &QTimer::timeout, this, [this] {
        if (!modSearch::WindowSystem().PointerNow().leftButtonDown)
            Finish();
    });
}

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
    // Pressed again before the button's watch saw the last drag's release: that drag is
    // over (its watch stopped, the pointer let go), and this one saves where both have
    // taken the strip.
    Finish();
    // The strip's own move loop first: a click or a double click stays the strip's, and the
    // window manager is asked to take the drag only once the pointer has gone as far as a
    // drag must. From where the strip really is: after a move the window manager refused
    // without a word, pos() still holds the place asked for.
    drag_ = Drag::Own;
    mayHandOver_ = true;
    start_ = modSearch::WindowSystem().PlaceOf(strip_);
    pressed_ = event->globalPosition().toPoint();
    offset_ = pressed_ - start_;
    return true;
}

bool StripDrag::Move(const QMouseEvent* event) {
    if (drag_ == Drag::WindowManager)
        return true; // what reaches the program before the window manager takes the pointer
    if (drag_ != Drag::Own)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere (a window manager that took the pointer for a moment):
        // the drag is over all the same.
        Finish();
        return false;
    }
    const QPoint pointer = event->globalPosition().toPoint();
    modSearch::WindowSystem().MoveTo(strip_, pointer - offset_);
    if (mayHandOver_ && (pointer - pressed_).manhattanLength() >= QApplication::startDragDistance())
        HandOver(pointer);
    return true;
}

void StripDrag::HandOver(const QPoint& pointer) {
    mayHandOver_ = false;
    if (!modSearch::WindowSystem().StartWindowManagerMove(strip_, pointer))
        return; // no such window manager: the strip goes on moving itself
    drag_ = Drag::WindowManager;
    buttonWatch_->start();
    QTimer::singleShot(kHandOverMs, this, [this] {
        if (drag_ != Drag::WindowManager || !modSearch::WindowSystem().TakePointerIfFree(strip_))
            return;
        // The window manager said yes but never took the pointer: the strip goes on with
        // its own drag, under the pointer where it was taken. The button stays watched, in
        // case a compositor does make the move after all and the release never comes here.
        holdsPointer_ = true;
        drag_ = Drag::Own;
    });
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
    const bool moved = drag_ == Drag::WindowManager || strip_->pos() != start_;
    drag_ = Drag::None;
    mayHandOver_ = false;
    buttonWatch_->stop();
    if (std::exchange(holdsPointer_, false))
        modSearch::WindowSystem().ReleasePointer();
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
