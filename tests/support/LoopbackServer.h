#pragma once

// The one HTTP server of the C++ tests of what the program fetches: on 127.0.0.1 (a free
// port), in the test's own process and thread, scripted by the test. Each path answers with
// the raw bytes the test gives it (Answer, Redirect) or never answers; any other path gets
// a 404. It logs every request it read, method, path and headers, so that a test can prove
// what was sent and what was not. Nothing here reaches past the loopback.

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayList>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <optional>

namespace loopback {

struct Request {
    QByteArray method;
    QByteArray path;                              // as sent, query included
    QList<QPair<QByteArray, QByteArray>> headers; // names in small letters, in order
    QByteArray Header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key == name)
                return value;
        }
        return {};
    }
};

// A whole answer: status line, headers (Content-Length added), the body.
inline QByteArray Answer(const QByteArray& body, const QByteArray& contentType = "text/html",
                         const QByteArray& status = "200 OK", const QByteArray& moreHeaders = {}) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" +
           moreHeaders + "\r\n" + body;
}

inline QByteArray Redirect(const QByteArray& to, const QByteArray& moreHeaders = {}) {
    return "HTTP/1.1 302 Found\r\nLocation: " + to +
           "\r\nContent-Length: 0\r\nConnection: close\r\n" + moreHeaders + "\r\n";
}

// A file of the fixtures folder `folder`; the test fails at once when it is missing.
inline QByteArray Fixture(const QString& folder, const QString& name) {
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A PNG of one colour, as a site's icon.
inline QByteArray Png(int width, int height, QColor color = QColor(200, 40, 40)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Server final : public QObject {
  public:
    Server() {
        connect(&server_, &QTcpServer::newConnection, this, &Server::Accept);
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    bool IsListening() const { return listening_; }
    quint16 Port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl Url(const QString& path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path));
    }

    // The answer for a path (query included), in place of what it answered before.
    void Serve(const QByteArray& path, const QByteArray& answer) { answers_[path] = answer; }
    // Reads the request and then says nothing, keeping the connection open.
    void NeverAnswer(const QByteArray& path) { answers_[path] = std::nullopt; }

    // Every request read, in order.
    const QList<Request>& Requests() const { return requests_; }
    // The paths of those requests.
    QByteArrayList Paths() const {
        QByteArrayList paths;
        for (const Request& request : requests_)
            paths.append(request.path);
        return paths;
    }

  private:
    void Accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    }

    void Read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            buffer.remove(0, end + 4);
            Request request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.append({lines[i].left(colon).trimmed().toLower(),
                                            lines[i].mid(colon + 1).trimmed()});
            }
            requests_.append(request);
            const std::optional<QByteArray> answer =
                answers_.value(request.path, Answer("not here", "text/plain", "404 Not Found"));
            if (!answer)
                continue;
            socket->write(*answer);
            socket->disconnectFromHost();
        }
    }

    QTcpServer server_;
    bool listening_ = false;
    QHash<QByteArray, std::optional<QByteArray>> answers_; // nullopt: never answers
    QList<Request> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

} // namespace loopback
