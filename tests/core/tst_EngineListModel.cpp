// The engine lists' icons: which file each row shows, read when, and shared by whom.

#include "CoreFixture.h"
#include "EngineIconPictures.h"
#include "core/EngineIcons.h"
#include "core/EngineListModel.h"

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <memory>

using namespace modSearch;

namespace {

const QColor Red(255, 0, 0);

void StoreIcon(const QString& name, QSize size = QSize(16, 16), QColor color = Red) {
    icon_test::StoreIcon(name, color, size);
}

SearchEngine Engine(const QString& name, const QString& iconFile = {}) {
    SearchEngine engine{name, QStringLiteral("http://") + name + QStringLiteral(".example/?q="),
                        QString()};
    engine.IconFile = iconFile;
    return engine;
}

QIcon IconOf(const EngineListModel& model, int row) {
    return model.data(model.index(row), Qt::DecorationRole).value<QIcon>();
}

bool IsBlank(const QIcon& icon) {
    return icon.cacheKey() == BlankEngineIcon().cacheKey();
}

// A red picture of `size` as a PNG file's bytes, in the form `format` gives the writer.
QByteArray RedPng(QSize size, QImage::Format format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(format).save(&buffer, "PNG");
    return png;
}

// A PNG chunk: its length, type, data and CRC-32 (the one zlib and PNG use).
QByteArray Chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    return bigEndian(quint32(data.size())) + body + bigEndian(crc);
}

