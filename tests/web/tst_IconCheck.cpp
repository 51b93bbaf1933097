/*
 * Runs web::CheckIcon and web::DataUrlBytes over bytes built in memory and compares the kept PNG
 * or the refusal text with a table. The helpers write pictures with Qt's image writers, join
 * one-image .ico files into a larger one and rewrite a PNG header with a matching check value. Qt
 * Test takes the rows a `_data` slot adds and hands them one at a time to the slot of the same
 * name. The last test chains the two functions: what is decoded from a data: address goes on to
 * the icon check.
 */
#include "web/IconCheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTest>
#include <QtEndian>

namespace {

// A picture of one colour in the given format, made here rather than kept as a file.
QByteArray Picture(int width, int height, const char* format, QColor colour = Qt::red) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Ends the whole run if the writer is missing or fails; otherwise empty or partial bytes would
    // reach the rows as if they were the picture.
    if (!QImageWriter(&buffer, format).write(image))
        qFatal("cannot write a %s picture for the test", format);
    return bytes;
}

// An .ico file holding several sizes, as sites serve favicon.ico: the directories of
// one-image files put together.
QByteArray IconFile(const QList<int>& sides) {
    // Three little-endian 16-bit words: zero, 1 for an icon, and the number of images.
    QByteArray header(6, '\0');
    qToLittleEndian<quint16>(1, header.data() + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(sides.size()), header.data() + 4);
    QByteArray entries;
    QByteArray images;
    // Image data begins after the header and one 16-byte entry per image: for four sides, 6 + 16 *
    // 4 = 70.
    const qsizetype firstImage = 6 + 16 * sides.size();
    for (int side : sides) {
        // The side doubles as the red value, so the colour of a kept icon tells which image it
        // came from even after scaling. Sides must stay within 255 for this.
        const QByteArray single = Picture(side, side, "ico", QColor(side, 0, 0));
        QByteArray entry = single.mid(6, 16);
        // The copied entry still holds the offset from its one-image file. The new one must be set
        // before this image is appended, while images.size() is where it will start: for two
        // sides, the first lies at 38 and the second at 38 plus the length of the first.
        qToLittleEndian<quint32>(static_cast<quint32>(firstImage + images.size()),
                                 entry.data() + 12);
        entries.append(entry);
        images.append(single.mid(6 + 16));
    }
    return header + entries + images;
}

// The smallest GIF: one white pixel.
const QByteArray OnePixelGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

// A PNG chunk's check value (CRC-32), for a header changed by hand.
quint32 Crc32(QByteArrayView bytes) {
    quint32 crc = 0xFFFFFFFF;
    for (char byte : bytes) {
        // Without the cast a signed char such as 0x89 would be widened with ones and spoil the
        // upper 24 bits.
        crc ^= static_cast<quint8>(byte);
        // 0U - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in just for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0U - (crc & 1)));
    }
    return ~crc;
}

// A PNG whose header says it is `side` x `side`, its pixels those of a 16 x 16 one.
QByteArray PngClaiming(quint32 side, const QByteArray& png) {
    // Writing to the copy detaches it, so the caller's PNG keeps its own header.
    QByteArray changed = png;
    qToBigEndian<quint32>(side, changed.data() + 16); // IHDR: width, height
    qToBigEndian<quint32>(side, changed.data() + 20);
    // The check value covers the chunk's type and its 13 data bytes, 17 from offset 12, and stands
    // right after them at 29. It has to be computed after both sides are written, or the header
    // would be wrong for its check value and not just for its size.
    qToBigEndian<quint32>(Crc32(QByteArrayView(changed).sliced(12, 17)), changed.data() + 29);
    return changed;
}

// A picture that does not compress, so that cutting it leaves its pixels unfinished.
QByteArray NoisePng(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on each run; the unsigned arithmetic below wraps by
    // definition.
    quint32 seed = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245 + 12345;
            image.setPixel(x, y, seed >> 8);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

} // namespace

class tst_IconCheck : public QObject {
    Q_OBJECT

  private slots:
    // A kept row has a valid size and an empty refusal. A refused row has QSize(), which is
    // invalid, and a red value that checks() does not reach.
    void checks_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("keptSize"); // invalid: refused
        QTest::addColumn<int>("red");        // of the kept icon's middle pixel: the image kept
        QTest::addColumn<QString>("refusal");

        QTest::newRow("PNG 16") << Picture(16, 16, "png") << QSize(16, 16) << 255 << QString();
        QTest::newRow("non-square PNG")
            << Picture(48, 16, "png") << QSize(48, 16) << 255 << QString();
        QTest::newRow("128 PNG scaled to 64")
            << Picture(128, 128, "png") << QSize(64, 64) << 255 << QString();
        // The longer side sets the scale: 64 / 200 = 0.32, and 100 * 0.32 = 32.
        QTest::newRow("wide BMP scaled keeping its shape")
            << Picture(200, 100, "bmp") << QSize(64, 32) << 255 << QString();
        QTest::newRow("JPEG") << Picture(32, 32, "jpeg") << QSize(32, 32) << 254 << QString();
        QTest::newRow("GIF") << OnePixelGif << QSize(1, 1) << 255 << QString();
        // 96 is over 64, so 48 is the largest that fits; it is kept unscaled, with red 48.
        QTest::newRow("ICO: the largest up to 64")
            << IconFile({16, 32, 48, 96}) << QSize(48, 48) << 48 << QString();
        // Either image would end as 64 x 64, so only the red value shows that 72 was taken and not
        // 90, which comes first.
        QTest::newRow("ICO: the smallest when all are larger")
            << IconFile({90, 72}) << QSize(64, 64) << 72 << QString();
        QTest::newRow("256 on a side")
            << Picture(256, 256, "png") << QSize(64, 64) << 255 << QString();

