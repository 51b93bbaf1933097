// The program's one twips arithmetic: rounding half to even, twips per pixel of a screen,
// and places and sizes in pixels.

#include "platform/Twips.h"

#include <QTest>
#include <cmath>
#include <limits>

class tst_Twips : public QObject {
    Q_OBJECT

  private slots:
    void pixelArithmetic_data();
    void pixelArithmetic();
    void roundToInt32_data();
    void roundToInt32();
    void perPixelForDpi_data();
    void perPixelForDpi();
};

void tst_Twips::pixelArithmetic_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("default place") << 5844 << 0 << 8145.0 << 330.0 << QRect(389, 0, 543, 22);
    QTest::newRow("left of the screen") << -100 << 0 << 8145.0 << 330.0 << QRect(-6, 0, 543, 22);
    QTest::newRow("above the screen") << 0 << -29 << 8145.0 << 330.0 << QRect(0, -1, 543, 22);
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

void tst_Twips::roundToInt32_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint32>("rounded");
    QTest::newRow("half down to even") << 2.5 << 2;
    QTest::newRow("half up to even") << 3.5 << 4;
    QTest::newRow("negative half") << -2.5 << -2;
    QTest::newRow("below half") << 1.49 << 1;
    QTest::newRow("not a number") << std::nan("") << 0;
    QTest::newRow("above the range") << 1e12 << std::numeric_limits<qint32>::max();
    QTest::newRow("below the range") << -1e12 << std::numeric_limits<qint32>::min();
}

void tst_Twips::roundToInt32() {
    QFETCH(double, value);
    QFETCH(qint32, rounded);
    QCOMPARE(twips::RoundToInt32(value), rounded);
}

void tst_Twips::perPixelForDpi_data() {
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("perPixel");
    QTest::newRow("96") << 96.0 << 15;
    QTest::newRow("120") << 120.0 << 12;
    QTest::newRow("exact half to even") << 1440.0 / 12.5 << 12;
    QTest::newRow("very high") << 5000.0 << 1;
    QTest::newRow("none reported") << 0.0 << 15;
}

void tst_Twips::perPixelForDpi() {
    QFETCH(double, dpi);
    QFETCH(int, perPixel);
    QCOMPARE(twips::PerPixelForDpi(dpi), perPixel);
}

QTEST_APPLESS_MAIN(tst_Twips)
#include "tst_Twips.moc"
