#include "core/EngineIcons.h"

#include "core/PngImage.h"
#include "core/modSearch.h"
#include "platform/IconFiles.h"

#include <QFontMetricsF>
#include <QHash>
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

// The picture of a PNG file's bytes on the kept square; null when they are no PNG within
// the limits.
QImage DecodeStoredIcon(const QByteArray& bytes) {
    const QImage image = DecodePng(bytes, MaxStoredIconSide);
    if (image.isNull())
        return {};
    // A 16-pixel icon doubled by whole pixels stays sharp; any other size is smoothed.
    const int longer = std::max(image.width(), image.height());
    const Qt::TransformationMode mode = longer < KeptIconSide && KeptIconSide % longer == 0
                                            ? Qt::FastTransformation
                                            : Qt::SmoothTransformation;
    const QImage fitted = image.scaled(KeptIconSide, KeptIconSide, Qt::KeepAspectRatio, mode);
    if (fitted.width() == KeptIconSide && fitted.height() == KeptIconSide)
        return fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A picture that is not square is centred on a clear square.
    QImage square(KeptIconSide, KeptIconSide, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((KeptIconSide - fitted.width()) / 2, (KeptIconSide - fitted.height()) / 2,
                      fitted);
    return square;
}

} // namespace

QIcon EngineIcon(const QString& name) {
    IconStore& store = Store();
    if (const auto kept = store.icons.constFind(name); kept != store.icons.constEnd())
        return *kept;
    QIcon icon = BlankEngineIcon();
    if (platform::IsIconFileName(name)) {
        ++store.reads;
        const QImage picture = DecodeStoredIcon(platform::ReadIconFile(IconsFolderPath(), name));
        if (!picture.isNull())
            icon = QIcon(QPixmap::fromImage(picture));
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
