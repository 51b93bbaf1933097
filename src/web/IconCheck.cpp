#include "web/IconCheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace web {

namespace {

// Kept icons are at most this large on a side: the lists draw them at 16 to 32 pixels,
// twice that on a screen at 192 DPI.
constexpr int KeptIconSide = 64;
// What a decoder may allocate for one image, in MB: a 256 x 256 image takes 0.25 MB, so a
// decoder that asks for more was lied to by its file.
constexpr int DecodeAllocationLimitMb = 4;

CheckedIcon Refuse(const char* sentence) {
    return {QByteArray(), QString::fromUtf8(sentence)};
}

// Formats read from the content, never from a name or a Content-Type the site sent. SVG
// is none of them: a drawing from the web may hold scripts and fetch other files.
bool IsAcceptedFormat(const QByteArray& format) {
    return format == "png" || format == "ico" || format == "cur" || format == "gif" ||
           format == "jpeg" || format == "jpg" || format == "bmp";
}

bool IsAcceptedSize(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= MaxIconSide &&
           size.height() <= MaxIconSide;
}

// An .ico file holds the same icon in several sizes: the largest up to KeptIconSide, else
// the smallest, read from its directory, before any pixel is decoded.
void PickIcoImage(QImageReader& reader) {
    const int count = reader.imageCount();
    if (count <= 1)
        return;
    int best = 0;
    int bestSide = -1;
    for (int i = 0; i < count && i < 64; ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QSize size = reader.size();
        const int side = std::max(size.width(), size.height());
        const bool better =
            bestSide < 0 ||
            (side <= KeptIconSide && (bestSide > KeptIconSide || side > bestSide)) ||
            (side > KeptIconSide && bestSide > KeptIconSide && side < bestSide);
        if (size.isValid() && better) {
            best = i;
            bestSide = side;
        }
    }
    reader.jumpToImage(best);
}

// Sets the decoders' allocation limit for one decode and puts the program's back.
class AllocationLimit {
  public:
    explicit AllocationLimit(int mb) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

  private:
    int previous_;
};

} // namespace

CheckedIcon CheckIcon(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return Refuse("The site's icon is empty.");
    if (bytes.size() > MaxIconBytes)
        return Refuse("The site's icon is larger than 64 KB.");
    QByteArray data = bytes.toByteArray();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!IsAcceptedFormat(reader.format()))
        return Refuse("The site's icon is not a picture Seekstrip reads (PNG, ICO, GIF, JPEG "
                      "or BMP).");
    if (reader.format() == "ico" || reader.format() == "cur")
        PickIcoImage(reader);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return Refuse("The site's icon is damaged: it cannot be read as a picture.");
    if (!IsAcceptedSize(size))
        return Refuse("The site's icon is larger than 256 x 256 pixels.");

    QImage image;
    {
        const AllocationLimit limit(DecodeAllocationLimitMb);
        image = reader.read();
    }
    if (image.isNull() || !IsAcceptedSize(image.size()))
        return Refuse("The site's icon is damaged: it cannot be read as a picture.");
    if (image.width() > KeptIconSide || image.height() > KeptIconSide)
        image =
            image.scaled(KeptIconSide, KeptIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!QImageWriter(&out, "png").write(image))
        return Refuse("The site's icon could not be stored as a PNG picture.");
    return {png, QString()};
}

std::optional<QByteArray> DataUrlBytes(const QUrl& url) {
    if (url.scheme() != u"data")
        return std::nullopt;
    QByteArray encoded = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveFragment);
    const qsizetype comma = encoded.indexOf(',');
    // Percent-encoding makes 3 characters of a byte, base64 4 of 3: anything longer holds
    // more than an icon may.
    if (comma < 0 || encoded.size() - comma > 3 * MaxIconBytes + 1)
        return std::nullopt;
    const QByteArray header = encoded.first(comma).toLower();
    QByteArray payload = QByteArray::fromPercentEncoding(encoded.sliced(comma + 1));
    if (header.endsWith(";base64")) {
        payload.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        auto decoded =
            QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        payload = *decoded;
    }
    if (payload.size() > MaxIconBytes)
        return std::nullopt;
    return payload;
}

} // namespace web
