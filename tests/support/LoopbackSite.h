#pragma once

// A web site on the loopback (127.0.0.1, a free port) for the tests of what the program
// fetches: each path answers with a fixed status, type and body, and every request is
// logged. Nothing here ever reaches past the loopback.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class LoopbackSite : public QObject {
  public:
    // Status 0: the request is taken and never answered.
    struct Answer {
        int status = 200;
        QByteArray type = "text/html";
        QByteArray body;
    };

    LoopbackSite() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            }
        });
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
    }

    bool IsListening() const { return listening_; }
    // The site's address, "http://127.0.0.1:<port>" followed by `path`.
    QUrl Url(const QString& path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    // What `path` answers; any other path gets 404.
    void Serve(const QString& path, Answer answer) { answers_.insert(path, std::move(answer)); }
    // The paths asked for, in order.
    const QStringList& Requests() const { return requests_; }

  private:
    void Read(QTcpSocket* socket) {
        QByteArray& pending = received_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
        const QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
        received_.remove(socket);
        requests_.append(path);
        const Answer answer = answers_.value(path, Answer{404, "text/plain", "not here"});
        if (answer.status == 0)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) +
                      " Answer\r\nContent-Type: " + answer.type +
                      "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    bool listening_ = false;
    QHash<QString, Answer> answers_;
    QHash<QTcpSocket*, QByteArray> received_;
    QStringList requests_;
};
