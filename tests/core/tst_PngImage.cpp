// The stored icons' reader: every form Qt writes reads back to the pixels Qt reads, the
// program's own form without libpng and the others through it; broken files and pictures
// over the size limit read as nothing.

#include "core/PngImage.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

using modSearch::DecodePng;

namespace {

// A picture that makes the writer use every row filter: smooth runs, edges and noise, and
// alpha from clear to opaque.
QImage Sample(QSize size, QImage::Format format) {
    QImage image(size, QImage::Format_ARGB32);
    quint32 noise = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            const int band = (x * 7 + y * 3) % 256;
            image.setPixel(x, y,
                           qRgba(band, y % 2 ? 255 - band : band / 2, int(noise >> 24),
                                 (x + y) % 5 == 0 ? 0 : 128 + (x % 128)));
        }
    }
    return image.convertToFormat(format);
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bytes with one byte changed at `at` (counted from the end when negative).
QByteArray Changed(QByteArray bytes, qsizetype at) {
    bytes[at < 0 ? bytes.size() + at : at] ^= 0x5A;
    return bytes;
}

} // namespace

class tst_PngImage : public QObject {
    Q_OBJECT

  private slots:
    void readsWhatQtReads_data() {
        QTest::addColumn<QByteArray>("png");
        QTest::newRow("RGBA, 16 x 16") << Png(Sample({16, 16}, QImage::Format_ARGB32));
        QTest::newRow("RGBA, 61 x 7") << Png(Sample({61, 7}, QImage::Format_ARGB32));
        QTest::newRow("RGB") << Png(Sample({33, 20}, QImage::Format_RGB32));
        QTest::newRow("one pixel") << Png(Sample({1, 1}, QImage::Format_ARGB32));
        QTest::newRow("256 x 256") << Png(Sample({256, 256}, QImage::Format_ARGB32));
        // A damaged chunk a reader may skip (Qt writes pHYs right after the header).
        const QByteArray rgba = Png(Sample({16, 16}, QImage::Format_ARGB32));
        QTest::newRow("damaged pHYs skipped") << Changed(rgba, 8 + 25 + 8 + 1);
        // Forms that go to Qt's reader.
        QTest::newRow("16 bits a sample") << Png(Sample({20, 12}, QImage::Format_RGBA64));
        QTest::newRow("palette") << Png(Sample({20, 12}, QImage::Format_Indexed8));
        QTest::newRow("grey") << Png(Sample({20, 12}, QImage::Format_Grayscale8));
        QTest::newRow("one bit") << Png(Sample({20, 12}, QImage::Format_Mono));
    }
    void readsWhatQtReads() {
        QFETCH(QByteArray, png);
        const QImage expected = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());
        const QImage read = DecodePng(png, 256);
        QCOMPARE(read.size(), expected.size());
        QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), expected);
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("png");
        const QByteArray good = Png(Sample({16, 16}, QImage::Format_ARGB32));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a PNG") << QByteArray("GIF89a not really");
        QTest::newRow("signature only") << good.first(8);
        QTest::newRow("cut short") << good.first(good.size() - 20);
        QTest::newRow("no end chunk") << good.first(good.size() - 12);
        QTest::newRow("header's checksum") << Changed(good, 8 + 8 + 2);
        QTest::newRow("data changed") << Changed(good, -20);
        QByteArray wide = Png(Sample({257, 2}, QImage::Format_ARGB32));
        QTest::newRow("wider than the limit") << wide;
        QTest::newRow("palette, over the limit") << Png(Sample({2, 300}, QImage::Format_Indexed8));
    }
    void refused() {
        QFETCH(QByteArray, png);
        QVERIFY(DecodePng(png, 256).isNull());
    }
};

QTEST_GUILESS_MAIN(tst_PngImage)

#include "tst_PngImage.moc"
