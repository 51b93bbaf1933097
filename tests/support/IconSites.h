#pragma once

// Five web sites on the loopback for the tests of the engine icons' fetch: one whose
// description names an image, one with only /favicon.ico, one with neither, one whose
// description names a broken image and that has a favicon, one whose image is a data:
// address. Each icon is a PNG of its own colour.

#include "LoopbackSite.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTest>
#include <memory>

namespace icon_sites {

inline QByteArray Png(QColor color, int side = 16) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The colour in the middle of a PNG; invalid when the bytes are no picture.
inline QColor PictureColor(const QByteArray& png) {
    const QImage image = QImage::fromData(png, "PNG");
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

inline QByteArray LinkingPage(const char* href) {
    return QByteArray("<html><head><title>Site</title><link rel=\"search\" "
                      "type=\"application/opensearchdescription+xml\" href=\"") +
           href + "\"></head><body>Hello</body></html>";
}

inline QByteArray Description(const QByteArray& image) {
    return "<?xml version=\"1.0\"?><OpenSearchDescription "
           "xmlns=\"http://a9.com/-/spec/opensearch/1.1/\"><ShortName>Site</ShortName>"
           "<Url type=\"text/html\" template=\"http://127.0.0.1/s?q={searchTerms}\"/>"
           "<Image width=\"16\" height=\"16\" type=\"image/png\">" +
           image + "</Image></OpenSearchDescription>";
}

inline const QByteArray DescriptionType = "application/opensearchdescription+xml";

struct IconSites {
    std::unique_ptr<LoopbackSite> described = std::make_unique<LoopbackSite>();
    std::unique_ptr<LoopbackSite> favicon = std::make_unique<LoopbackSite>();
    std::unique_ptr<LoopbackSite> bare = std::make_unique<LoopbackSite>();
    std::unique_ptr<LoopbackSite> broken = std::make_unique<LoopbackSite>();
    std::unique_ptr<LoopbackSite> inlined = std::make_unique<LoopbackSite>();

    QList<LoopbackSite*> All() const {
        return {described.get(), favicon.get(), bare.get(), broken.get(), inlined.get()};
    }

    IconSites() {
        for (LoopbackSite* site : All())
            QVERIFY(site->IsListening());
        const auto path = [](const char* p) { return QString::fromLatin1(p); };
        described->Serve(path("/"), {200, "text/html", LinkingPage("os.xml")});
        described->Serve(
            path("/os.xml"),
            {200, DescriptionType, Description(described->Url(path("/icon.png")).toEncoded())});
        described->Serve(path("/icon.png"), {200, "image/png", Png(Qt::red)});
        described->Serve(path("/favicon.ico"), {200, "image/png", Png(Qt::blue)});
        favicon->Serve(path("/"), {200, "text/html", "<html><body>No search here</body></html>"});
        favicon->Serve(path("/favicon.ico"), {200, "image/x-icon", Png(Qt::green)});
        broken->Serve(path("/"), {200, "text/html", LinkingPage("/os.xml")});
        broken->Serve(path("/os.xml"), {200, DescriptionType,
                                        Description(broken->Url(path("/bad.png")).toEncoded())});
        broken->Serve(path("/bad.png"), {200, "image/png", "\x89PNG but not really"});
        broken->Serve(path("/favicon.ico"), {200, "image/png", Png(Qt::yellow)});
        inlined->Serve(path("/"), {200, "text/html", LinkingPage("os.xml")});
        inlined->Serve(path("/os.xml"),
                       {200, DescriptionType,
                        Description("data:image/png;base64," + Png(Qt::cyan).toBase64())});
    }
};

} // namespace icon_sites
