// The program's one twips arithmetic: rounding half to even, twips per pixel of a screen,
// and places and sizes in pixels.

#include "platform/Twips.h"
#include "platform/TwipsScale.h"

#include <QTest>
#include <cmath>
#include <limits>

// Checks twips to pixel conversion, first as free functions given the twips per pixel, then
// through a scale object built from a screen's DPI. Qt Test calls the slot ending in _data first
// to fill a table, then runs the slot of the same name once for each row, fetching the cells by
// column name. The cases share no state, so their order does not matter. Resolutions are passed in
// as plain numbers, and no screen is queried.
class tst_Twips : public QObject {
    Q_OBJECT

  private slots:
    void pixelArithmetic_data();
    void pixelArithmetic();
    void roundClamped_data();
    void roundClamped();
    void perPixelForDpi_data();
    void perPixelForDpi();
    void scale_data();
    void scale();
};

void tst_Twips::pixelArithmetic_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    // A cell must have exactly its column's type, so the rows write 8145.0 and not 8145.
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("default place") << 5844 << 0 << 8145.0 << 330.0 << QRect(389, 0, 543, 22);
    // Places are cut toward zero, not floored: -100 / 15 is -6.67 and gives -6.
    QTest::newRow("left of the screen") << -100 << 0 << 8145.0 << 330.0 << QRect(-6, 0, 543, 22);
    QTest::newRow("above the screen") << 0 << -29 << 8145.0 << 330.0 << QRect(0, -1, 543, 22);
    // 8144.5 goes to the even 8144, and 8144 / 15 cuts to 542; rounding up to 8145 would give 543.
    // 329.5 goes to the even 330, which is 22 pixels.
    QTest::newRow("sizes rounded half to even first")
        << 0 << 0 << 8144.5 << 329.5 << QRect(0, 0, 542, 22);
}

void tst_Twips::pixelArithmetic() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QRect, pixels);
    QCOMPARE(twips::PixelRect(left, top, width, height, 15, 15), pixels);
}

void tst_Twips::roundClamped_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint32>("rounded");
    QTest::newRow("half down to even") << 2.5 << 2;
    QTest::newRow("half up to even") << 3.5 << 4;
    QTest::newRow("negative half") << -2.5 << -2;
    QTest::newRow("below half") << 1.49 << 1;
    // NaN has no nearest integer and compares false with both bounds, so its result of 0 needs a
    // row of its own.
    QTest::newRow("not a number") << std::nan("") << 0;
    QTest::newRow("above the range") << 1e12 << std::numeric_limits<qint32>::max();
    QTest::newRow("below the range") << -1e12 << std::numeric_limits<qint32>::min();
}

void tst_Twips::roundClamped() {
    QFETCH(double, value);
    QFETCH(qint32, rounded);
    QCOMPARE(twips::RoundClamped(value), rounded);
}

void tst_Twips::perPixelForDpi_data() {
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("perPixel");
    QTest::newRow("96") << 96.0 << 15;
    QTest::newRow("120") << 120.0 << 12;
    QTest::newRow("exact half to even") << 1440.0 / 12.5 << 12;
    // 1440 / 5000 is 0.288, which would round to 0; the result stays at least 1, so it can be
    // divided by.
    QTest::newRow("very high") << 5000.0 << 1;
    // A DPI of 0 gives the same 15 as 96 DPI.
    QTest::newRow("none reported") << 0.0 << 15;
}

void tst_Twips::perPixelForDpi() {
    QFETCH(double, dpi);
    QFETCH(int, perPixel);
    QCOMPARE(twips::PerPixelForDpi(dpi), perPixel);
}

// The scale a screen gives: its twips per pixel each way, and the same arithmetic as above
// at that many twips per pixel.
void tst_Twips::scale_data() {
    QTest::addColumn<double>("dpiX");
    QTest::addColumn<double>("dpiY");
    QTest::addColumn<int>("perPixelX");
    QTest::addColumn<int>("perPixelY");
    QTest::addColumn<QRect>("strip");
    QTest::addColumn<QPoint>("leftOfScreen");
    // The default place and the designed strip; -100, -29 twips off the top left corner.
    QTest::newRow("96 DPI") << 96.0 << 96.0 << 15 << 15 << QRect(389, 0, 543, 22) << QPoint(-6, -1);
    // 1440 / 192 = 7.5, an exact half: to the even 8, not 7.
    QTest::newRow("192 DPI") << 192.0 << 192.0 << 8 << 8 << QRect(730, 0, 1018, 41)
                             << QPoint(-12, -3);
    // Unequal resolutions show up a mix-up of the axes: 8145 / 15 is 543 across, 330 / 8 cuts to
    // 41 down.
    QTest::newRow("each way its own")
        << 96.0 << 192.0 << 15 << 8 << QRect(389, 0, 543, 41) << QPoint(-6, -3);
    QTest::newRow("none reported")
        << 0.0 << 0.0 << 15 << 15 << QRect(389, 0, 543, 22) << QPoint(-6, -1);
}

void tst_Twips::scale() {
    QFETCH(double, dpiX);
    QFETCH(double, dpiY);
    QFETCH(int, perPixelX);
    QFETCH(int, perPixelY);
    QFETCH(QRect, strip);
    QFETCH(QPoint, leftOfScreen);
    const platform::TwipsScale scale = platform::TwipsScale::ForDpi(dpiX, dpiY);
    QCOMPARE(scale, platform::TwipsScale(perPixelX, perPixelY));
    QCOMPARE(scale.Rect(5844, 0, 8145.0, 330.0), strip);
    QCOMPARE(scale.ToPixels(-100, -29), leftOfScreen);
    QCOMPARE(scale.ToPixels(QSize(8145, 330)), strip.size());
    // Pixels back to twips and again to pixels give the same pixels.
    QCOMPARE(scale.ToTwipsX(strip.width()), double(strip.width() * perPixelX));
    // Only this direction is lossless: at 8 twips per pixel, 41 pixels give 328 twips and 41
    // again, while the 330 twips they came from are not restored.
    QCOMPARE(scale.ToPixelsY(scale.ToTwipsY(strip.height())), strip.height());
}

QTEST_APPLESS_MAIN(tst_Twips)
#include "tst_Twips.moc"
