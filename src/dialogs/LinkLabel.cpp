#include "dialogs/LinkLabel.h"

#include <QMouseEvent>

namespace dialogs {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The desktop's own link colour, so that the link reads on a dark theme as well; pure
    // blue where the palette has none.
    QPalette colours = palette();
    const QBrush link = colours.brush(QPalette::Link);
    colours.setColor(QPalette::WindowText, link.style() != Qt::NoBrush && link.color().isValid()
                                               ? link.color()
                                               : QColor(0, 0, 255));
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label before release is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace dialogs
