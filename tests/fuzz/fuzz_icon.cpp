// Any bytes as an icon from the web: CheckIcon must not crash and gives either a PNG or one
// refusal sentence. A PNG it gives decodes, as a PNG, to a picture of at most 64 pixels a
// side (and at least one). The same bytes in a data: address, base64 or percent-encoded,
// read back whole through DataUrlBytes.

#include "FuzzSupport.h"
#include "web/IconCheck.h"

#include <QImage>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietWarnings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const web::CheckedIcon icon = web::CheckIcon(bytes);
    if (icon.png.isEmpty() == icon.refusal.isEmpty())
        fuzz::Fail(QStringLiteral("neither a PNG nor a refusal, or both: ") +
                   fuzz::Show(icon.refusal));
    if (!icon.png.isEmpty()) {
        const QImage kept = QImage::fromData(icon.png, "PNG");
        if (kept.isNull() || kept.width() < 1 || kept.height() < 1 || kept.width() > 64 ||
            kept.height() > 64)
            fuzz::Fail(QStringLiteral("the kept icon does not decode within 64 x 64 (%1 x %2)")
                           .arg(kept.width())
                           .arg(kept.height()));
    }

    if (bytes.size() <= web::MaxIconBytes) {
        const QUrl base64(QStringLiteral("data:image/png;base64,") +
                          QString::fromLatin1(bytes.toBase64()));
        const QUrl percent(QStringLiteral("data:,") +
                           QString::fromLatin1(bytes.toPercentEncoding()));
        for (const QUrl& url : {base64, percent}) {
            const std::optional<QByteArray> read = web::DataUrlBytes(url);
            if (!read || *read != bytes)
                fuzz::Fail(QStringLiteral("a data: address did not give its bytes back: ") +
                           fuzz::Show(url.toString().left(80)));
        }
    }
    return 0;
}
