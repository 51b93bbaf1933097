#pragma once

// Drags the strip: a left-button press on a watched widget (the strip's background and its
// labels) moves the strip with the pointer until the button is released, then saves the
// place the window manager gave it. The window manager makes the drag where it offers to
// (as it drags a title bar: its own snapping, edges and pointer), the strip itself where
// it does not.

#include <QObject>
#include <QPoint>
#include <functional>

class QMouseEvent;
class QTimer;
class QWidget;

class StripDrag final : public QObject {
    Q_OBJECT

  public:
    // How long a drag's end waits for the window manager's answer to its last move.
    static constexpr int kWindowManagerAnswerMs = 250;
    // How often the button is looked at once the drag is handed over: the program gets no
    // events while the window manager drags, not even the release.
    static constexpr int kButtonWatchMs = 30;
    // How long after the hand-over the window manager must hold the pointer; one that has
    // not taken it by then will not move the strip, which goes on moving itself.
    static constexpr int kHandOverMs = 100;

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
    // Past the drag distance, the pointer at `pointer`: the window manager is asked to take
    // the drag over.
    void HandOver(const QPoint& pointer);
    // The button is up: the drag is over, however it was made.
    void Finish();
    // Saves the place the window manager gave the strip, once it has had the time to
    // answer the last move; nothing when it refused the move. A press without movement
    // saves at once.
    void SaveWhereTheDragEnded(bool moved);

    enum class Drag { None, Own, WindowManager };

    QWidget* strip_;
    std::function<void()> savePlace_;
    Drag drag_ = Drag::None;
    QPoint offset_;             // from the strip's corner to the pointer
    QPoint start_;              // where the strip was when the button went down
    QPoint pressed_;            // where the pointer was then
    bool mayHandOver_ = false;  // the window manager has not been asked to take this drag
    bool holdsPointer_ = false; // the strip took the pointer back from the window manager
    QTimer* buttonWatch_;
};
