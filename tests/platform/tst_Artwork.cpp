// The artwork compiled into the program: every icon size and the logo load at the size
// they are drawn for and show a picture, and the icon's compiled-in pixels are exactly its
// PNGs.

#include "platform/AboutBoxArt.h"
#include "platform/Artwork.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>

class ArtworkTest : public QObject {
    Q_OBJECT

  private slots:
    void picturesLoadAtTheirSize_data();
    void picturesLoadAtTheirSize();
    void iconPixelsAreThePngs();
};

namespace {

QImage EmbeddedIcon(int side) {
    for (int i = 0; i < platform::ProgramIconImagesCount; ++i) {
        const platform::EmbeddedImage& image = platform::ProgramIconImages[i];
        if (image.width == side)
            return QImage(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height,
                          QImage::Format_ARGB32_Premultiplied);
    }
    return {};
}

QString IconPng(int side) {
    return QStringLiteral(SEEKSTRIP_ASSETS "/seekstrip-%1.png").arg(side);
}

} // namespace

void ArtworkTest::picturesLoadAtTheirSize_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparentCorners");

    for (const int side : {16, 32, 48})
        QTest::addRow("icon %d", side) << QString::number(side) << QSize(side, side) << true;
    QTest::newRow("logo") << QString::fromLatin1(platform::LogoResource) << QSize(312, 72) << false;
}

void ArtworkTest::picturesLoadAtTheirSize() {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QFETCH(bool, transparentCorners);

    // An icon size by its side, from the program's icon; the logo from its resource.
    const QImage image = resource.startsWith(QLatin1Char(':'))
                             ? QImage(resource)
                             : platform::ProgramIcon().pixmap(size).toImage();
    QVERIFY2(!image.isNull(), qPrintable(resource));
    QCOMPARE(image.size(), size);

    // A real picture, not a blank: many colours, and (for the icons) a see-through
    // background so that the notification area's colour shows around the motif.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 20, qPrintable(QString::number(colours.size())));
    if (transparentCorners) {
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size.width() - 1, 0)), 0);
    }
}

void ArtworkTest::iconPixelsAreThePngs() {
    // Rebuilt from the PNGs by the build: a changed PNG must show in the program.
    for (const int side : {16, 32, 48}) {
        const QImage png =
            QImage(IconPng(side)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(!png.isNull(), qPrintable(IconPng(side)));
        QCOMPARE(EmbeddedIcon(side), png);
    }
}

QTEST_MAIN(ArtworkTest)

#include "tst_Artwork.moc"
