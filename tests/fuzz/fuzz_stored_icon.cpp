// Any bytes as an icon file in the icons folder: DecodePng must not crash, gives nothing or
// a picture of 1 to 256 pixels a side, and a picture it gives is the one Qt's own PNG
// reader gives for the same bytes, where that reader gives one.
// Mutated bytes seldom get past the checksums, so every input is tried twice: as it is,
// with each chunk's CRC made right, and as the rows of a PNG this target builds around
// them (its size, form and filter bytes from the input, its data compressed and split
// into IDAT chunks), which reaches the row filters with valid compressed data.

#include "FuzzSupport.h"
#include "core/PngImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <zlib.h>

namespace {

constexpr char Signature[] = "\x89PNG\r\n\x1a\n";

void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    const QByteArray chunk = QByteArray(type, 4) + data;
    const quint32 length = qToBigEndian<quint32>(quint32(data.size()));
    png += QByteArray(reinterpret_cast<const char*>(&length), 4);
    png += chunk;
    const quint32 crc = qToBigEndian<quint32>(
        quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk.constData()),
                      uInt(chunk.size()))));
    png += QByteArray(reinterpret_cast<const char*>(&crc), 4);
}

// The input with every whole chunk's CRC made right.
QByteArray WithRightChecksums(QByteArray bytes) {
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > quint32(bytes.size() - at - 12))
            break;
        const quint32 crc = quint32(
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData() + at + 4),
                  uInt(length + 4)));
        qToBigEndian<quint32>(crc, bytes.data() + at + 8 + length);
        at += 12 + qsizetype(length);
    }
    return bytes;
}

// A PNG around the input: byte 0 the width - 1, byte 1 the height - 1, byte 2 the form
// (RGB or RGBA, and how many IDAT chunks), then the rows with their filter bytes as they
// come, cut or padded with zeros to fit.
QByteArray BuiltAround(const QByteArray& input) {
    if (input.size() < 3)
        return {};
    const int width = 1 + static_cast<unsigned char>(input[0]) % 64;
    const int height = 1 + static_cast<unsigned char>(input[1]) % 64;
    const int form = static_cast<unsigned char>(input[2]);
    const int bytesPerPixel = form & 1 ? 4 : 3;
    QByteArray rows = input.sliced(3).left(qsizetype(height) * (1 + width * bytesPerPixel));
    rows.append(QByteArray(qsizetype(height) * (1 + width * bytesPerPixel) - rows.size(), '\0'));
    uLongf room = compressBound(uLong(rows.size()));
    QByteArray compressed(qsizetype(room), '\0');
    if (compress(reinterpret_cast<Bytef*>(compressed.data()), &room,
                 reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size())) != Z_OK)
        return {};
    compressed.truncate(qsizetype(room));

    QByteArray png(Signature, 8);
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8;
    header[9] = char(bytesPerPixel == 4 ? 6 : 2);
    AppendChunk(png, "IHDR", header);
    const int pieces = 1 + (form >> 1) % 4;
    const qsizetype step = (compressed.size() + pieces - 1) / pieces;
    for (qsizetype at = 0; at < compressed.size(); at += step)
        AppendChunk(png, "IDAT", compressed.sliced(at, std::min(step, compressed.size() - at)));
    AppendChunk(png, "IEND", {});
    return png;
}

void Check(const QByteArray& bytes) {
    const QImage picture = modSearch::DecodePng(bytes, 256);
    if (picture.isNull())
        return;
    if (picture.width() < 1 || picture.height() < 1 || picture.width() > 256 ||
        picture.height() > 256)
        fuzz::Fail(
            QStringLiteral("a picture of %1 x %2").arg(picture.width()).arg(picture.height()));

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage qt = reader.read();
    if (!qt.isNull() &&
        qt.convertToFormat(QImage::Format_ARGB32) != picture.convertToFormat(QImage::Format_ARGB32))
        fuzz::Fail(QStringLiteral("the picture differs from Qt's (%1 x %2)")
                       .arg(qt.width())
                       .arg(qt.height()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietWarnings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(WithRightChecksums(bytes));
    Check(BuiltAround(bytes));
    return 0;
}
