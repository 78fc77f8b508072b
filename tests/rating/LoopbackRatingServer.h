#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the rating service's tests and for trying the popup by
// hand: each path answers with a given status, headers and body, at once, late, never, or with a
// body that never ends. It records every path asked for. Runs on the thread that made it.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <utility>

class QTcpSocket;

namespace velora::testing {

struct LoopbackResponse {
    enum class Kind {
        Complete,        // status, headers, Content-Length and the body, then the connection closes
        Silent,          // reads the request and never answers
        Endless,         // status and headers, then filler bytes until the client goes away
        CutShort,        // declares the whole body's length, sends half of it and closes
        EndlessHeaders,  // the status line, then header lines until the client goes away
    };
    Kind kind = Kind::Complete;
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;  // before the answer starts

    // The usual answers, for tables of cases.
    static LoopbackResponse withBody(QByteArray body, int status = 200) {
        LoopbackResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
    static LoopbackResponse json(QByteArray body) {
        LoopbackResponse response = withBody(std::move(body));
        response.headers.append(
            std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        return response;
    }
    static LoopbackResponse late(QByteArray body, int delayMs) {
        LoopbackResponse response = withBody(std::move(body));
        response.delayMs = delayMs;
        return response;
    }
    static LoopbackResponse redirect(int status, QByteArray location) {
        LoopbackResponse response = withBody({}, status);
        response.headers.append(std::pair<QByteArray, QByteArray>("Location", std::move(location)));
        return response;
    }
    // `deflatedBody` goes out as it is, declared as "Content-Encoding: deflate".
    static LoopbackResponse deflate(QByteArray deflatedBody) {
        LoopbackResponse response = withBody(std::move(deflatedBody));
        response.headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "deflate"));
        return response;
    }
    static LoopbackResponse of(Kind kind, QByteArray body = {}) {
        LoopbackResponse response = withBody(std::move(body));
        response.kind = kind;
        return response;
    }
};

class LoopbackRatingServer : public QObject {
    Q_OBJECT

  public:
    // Listens on 127.0.0.1 at `port` (0: any free port).
    explicit LoopbackRatingServer(quint16 port = 0, QObject* parent = nullptr);

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // http://127.0.0.1:PORT/path, and the same path by the name "localhost" (another host).
    QUrl url(const QString& path) const;
    QUrl urlByName(const QString& path) const;

    // What `path` answers; a path never served answers 404 with an empty body.
    void serve(const QString& path, LoopbackResponse response);
    // A JSON body with status 200.
    void serveJson(const QString& path, const QByteArray& json);

    // Every path asked for, in order.
    QStringList requestedPaths() const { return requestedPaths_; }

  private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const LoopbackResponse& response);
    void feedEndless(QTcpSocket* socket, const QByteArray& chunk);

    QTcpServer server_;
    QMap<QString, LoopbackResponse> responses_;
    QMap<QTcpSocket*, QByteArray> pendingRequests_;
    QStringList requestedPaths_;
};

}  // namespace velora::testing
