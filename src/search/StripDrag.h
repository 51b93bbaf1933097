#pragma once

// Drags the strip: a left-button press on a watched widget (the strip's background and its
// labels) moves the strip with the pointer until the button is released, then saves the
// place the window manager gave it. The strip stays where it is until the pointer has gone
// a drag's distance, so that a click or a double click stays the strip's own; from there
// the window manager makes the drag where it offers to (as it drags a title bar: its own
// snapping, edges and pointer), the strip itself where it does not.

#include <QObject>
#include <QPoint>
#include <functional>

class QMouseEvent;
class QWidget;

class StripDrag final : public QObject {
    Q_OBJECT

  public:
    // How long a drag's end waits for the window manager's answer to its last move.
    static constexpr int kWindowManagerAnswerMs = 250;

    // `strip` is the window that moves; `savePlace` stores where it is, once a drag has
    // ended. Owned by the strip.
    StripDrag(QWidget* strip, std::function<void()> savePlace);

    // Left presses on `widget` drag the strip from then on; its other mouse events go on
    // to the widget and the filters installed before this one.
    void Watch(QWidget* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // True when the event was used.
    bool Press(const QMouseEvent* event);
    bool Move(const QMouseEvent* event);
    bool Release(const QMouseEvent* event);
    // The button is up: the drag is over, however it was made.
    void Finish();
    // Saves the place the window manager gave the strip, once it has had the time to
    // answer the last move; nothing when it refused the move. A press without movement
    // saves at once.
    void SaveWhereTheDragEnded(bool moved);

    enum class Drag {
        None,
        Pressed,      // the button down, the pointer not yet a drag's distance away
        Own,          // the strip follows the pointer
        WindowManager // the window manager moves the strip until the button is up
    };

    QWidget* strip_;
    std::function<void()> savePlace_;
    Drag drag_ = Drag::None;
    QPoint offset_;  // from the strip's corner to the pointer
    QPoint start_;   // where the strip was when the button went down
    QPoint pressed_; // where the pointer was then
};
