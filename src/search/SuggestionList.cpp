#include "search/SuggestionList.h"

#include <QScreen>
#include <QStringListModel>
#include <algorithm>

SuggestionList::SuggestionList(QWidget* anchor, QWidget* owner)
    : QListView(owner), anchor_(anchor), entries_(new QStringListModel(this)) {
    // A tool tip's window: no frame, above every other window (the strip is always on top),
    // and never activated, so that the search box keeps the focus while it shows.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("lstSuggestions"));
    setAccessibleName(QStringLiteral("Suggestions"));
    setModel(entries_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMouseTracking(true);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit Picked(index.data().toString());
    });
    // The pointer highlights the entry under it, as the search box's own list does.
    connect(this, &QListView::entered, this, &SuggestionList::Highlight);
}

void SuggestionList::ShowEntries(const QStringList& history, const QStringList& suggestions) {
    QStringList rows = history.mid(0, MaxHistoryRows);
    firstSuggestion_ = int(rows.size());
    for (const QString& suggestion : suggestions) {
        if (!rows.contains(suggestion))
            rows.append(suggestion);
    }
    if (rows.isEmpty()) {
        Close();
        return;
    }
    Highlight(QModelIndex());
    // Most keys leave the entries as they were: the list is then left as it stands.
    if (isVisible() && rows == entries_->stringList())
        return;
    entries_->setStringList(rows);
    PlaceUnderAnchor();
    // Shown anew after each close: a new tool tip window is mapped above all others.
    if (!isVisible())
        show();
}

void SuggestionList::Close() {
    hide();
    entries_->setStringList({});
    firstSuggestion_ = 0;
}

bool SuggestionList::HandleKey(int key) {
    if (!isVisible())
        return false;
    const int rows = entries_->rowCount();
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (key) {
    case Qt::Key_Down:
        // From the last entry back to none: the typed text alone, as a browser's list does.
        Highlight(row + 1 < rows ? entries_->index(row + 1) : QModelIndex());
        return true;
    case Qt::Key_Up:
        Highlight(row < 0 ? entries_->index(rows - 1)
                          : (row > 0 ? entries_->index(row - 1) : QModelIndex()));
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        return false;
    }
}

void SuggestionList::Highlight(const QModelIndex& index) {
    // No index clears the highlight too, which setCurrentIndex alone would leave drawn.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString SuggestionList::Highlighted() const {
    return isVisible() && currentIndex().isValid() ? currentIndex().data().toString() : QString();
}

int SuggestionList::HighlightedRow() const {
    return isVisible() && currentIndex().isValid() ? currentIndex().row() : -1;
}

void SuggestionList::HighlightRow(int row) {
    Highlight(row >= 0 && row < entries_->rowCount() ? entries_->index(row) : QModelIndex());
}

QStringList SuggestionList::Entries() const {
    return entries_->stringList();
}

void SuggestionList::PlaceUnderAnchor() {
    const int rows = entries_->rowCount();
    const int rowHeight = sizeHintForRow(0);
    const int frame = 2 * frameWidth();
    QPoint place = anchor_->mapToGlobal(QPoint(0, anchor_->height()));
    // As wide as the box, wider for a long entry up to twice that; longer ones are elided.
    const int width =
        std::clamp(sizeHintForColumn(0) + frame, anchor_->width(), 2 * anchor_->width());
    const QSize size(width, rows * rowHeight + frame);
    // Above the box when the screen has no room under it (a strip at the screen's bottom).
    if (const QScreen* screen = anchor_->screen()) {
        const QRect room = screen->availableGeometry();
        if (place.y() + size.height() > room.bottom() + 1)
            place.setY(anchor_->mapToGlobal(QPoint(0, 0)).y() - size.height());
        place.setX(std::clamp(place.x(), room.left(),
                              std::max(room.left(), room.right() + 1 - size.width())));
    }
    setGeometry(QRect(place, size));
}
