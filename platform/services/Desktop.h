#pragma once
// The few things Velora asks of the desktop session, as replaceable functions so that tests can
// record them instead of starting programs. GUI thread only.

#include <QString>
#include <QUrl>

#include <functional>

namespace velora::platform {

struct Desktop {
    // Opens `url` with the user's default handler (browser, video player, file manager, mail
    // client). False when nothing could be started.
    std::function<bool(const QUrl& url)> openUrl;
    // Shows `filePath` selected in the file manager. False when no file manager offers that.
    std::function<bool(const QString& filePath)> revealFile;
    // True when an application is registered for mailto: links.
    std::function<bool()> hasMailHandler;

    // The real desktop: QDesktopServices, the freedesktop FileManager1 D-Bus service, and the
    // x-scheme-handler/mailto entries of the installed applications.
    static Desktop system();
};

}  // namespace velora::platform