        const QString tooLarge = u"The site's icon is larger than 256 x 256 pixels."_qs;
        const QString damaged = u"The site's icon is damaged: it cannot be read as a picture."_qs;
        const QString notAPicture =
            u"The site's icon is not a picture Seekstrip reads (PNG, ICO, GIF, JPEG or BMP)."_qs;
        QTest::newRow("oversized: 300 x 300")
            << Picture(300, 300, "png") << QSize() << 0 << tooLarge;
        // Just 257 pixels in all, yet refused: the limit holds for each side, not for the area.
        QTest::newRow("oversized: 257 x 1") << Picture(257, 1, "png") << QSize() << 0 << tooLarge;
        // The pixels are still those of a 16 x 16 picture, so the size text, not the damaged one,
        // is expected on the strength of the header. At four bytes a pixel the claimed picture
        // would take 40 GB.
        QTest::newRow("header claims 100000 x 100000")
            << PngClaiming(100000, Picture(16, 16, "png")) << QSize() << 0 << tooLarge;
        QTest::newRow("header claims 0 x 0")
            << PngClaiming(0, Picture(16, 16, "png")) << QSize() << 0 << damaged;
        // The leading PNG is whole, so the length of the bytes alone has to cause this refusal.
        QTest::newRow("more than 64 KB")
            << Picture(16, 16, "png") + QByteArray(64 * 1024, '\0') << QSize() << 0
            << u"The site's icon is larger than 64 KB."_qs;
        const QByteArray noise = NoisePng(32);
        QTest::newRow("broken: PNG cut in its pixels")
            << noise.left(noise.size() / 2) << QSize() << 0 << damaged;
        // Twenty bytes hold the signature and the width but not the height. The format is
        // recognisable, hence "damaged" and not "not a picture".
        QTest::newRow("broken: PNG cut in its header") << noise.left(20) << QSize() << 0 << damaged;
        QTest::newRow("SVG")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                          "<script>alert(1)</script><rect width=\"16\" height=\"16\"/></svg>")
            << QSize() << 0 << notAPicture;
        QTest::newRow("an HTML page")
            << QByteArray("<html><body>Not found</body></html>") << QSize() << 0 << notAPicture;
        QTest::newRow("empty") << QByteArray() << QSize() << 0 << u"The site's icon is empty."_qs;
    }
    void checks() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, keptSize);
        QFETCH(int, red);
        QFETCH(QString, refusal);

        const web::CheckedIcon icon = web::CheckIcon(bytes);
        QCOMPARE(icon.refusal, refusal);
        // Ties the two results together: a refused icon brings no bytes, a kept one must.
        QCOMPARE(icon.png.isEmpty(), !keptSize.isValid());
        if (icon.png.isEmpty())
            return;
        // Whatever format came in, the kept icon is expected to start with the PNG signature.
        QVERIFY(icon.png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage kept = QImage::fromData(icon.png, "PNG");
        QCOMPARE(kept.size(), keptSize);
        // JPEG keeps a colour within a step or two.
        QVERIFY(qAbs(kept.pixelColor(kept.width() / 2, kept.height() / 2).red() - red) <= 2);
    }

    void readsDataAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("bytes"); // null: refused

        const QByteArray png = Picture(16, 16, "png");
        QTest::newRow("base64") << u"data:image/png;base64,"_qs +
                                       QString::fromLatin1(png.toBase64())
                                << png;
        // %0A is a line feed between two groups of four characters: the escape must be undone
        // before the base64 is read, and the break skipped. The capitals show that the marker's
        // case does not matter.
        QTest::newRow("BASE64 with line breaks escaped")
            << u"data:image/png;BASE64,"_qs + QString::fromLatin1(png.toBase64().insert(8, "%0A"))
            << png;
        QTest::newRow("percent-encoded")
            << u"data:image/png,"_qs + QString::fromLatin1(png.toPercentEncoding()) << png;
        // Text is returned as it stands; judging whether bytes are a picture is left to CheckIcon.
        QTest::newRow("no media type") << u"data:,abc"_qs << QByteArray("abc");
        QTest::newRow("broken base64") << u"data:image/png;base64,@@@@"_qs << QByteArray();
        QTest::newRow("no comma") << u"data:image/png;base64"_qs << QByteArray();
        QTest::newRow("not a data address") << u"https://example.com/i.png"_qs << QByteArray();
        // One byte over the limit once decoded.
        QTest::newRow("more than 64 KB")
            << u"data:;base64,"_qs + QString::fromLatin1(QByteArray(64 * 1024 + 1, 'a').toBase64())
            << QByteArray();
    }
    void readsDataAddresses() {
        QFETCH(QString, address);
        QFETCH(QByteArray, bytes);
        const std::optional<QByteArray> read = web::DataUrlBytes(QUrl(address));
        // Null, not empty, marks a refusal in the table, so isNull() is the test to use here.
        QCOMPARE(read.has_value(), !bytes.isNull());
        if (read)
            QCOMPARE(*read, bytes);
    }

    // An icon in a description's data: address is checked like a fetched one.
    void checksADataAddressIcon() {
        const QByteArray png = Picture(40, 20, "png");
        const std::optional<QByteArray> bytes = web::DataUrlBytes(
            QUrl(u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64())));
        // Leaves the test on failure, before the optional is dereferenced.
        QVERIFY(bytes);
        const web::CheckedIcon icon = web::CheckIcon(*bytes);
        QVERIFY2(icon.refusal.isEmpty(), qPrintable(icon.refusal));
        QCOMPARE(QImage::fromData(icon.png, "PNG").size(), QSize(40, 20));
    }
};

QTEST_GUILESS_MAIN(tst_IconCheck)
#include "tst_IconCheck.moc"
