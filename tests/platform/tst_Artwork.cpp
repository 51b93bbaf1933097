// The artwork compiled into the program: every icon size and the logo load from the
// resources the windows use, at the size they are drawn for, and show a picture.

#include "platform/Artwork.h"

#include <QImage>
#include <QSet>
#include <QTest>

class ArtworkTest : public QObject {
    Q_OBJECT

  private slots:
    void picturesLoadAtTheirSize_data();
    void picturesLoadAtTheirSize();
};

void ArtworkTest::picturesLoadAtTheirSize_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparentCorners");

    QTest::newRow("icon 16") << platform::Icon16Resource << QSize(16, 16) << true;
    QTest::newRow("icon 32") << platform::Icon32Resource << QSize(32, 32) << true;
    QTest::newRow("icon 48") << platform::Icon48Resource << QSize(48, 48) << true;
    QTest::newRow("logo") << platform::LogoResource << QSize(312, 72) << false;
}

void ArtworkTest::picturesLoadAtTheirSize() {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QFETCH(bool, transparentCorners);

    const QImage image(resource);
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

QTEST_GUILESS_MAIN(ArtworkTest)

#include "tst_Artwork.moc"
