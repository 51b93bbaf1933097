#pragma once

// Five web sites on the loopback for the tests of the engine icons' fetch: one whose
// description names an image, one with only /favicon.ico, one with neither, one whose
// description names a broken image and that has a favicon, one whose image is a data:
// address. Each icon is a PNG of its own colour.

#include "LoopbackServer.h"

#include <QTest>
#include <memory>

namespace icon_sites {

inline QByteArray Png(QColor color) {
    return loopback::Png(16, 16, color);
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
    std::unique_ptr<loopback::Server> described = std::make_unique<loopback::Server>();
    std::unique_ptr<loopback::Server> favicon = std::make_unique<loopback::Server>();
    std::unique_ptr<loopback::Server> bare = std::make_unique<loopback::Server>();
    std::unique_ptr<loopback::Server> broken = std::make_unique<loopback::Server>();
    std::unique_ptr<loopback::Server> inlined = std::make_unique<loopback::Server>();

    QList<loopback::Server*> All() const {
        return {described.get(), favicon.get(), bare.get(), broken.get(), inlined.get()};
    }

    IconSites() {
        using loopback::Answer;
        for (loopback::Server* site : All())
            QVERIFY(site->IsListening());
        const auto at = [](const loopback::Server& site, const char* path) {
            return site.Url(QString::fromLatin1(path)).toEncoded();
        };
        described->Serve("/", Answer(LinkingPage("os.xml")));
        described->Serve("/os.xml",
                         Answer(Description(at(*described, "/icon.png")), DescriptionType));
        described->Serve("/icon.png", Answer(Png(Qt::red), "image/png"));
        described->Serve("/favicon.ico", Answer(Png(Qt::blue), "image/png"));
        favicon->Serve("/", Answer("<html><body>No search here</body></html>"));
        favicon->Serve("/favicon.ico", Answer(Png(Qt::green), "image/x-icon"));
        broken->Serve("/", Answer(LinkingPage("/os.xml")));
        broken->Serve("/os.xml", Answer(Description(at(*broken, "/bad.png")), DescriptionType));
        broken->Serve("/bad.png", Answer("\x89PNG but not really", "image/png"));
        broken->Serve("/favicon.ico", Answer(Png(Qt::yellow), "image/png"));
        inlined->Serve("/", Answer(LinkingPage("os.xml")));
        inlined->Serve("/os.xml",
                       Answer(Description("data:image/png;base64," + Png(Qt::cyan).toBase64()),
                              DescriptionType));
    }
};

} // namespace icon_sites
