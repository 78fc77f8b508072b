// velora-rating-dev-server FILE [PORT]: serves FILE as the rating service's list at
// http://127.0.0.1:PORT/ratingapi.php until interrupted, reading FILE again every half second.
// Point "ratingServiceURL" in Velora's settings file at the printed address to try the popup.

#include "LoopbackRatingServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: velora-rating-dev-server FILE [PORT]\n");
        return 2;
    }
    const QString file = arguments.at(1);
    const quint16 port = arguments.size() == 3 ? arguments.at(2).toUShort() : 0;
    velora::testing::LoopbackRatingServer server(port);
    if (!server.isListening()) {
        std::fprintf(stderr, "velora-rating-dev-server: cannot listen on port %u\n", port);
        return 1;
    }
    const QString path = QStringLiteral("/ratingapi.php");
    // Edits to FILE show on the next result screen.
    auto reload = [&] {
        QFile list(file);
        server.serveJson(path, list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray());
    };
    reload();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, reload);
    poll.start(500);
    std::printf("%s\n", qPrintable(server.url(path).toString()));
    std::fflush(stdout);
    return app.exec();
}
