/*
 * Supplies the real implementations behind the replaceable Desktop functions. URLs go to
 * QDesktopServices, revealing a file is a D-Bus message to the session's file manager, and mail
 * support is decided by scanning installed desktop entries. The functions share no state, and each
 * reports failure as false.
 */
#include "platform/services/Desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace velora::platform {
namespace {

constexpr char mailtoType[] = "x-scheme-handler/mailto";

// The freedesktop file-manager interface (Nautilus, Dolphin, Thunar, Nemo, ... implement it).
bool revealInFileManager(const QString& filePath) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    // Either list is enough: the bus can start an activatable service on demand, while a file
    // manager that is already running may own the name without being activatable.
    const auto activatable = bus.interface()->activatableServiceNames();
    const auto running = bus.interface()->registeredServiceNames();
    if (!(activatable.isValid() && activatable.value().contains(service)) &&
        !(running.isValid() && running.value().contains(service))) {
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                       service, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs, not plain paths, and then a startup id, left empty
    // here.
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    // The message is queued without waiting for a reply, so true means it was sent, not that a
    // window appeared.
    return bus.send(call);
}

// A desktop entry that declares it handles mailto: links (MimeType=...;x-scheme-handler/mailto;).
bool entryHandlesMail(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // mid(9) drops "MimeType=". Comparing whole items after the split avoids partial matches:
        // "text/html;x-scheme-handler/mailto;" gives "text/html", "x-scheme-handler/mailto" and an
        // empty item, and the second one matches.
        if (line.startsWith(QLatin1String("MimeType=")) &&
            line.mid(9).split(QLatin1Char(';')).contains(QLatin1String(mailtoType))) {
            return true;
        }
    }
    return false;
}

bool anyApplicationHandlesMail() {
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir applications(folder);
        for (const QString& name :
             applications.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            if (entryHandlesMail(applications.filePath(name))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Desktop Desktop::system() {
    return {[](const QUrl& url) { return QDesktopServices::openUrl(url); }, revealInFileManager,
            anyApplicationHandlesMail};
}

}  // namespace velora::platform
