#pragma once

// A label that is clicked like a link: pure blue text, the pointing hand over it.

#include <QLabel>

namespace dialogs {

class LinkLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit LinkLabel(QWidget* parent);

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace dialogs
