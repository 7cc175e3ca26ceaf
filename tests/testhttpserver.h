// SPDX-FileCopyrightText: 2026 The VelmoraUI developers
// SPDX-License-Identifier: MIT

#ifndef TESTHTTPSERVER_H
#define TESTHTTPSERVER_H

#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVector>

#include <memory>

/*
 * A small HTTP/1.1 server on 127.0.0.1 for the download tests. The path
 * picks the behaviour:
 *   /file/NAME        the body, with Range support (206) and an ETag
 *   /norange/NAME     the body, always whole (200), Range ignored
 *   /status/CODE      that status with a short body
 *   /drop/NAME        announces the body, sends a third, closes
 *   /stall/NAME       announces the body, sends 1000 bytes, then nothing
 *   /hang             reads the request and never answers
 *   /cd?v=VALUE       the body with "Content-Disposition: VALUE" (raw bytes)
 *   /redirect/N/NAME  302 down to /file/NAME after N hops
 *   /loop             302 to itself, for ever
 * Bodies go out in chunks of chunkSize every chunkIntervalMs (0: at once).
 */
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // lower-case names
    };

    QByteArray body;
    int chunkSize = 16 * 1024;
    int chunkIntervalMs = 0;
    QVector<Request> requests;
    QVector<int> statuses; // what each request was answered with

    explicit TestHttpServer(QObject *parent = nullptr)
        : QObject(parent)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
        m_server.listen(QHostAddress::LocalHost, 0);
        for (int i = 0; i < 200 * 1024; ++i)
            body += char((i * 7 + i / 251) & 0xff);
    }

    bool isListening() const { return m_server.isListening(); }

    QUrl url(const QString &pathAndQuery) const
    {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery));
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        socket->disconnect(this);

        Request request;
        request.path = lines.value(0).split(' ').value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        requests.append(request);
        respond(socket, request);
    }

    void respond(QTcpSocket *socket, const Request &request)
    {
        const QUrl url(QString::fromLatin1(request.path));
        const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString kind = parts.value(0);

        if (kind == QLatin1String("hang")) {
            statuses.append(0);
            return;
        }
        if (kind == QLatin1String("loop")) {
            redirect(socket, "/loop");
            return;
        }
        if (kind == QLatin1String("redirect")) {
            const int hops = parts.value(1).toInt();
            redirect(socket,
                     hops > 1 ? "/redirect/" + QByteArray::number(hops - 1) + '/'
                             + parts.value(2).toUtf8()
                              : "/file/" + parts.value(2).toUtf8());
            return;
        }
        if (kind == QLatin1String("status")) {
            const int code = parts.value(1).toInt();
            send(socket, code, code == 404 ? "Not Found" : "Internal Server Error", {},
                 "nothing here", 0, false);
            return;
        }
        if (kind == QLatin1String("drop")) {
            send(socket, 200, "OK", {}, body.left(body.size() / 3), body.size(), true);
            return;
        }
        if (kind == QLatin1String("stall")) {
            sendStalled(socket);
            return;
        }
        QList<QByteArray> extra;
        if (kind == QLatin1String("cd")) {
            extra << "Content-Disposition: "
                    + QUrlQuery(url)
                          .queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded)
                          .toLatin1();
        }
        const QByteArray range = request.headers.value("range");
        if (kind == QLatin1String("file") && range.startsWith("bytes=") && range.endsWith('-')) {
            const qint64 from = range.mid(6, range.size() - 7).toLongLong();
            extra << "Content-Range: bytes " + QByteArray::number(from) + '-'
                    + QByteArray::number(body.size() - 1) + '/' + QByteArray::number(body.size());
            extra << "ETag: \"v1\"";
            send(socket, 206, "Partial Content", extra, body.mid(int(from)), 0, false);
            return;
        }
        if (kind == QLatin1String("file"))
            extra << "Accept-Ranges: bytes"
                  << "ETag: \"v1\"";
        send(socket, 200, "OK", extra, body, 0, false);
    }

    void redirect(QTcpSocket *socket, const QByteArray &location)
    {
        send(socket, 302, "Found", { "Location: " + location }, QByteArray(), 0, false);
    }

    // Sends the head and then the payload in paced chunks. announced > 0
    // promises more than the payload; dropAfter closes the connection
    // once the payload is out.
    void send(QTcpSocket *socket, int status, const QByteArray &phrase,
              const QList<QByteArray> &extra, const QByteArray &payload, qint64 announced,
              bool dropAfter)
    {
        statuses.append(status);
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase + "\r\n";
        head += "Content-Length: " + QByteArray::number(announced > 0 ? announced : payload.size())
            + "\r\n";
        head += "Connection: close\r\n";
        for (const QByteArray &line : extra)
            head += line + "\r\n";
        head += "\r\n";
        socket->write(head);

        QPointer<QTcpSocket> guard(socket);
        auto *timer = new QTimer(socket);
        auto offset = std::make_shared<int>(0);
        const auto next = [this, guard, timer, payload, offset, dropAfter] {
            if (!guard)
                return;
            const int step = chunkIntervalMs > 0 ? chunkSize : payload.size();
            guard->write(payload.mid(*offset, step));
            *offset += step;
            if (*offset < payload.size())
                return;
            timer->stop();
            if (dropAfter) {
                // Out to the client first, then cut: the body ends early.
                while (guard->bytesToWrite() > 0 && guard->waitForBytesWritten(1000)) { }
                guard->abort();
            } else {
                guard->disconnectFromHost();
            }
        };
        connect(timer, &QTimer::timeout, this, next);
        next();
        if (guard && *offset < payload.size())
            timer->start(chunkIntervalMs);
    }

    void sendStalled(QTcpSocket *socket)
    {
        statuses.append(200);
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body.left(1000));
    }

    QTcpServer m_server;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};

#endif // TESTHTTPSERVER_H
