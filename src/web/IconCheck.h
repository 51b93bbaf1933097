#pragma once

// Checking an icon fetched from the web before the program keeps it.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <optional>

namespace web {

inline constexpr qint64 MaxIconBytes = 64 * 1024;
inline constexpr int MaxIconSide = 256;

// The icon as a PNG, or `refusal` saying why it is not kept (too large, not an image,
// larger than MaxIconSide on a side, ...). `png` is empty exactly when refused.
struct CheckedIcon {
    QByteArray png;
    QString refusal;
};

// Decodes `bytes` (PNG, ICO, GIF, JPEG or BMP), at most MaxIconBytes of them, and checks
// its size before any pixel is decoded.
CheckedIcon CheckIcon(QByteArrayView bytes);

// The bytes of a data: address (base64 or percent-encoded); nullopt when it is no data:
// address, cannot be decoded or holds more than MaxIconBytes.
std::optional<QByteArray> DataUrlBytes(const QUrl& url);

} // namespace web
