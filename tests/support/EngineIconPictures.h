#pragma once

// Engine icons for the window tests: icon files in the program's icons folder, and where a
// row's name starts in a picture of a list, to see that names with and without an icon
// stand in line.

#include "core/modSearch.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QTest>

namespace icon_test {

// A PNG in one bright colour, stored as `name` in the icons folder.
inline void StoreIcon(const QString& name, QColor color, QSize size = QSize(16, 16)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QVERIFY(QDir().mkpath(modSearch::IconsFolderPath()));
    QVERIFY(image.save(modSearch::IconsFolderPath() + QLatin1Char('/') + name, "PNG"));
}

// The first column of `area` in `picture` that holds a dark pixel of text; -1 when none
// does. The icons are bright colours, never dark.
inline int TextStart(const QImage& picture, const QRect& area) {
    const QRect inside = area & picture.rect();
    for (int x = inside.left(); x <= inside.right(); ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const QColor c = picture.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) < 110)
                return x;
        }
    }
    return -1;
}

// Whether `area` of `picture` holds a pixel of `color`.
inline bool Shows(const QImage& picture, const QRect& area, QColor color) {
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (picture.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

// Where each row's name starts in the opened list of `box`, in the list's device pixels.
// The highlighted row draws its name in the highlight's light colour: the list is opened
// twice, with the last and with the first row selected, and each row is read where it is
// not highlighted. Leaves the list closed and the first row selected.
inline QList<int> RowTextStarts(QComboBox* box) {
    QList<int> starts(box->count(), -1);
    for (const int selected : {box->count() - 1, 0}) {
        box->setCurrentIndex(selected);
        box->showPopup();
        QAbstractItemView* list = box->view();
        if (!QTest::qWaitForWindowExposed(list->window()))
            return {};
        const QImage rows = list->viewport()->grab().toImage();
        const qreal ratio = rows.devicePixelRatio();
        for (int row = 0; row < box->count(); ++row) {
            if (row == selected)
                continue;
            const QRect logical = list->visualRect(list->model()->index(row, 0));
            starts[row] = TextStart(rows, QRect(logical.topLeft() * ratio, logical.size() * ratio));
        }
        box->hidePopup();
    }
    return starts;
}

} // namespace icon_test
