/*
 * Answers HTTP requests on the loopback address with responses registered per path, including
 * deliberately broken ones. accept() wires up each connection, readRequest() gathers bytes until
 * the header block ends and looks up the path, and a timer then calls answer(). Endless kinds go
 * on through feedEndless(), driven by the socket's bytesWritten signal. Everything runs from the
 * event loop of the server's thread, so a caller that blocks that thread gets no answer.
 */
#include "LoopbackRatingServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace velora::testing {
namespace {

// Applies to a header block whose end has not arrived yet; beyond it the connection is aborted.
constexpr qint64 maxRequestBytes = 16 * 1024;
constexpr qint64 endlessChunkBytes = 64 * 1024;

QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

LoopbackRatingServer::LoopbackRatingServer(quint16 port, QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackRatingServer::accept);
    // A failure, such as a port already in use, shows only through isListening().
    server_.listen(QHostAddress::LocalHost, port);
}

QUrl LoopbackRatingServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

QUrl LoopbackRatingServer::urlByName(const QString& path) const {
    return QUrl(QStringLiteral("http://localhost:%1%2").arg(port()).arg(path));
}

// Serving a path again replaces its earlier response.
void LoopbackRatingServer::serve(const QString& path, LoopbackResponse response) {
    responses_.insert(path, std::move(response));
}

void LoopbackRatingServer::serveJson(const QString& path, const QByteArray& json) {
    serve(path, LoopbackResponse::json(json));
}

void LoopbackRatingServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The map is keyed by address, so the entry must go before the socket is deleted and
            // its address can be reused.
            pendingRequests_.remove(socket);
            socket->deleteLater();
        });
    }
}

// A request may arrive in several pieces, so this runs on each readyRead and keeps what came so
// far in pendingRequests_.
void LoopbackRatingServer::readRequest(QTcpSocket* socket) {
    QByteArray& request = pendingRequests_[socket];
    request.append(socket->readAll());
    const qsizetype headerEnd = request.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (request.size() > maxRequestBytes) {
            socket->abort();
        }
        return;
    }
    // "GET /path HTTP/1.1": a GET has no body, so the header block is the whole request.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    // request refers into the map and dangles from here on; the request line was copied out
    // beforehand.
    pendingRequests_.remove(socket);
    // One request per connection: later bytes must not start a second answer.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QString path =
        requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    requestedPaths_.append(path);
    // Taken by value, so calling serve() during the delay does not alter this answer. A malformed
    // request line gives an empty path, which is recorded and looked up like others.
    const LoopbackResponse response = responses_.value(path, LoopbackResponse::withBody({}, 404));
    if (response.kind == LoopbackResponse::Kind::Silent) {
        return;
    }
    // The client may leave during the delay and the socket be deleted; the QPointer is then null
    // and nothing is sent. Even a delay of 0 goes through the event loop.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
        if (guarded) {
            answer(guarded, response);
        }
    });
}

void LoopbackRatingServer::answer(QTcpSocket* socket, const LoopbackResponse& response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reason(response.status) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (response.kind == LoopbackResponse::Kind::Endless ||
        response.kind == LoopbackResponse::Kind::EndlessHeaders) {
        const bool headers = response.kind == LoopbackResponse::Kind::EndlessHeaders;
        // Endless headers omit the blank line, so the client never sees the header block end. An
        // endless body gets the blank line but no Content-Length.
        socket->write(headers ? head : head + "\r\n");
        const QByteArray chunk = headers ? QByteArray("X-Filler: ") + QByteArray(1000, 'a') + "\r\n"
                                         : QByteArray(endlessChunkBytes, ' ');
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket, chunk] { feedEndless(socket, chunk); });
        feedEndless(socket, chunk);
        return;
    }
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    // A 10-byte body is declared as 10 bytes but only 5 are sent before the close.
    const bool cutShort = response.kind == LoopbackResponse::Kind::CutShort;
    socket->write(head + (cutShort ? response.body.left(response.body.size() / 2) : response.body));
    socket->disconnectFromHost();  // after the written bytes have gone out
}

// Tops the unsent data up to at least 64 KiB, then returns until bytesWritten calls it again.
// Header filler is 1012 bytes a piece, so an empty queue takes 65 pieces. The state check ends the
// loop once the client is gone.
void LoopbackRatingServer::feedEndless(QTcpSocket* socket, const QByteArray& chunk) {
    // Keeps the filler in flight, so it goes out as fast as the client takes it.
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() < endlessChunkBytes) {
        socket->write(chunk);
    }
}

}  // namespace velora::testing