// A valid 16 x 16 red RGB PNG whose compressed data goes on past its rows, as some
// writers leave it: libpng shows it.
QByteArray RedPngWithDataAfterRows() {
    QByteArray rows;
    for (int y = 0; y < 16; ++y) {
        rows += '\0'; // no filter
        for (int x = 0; x < 16; ++x)
            rows += QByteArray("\xff\x00\x00", 3);
    }
    const QByteArray header("\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 13);
    // qCompress puts the size in front of the zlib stream.
    const QByteArray compressed = qCompress(rows + QByteArray(40, '\0')).sliced(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", compressed) +
           Chunk("IEND", {});
}

// The colour in the middle of the icon as it is drawn at `side` pixels.
QColor Middle(const QIcon& icon, int side = 16) {
    return icon.pixmap(side, side).toImage().pixelColor(side / 2, side / 2);
}

} // namespace

class tst_EngineListModel : public QObject {
    Q_OBJECT

    std::unique_ptr<CoreFixture> core;

  private slots:
    void init() { core = std::make_unique<CoreFixture>(); }
    void cleanup() { core.reset(); }

    void decoration_data() {
        QTest::addColumn<QString>("iconFile");
        QTest::addColumn<bool>("fileStored");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("reads");
        QTest::newRow("with icon") << u"a.example.png"_qs << true << true << 1;
        QTest::newRow("without icon") << QString() << false << false << 0;
        QTest::newRow("missing file") << u"gone.example.png"_qs << false << false << 1;
        // A hand-edited line may name a path or a file the program would never write: it
        // is not even read.
        QTest::newRow("path refused") << u"../a.example.png"_qs << false << false << 0;
        QTest::newRow("capitals refused") << u"A.example.PNG"_qs << false << false << 0;
    }

    void decoration() {
        QFETCH(QString, iconFile);
        QFETCH(bool, fileStored);
        QFETCH(bool, shown);
        QFETCH(int, reads);
        if (fileStored)
            StoreIcon(iconFile);
        // Beside the folder, where a path would lead.
        StoreIcon(u"../a.example.png"_qs);
        Engines = {Engine(u"one"_qs, iconFile)};
        EngineListModel model(EngineListModel::Rows::UsableThenWebsite);
        model.Reload();
        const QIcon icon = IconOf(model, 0);
        QVERIFY(!icon.isNull());
        QCOMPARE(IsBlank(icon), !shown);
        QCOMPARE(Middle(icon) == Red, shown);
        // Blank or not, every row's icon takes the same room: the names stay in line.
        QCOMPARE(icon.actualSize(QSize(16, 16)), QSize(16, 16));
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), u"one"_qs);
        QCOMPARE(EngineIconFileReads(), reads);
        // The Website item: the blank icon and its name.
        QVERIFY(IsBlank(IconOf(model, 1)));
        QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), u"Website"_qs);
        // Asked again, nothing is read again.
        IconOf(model, 0);
        QCOMPARE(EngineIconFileReads(), reads);
    }

    // Not square, larger than kept, or no PNG: each on the same square, or the blank.
    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("bytes"); // instead of a picture of `size`
        QTest::addColumn<bool>("shown");
        QTest::newRow("16 x 16") << QSize(16, 16) << QByteArray() << true;
        QTest::newRow("wide, 64 x 16") << QSize(64, 16) << QByteArray() << true;
        QTest::newRow("256 x 256") << QSize(256, 256) << QByteArray() << true;
        QTest::newRow("larger than stored icons") << QSize(257, 20) << QByteArray() << false;
        QTest::newRow("no PNG") << QSize() << QByteArray("GIF89a not really") << false;
        QByteArray png;
        {
            QImage red(16, 16, QImage::Format_ARGB32);
            red.fill(Red);
            QBuffer buffer(&png);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
        }
        QTest::newRow("PNG cut short") << QSize() << png.first(png.size() - 20) << false;
        QTest::newRow("PNG as a file") << QSize() << png << true;
        QTest::newRow("empty file") << QSize() << QByteArray("") << false;
        // Forms a file edited by hand may hold: each shown as any reader shows it.
        QTest::newRow("palette") << QSize() << RedPng({20, 12}, QImage::Format_Indexed8) << true;
        QTest::newRow("16 bits a sample")
            << QSize() << RedPng({20, 12}, QImage::Format_RGBA64) << true;
        QTest::newRow("compressed data after the rows")
            << QSize() << RedPngWithDataAfterRows() << true;
        QTest::newRow("palette, over the limit")
            << QSize() << RedPng({2, 300}, QImage::Format_Indexed8) << false;
        QByteArray jpeg;
        {
            QImage red(16, 16, QImage::Format_RGB32);
            red.fill(Red);
            QBuffer buffer(&jpeg);
            QVERIFY(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "JPEG"));
        }
        QTest::newRow("JPEG named .png") << QSize() << jpeg << false;
    }

    void pictures() {
        QFETCH(QSize, size);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        if (size.isValid()) {
            StoreIcon(u"site.png"_qs, size);
        } else {
            QVERIFY(QDir().mkpath(IconsFolderPath()));
            CoreFixture::Write(IconsFolderPath() + u"/site.png"_qs, bytes);
        }
        Engines = {Engine(u"one"_qs, u"site.png"_qs)};
        EngineListModel model(EngineListModel::Rows::Named);
        model.Reload();
        const QIcon icon = IconOf(model, 0);
        QCOMPARE(IsBlank(icon), !shown);
        QCOMPARE(icon.actualSize(QSize(32, 32)), QSize(32, 32));
        QCOMPARE(Middle(icon, 32) == Red, shown);
        if (shown && size.width() > size.height()) {
            // Centred, with the room above and below left clear.
            QCOMPARE(icon.pixmap(32, 32).toImage().pixelColor(16, 0).alpha(), 0);
        }
    }

    // A 16-pixel icon, as most sites' are: shown as it is at 16 pixels, and by whole
    // pixels at 32, never blurred.
    void sixteenPixelIconsStaySharp() {
        QImage checks(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        QVERIFY(QDir().mkpath(IconsFolderPath()));
        QVERIFY(checks.save(IconsFolderPath() + u"/site.png"_qs, "PNG"));
        Engines = {Engine(u"one"_qs, u"site.png"_qs)};
        EngineListModel model(EngineListModel::Rows::Named);
        model.Reload();
        const QIcon icon = IconOf(model, 0);
        QCOMPARE(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32), checks);
        QCOMPARE(icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
                 checks.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }

    // Engines of one site name one file: it is read once and shown by both rows.
    void oneFileSharedByEngines() {
        StoreIcon(u"site.png"_qs);
        Engines = {Engine(u"one"_qs, u"site.png"_qs), Engine(u"two"_qs, u"site.png"_qs)};
        EngineListModel strip(EngineListModel::Rows::UsableThenWebsite);
        EngineListModel dialog(EngineListModel::Rows::Named);
        strip.Reload();
        dialog.Reload();
        const QIcon first = IconOf(strip, 0);
        QCOMPARE(IconOf(strip, 1).cacheKey(), first.cacheKey());
        QCOMPARE(IconOf(dialog, 1).cacheKey(), first.cacheKey());
        QCOMPARE(EngineIconFileReads(), 1);
    }

    // Held back, as the strip holds them until its first frame: no file is read, and the
    // views hear of the icons when they are let through.
    void iconsHeldBackReadNothing() {
        StoreIcon(u"site.png"_qs);
        Engines = {Engine(u"one"_qs, u"site.png"_qs)};
        EngineListModel model(EngineListModel::Rows::UsableThenWebsite);
        model.SetIconsShown(false);
        model.Reload();
        QVERIFY(IsBlank(IconOf(model, 0)));
        QCOMPARE(EngineIconFileReads(), 0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.SetIconsShown(true);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 0);
        QCOMPARE(changed[0][1].toModelIndex().row(), 1);
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{Qt::DecorationRole});
        QCOMPARE(Middle(IconOf(model, 0)), Red);
    }

    // A file stored anew (a fetch of the missing icons) shows after ReloadIcons.
    void reloadIconsReadsTheNewFile() {
        Engines = {Engine(u"one"_qs, u"site.png"_qs)};
        EngineListModel model(EngineListModel::Rows::Named);
        model.Reload();
        QVERIFY(IsBlank(IconOf(model, 0)));
        StoreIcon(u"site.png"_qs, QSize(16, 16), Qt::blue);
        QVERIFY(IsBlank(IconOf(model, 0)));
        model.ReloadIcons();
        QCOMPARE(Middle(IconOf(model, 0)), QColor(Qt::blue));
        QCOMPARE(EngineIconFileReads(), 2);
    }
};

QTEST_MAIN(tst_EngineListModel)
#include "tst_EngineListModel.moc"
