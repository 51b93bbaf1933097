#include "core/PngImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace modSearch {

namespace {

// The form the program writes its icons in (Qt's PNG writer, from an ARGB picture): 8 bits
// a sample, RGB or RGBA, not interlaced, with no chunk that asks for a colour correction.
// A file of that form is read here with zlib alone: libpng's code would be paged in for
// it, at every start that shows an icon, for nothing the few lines below do not do. Any
// other form goes to Qt's reader.
enum class Outcome { Decoded, OtherForm, Broken };

constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

quint32 Big32(const char* at) {
    return qFromBigEndian<quint32>(at);
}

bool Is(const char* type, const char (&name)[5]) {
    return std::memcmp(type, name, 4) == 0;
}

// Undoes a row's filter in place; `prior` is the row above, unfiltered (zeros for the
// first row).
bool Unfilter(int filter, unsigned char* row, const unsigned char* prior, qsizetype length,
              int bytesPerPixel) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (qsizetype i = bytesPerPixel; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + row[i - bytesPerPixel]);
        return true;
    case 2:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = static_cast<unsigned char>(row[i] + prior[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < length; ++i) {
            const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
            row[i] = static_cast<unsigned char>(row[i] + (left + prior[i]) / 2);
        }
        return true;
    case 4:
        for (qsizetype i = 0; i < length; ++i) {
            const int a = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
            const int b = prior[i];
            const int c = i >= bytesPerPixel ? prior[i - bytesPerPixel] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a);
            const int pb = std::abs(p - b);
            const int pc = std::abs(p - c);
            const int predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            row[i] = static_cast<unsigned char>(row[i] + predictor);
        }
        return true;
    default:
        return false;
    }
}

Outcome DecodeSimple(const QByteArray& png, int maxSide, QImage& picture) {
    const char* at = png.constData();
    const char* const end = at + png.size();
    if (png.size() < 8 || std::memcmp(at, Signature, 8) != 0)
        return Outcome::Broken;
    at += 8;

    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    QByteArray samples; // the rows, each after its filter byte
    z_stream stream{};
    bool inflating = false;
    bool ended = false;
    const auto stop = [&](Outcome outcome) {
        if (inflating)
            inflateEnd(&stream);
        return outcome;
    };
    for (bool first = true; !ended; first = false) {
        if (end - at < 12)
            return stop(Outcome::Broken);
        const quint32 length = Big32(at);
        const char* const type = at + 4;
        const char* const data = at + 8;
        if (length > quint32(end - data - 4))
            return stop(Outcome::Broken);
        // A damaged chunk that a reader may skip (its type starts in small letters) is left
        // to Qt's reader, which does skip it.
        const quint32 crc = Big32(data + length);
        if (crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), length + 4) != crc)
            return stop((type[0] & 0x20) != 0 ? Outcome::OtherForm : Outcome::Broken);
        at = data + length + 4;

        if (first != Is(type, "IHDR"))
            return stop(Outcome::Broken);
        if (first) {
            if (length != 13)
                return stop(Outcome::Broken);
            const quint32 w = Big32(data);
            const quint32 h = Big32(data + 4);
            const int depth = static_cast<unsigned char>(data[8]);
            const int colour = static_cast<unsigned char>(data[9]);
            if (w == 0 || h == 0 || w > quint32(maxSide) || h > quint32(maxSide))
                return Outcome::Broken;
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 ||
                data[12] != 0)
                return Outcome::OtherForm;
            width = int(w);
            height = int(h);
            bytesPerPixel = colour == 6 ? 4 : 3;
            samples.resize(qsizetype(height) * (1 + qsizetype(width) * bytesPerPixel));
            if (inflateInit(&stream) != Z_OK)
                return Outcome::OtherForm;
            inflating = true;
            stream.next_out = reinterpret_cast<Bytef*>(samples.data());
            stream.avail_out = uInt(samples.size());
        } else if (Is(type, "IDAT")) {
            if (length == 0)
                continue;
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            stream.avail_in = length;
            // Until the chunk is used up: more data than the rows hold stops inflate
            // without progress (Z_BUF_ERROR), as does anything after the stream's end.
            while (stream.avail_in != 0) {
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result == Z_STREAM_END && stream.avail_in == 0)
                    break;
                if (result != Z_OK)
                    return stop(Outcome::Broken);
            }
        } else if (Is(type, "IEND")) {
            ended = true;
        } else if (Is(type, "tRNS") || Is(type, "gAMA") || Is(type, "cHRM") || Is(type, "sRGB") ||
                   Is(type, "iCCP") || Is(type, "sBIT")) {
            // A colour key, or colour information Qt's reader takes into account.
            return stop(Outcome::OtherForm);
        } else if ((type[0] & 0x20) == 0 && !Is(type, "PLTE")) {
            // A chunk a reader must understand, and this one does not.
            return stop(Outcome::OtherForm);
        }
    }
    const bool complete = stream.avail_out == 0 && inflate(&stream, Z_FINISH) == Z_STREAM_END;
    stop(Outcome::Decoded);
    if (!complete)
        return Outcome::Broken;

    picture = QImage(width, height, QImage::Format_ARGB32);
    if (picture.isNull())
        return Outcome::Broken;
    const qsizetype rowBytes = qsizetype(width) * bytesPerPixel;
    const QByteArray zeros(rowBytes, '\0');
    const auto* prior = reinterpret_cast<const unsigned char*>(zeros.constData());
    auto* row = reinterpret_cast<unsigned char*>(samples.data());
    for (int y = 0; y < height; ++y) {
        if (!Unfilter(row[0], row + 1, prior, rowBytes, bytesPerPixel))
            return Outcome::Broken;
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const unsigned char* pixel = row + 1;
        for (int x = 0; x < width; ++x, pixel += bytesPerPixel)
            out[x] = qRgba(pixel[0], pixel[1], pixel[2], bytesPerPixel == 4 ? pixel[3] : 255);
        prior = row + 1;
        row += 1 + rowBytes;
    }
    return Outcome::Decoded;
}

// Any other form, through Qt's reader (and libpng under it). Told the format: left to
// guess, it would load every image plugin to ask.
QImage DecodeWithQt(const QByteArray& png, int maxSide) {
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxSide || size.height() > maxSide)
        return {};
    return reader.read();
}

} // namespace

QImage DecodePng(const QByteArray& png, int maxSide) {
    if (png.isEmpty())
        return {};
    QImage picture;
    switch (DecodeSimple(png, maxSide, picture)) {
    case Outcome::Decoded:
        return picture;
    case Outcome::Broken:
        return {};
    case Outcome::OtherForm:
        break;
    }
    return DecodeWithQt(png, maxSide);
}

} // namespace modSearch
