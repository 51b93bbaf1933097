#include "core/EngineIcons.h"

#include "core/modSearch.h"
#include "platform/IconFiles.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace modSearch {

namespace {

// Stored icons are checked to be at most this large when they are fetched; a file edited
// by hand is held to the same.
constexpr int MaxStoredIconSide = 256;

struct IconStore {
    QHash<QString, QIcon> icons; // by file name; a refused file keeps the blank icon
    int reads = 0;
};

IconStore& Store() {
    static IconStore store;
    return store;
}

// The picture in a stored icon file's bytes; null when they are no PNG, or one wider or
// higher than MaxStoredIconSide (known from its header, before any pixel is decoded).
QImage ReadStoredIcon(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    // Told the format: left to guess, the reader would load every image plugin to ask.
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    // In megabytes: a picture within the side limit takes a quarter of one.
    reader.setAllocationLimit(1);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > MaxStoredIconSide ||
        size.height() > MaxStoredIconSide)
        return {};
    return reader.read();
}

// The icon of a PNG file's bytes on the kept square; null when they are no PNG within the
// limits.
QIcon StoredIcon(const QByteArray& bytes) {
    const QImage image = ReadStoredIcon(bytes);
    if (image.isNull())
        return {};
    QIcon icon;
    if (image.width() == KeptIconSide / 2 && image.height() == KeptIconSide / 2) {
        // Most sites' icons: shown as they are at their own size (the strip's, at the
        // usual scale), and doubled by whole pixels on the kept square.
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(pixels));
        icon.addPixmap(QPixmap::fromImage(pixels.scaled(
            KeptIconSide, KeptIconSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        return icon;
    }
    // Any other size onto the kept square: a whole fraction of it by whole pixels, the
    // rest smoothed; a picture that is not square centred on it, the room around clear.
    const int longer = std::max(image.width(), image.height());
    const Qt::TransformationMode mode = longer < KeptIconSide && KeptIconSide % longer == 0
                                            ? Qt::FastTransformation
                                            : Qt::SmoothTransformation;
    const QImage fitted = image.scaled(KeptIconSide, KeptIconSide, Qt::KeepAspectRatio, mode);
    if (fitted.width() == KeptIconSide && fitted.height() == KeptIconSide) {
        icon.addPixmap(QPixmap::fromImage(fitted));
        return icon;
    }
    QImage square(KeptIconSide, KeptIconSide, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((KeptIconSide - fitted.width()) / 2, (KeptIconSide - fitted.height()) / 2,
                      fitted);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(square));
    return icon;
}

} // namespace

QIcon EngineIcon(const QString& name) {
    IconStore& store = Store();
    if (const auto kept = store.icons.constFind(name); kept != store.icons.constEnd())
        return *kept;
    QIcon icon = BlankEngineIcon();
    if (platform::IsIconFileName(name)) {
        ++store.reads;
        if (const QIcon stored = StoredIcon(platform::ReadIconFile(IconsFolderPath(), name));
            !stored.isNull())
            icon = stored;
    }
    store.icons.insert(name, icon);
    return icon;
}

QIcon BlankEngineIcon() {
    // One transparent picture for every row that has no icon.
    static const QIcon blank = [] {
        QPixmap pixmap(KeptIconSide, KeptIconSide);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    return blank;
}

int EngineIconSide(const QFont& font) {
    return std::max(1, int(std::floor(QFontMetricsF(font).height())));
}

void ForgetEngineIcon(const QString& name) {
    Store().icons.remove(name);
}

void ForgetEngineIcons() {
    Store().icons.clear();
    Store().reads = 0;
}

int EngineIconFileReads() {
    return Store().reads;
}

} // namespace modSearch
