#pragma once
// The one door from Velora to other programs: web pages (https only), local files, folders and
// new mails, through the desktop's default handlers. Refusals are written to the log. GUI thread
// only.

#include "platform/services/Desktop.h"

#include <QString>
#include <QUrl>

namespace velora::platform {

struct MailDraft {
    QString to;  // may be empty: the user fills it in
    QString subject;
    QString body;  // plain text
};

class UrlOpener {
  public:
    explicit UrlOpener(Desktop desktop = Desktop::system());

    // Opens an https page with a host in the browser. Anything else (http, file, javascript,
    // an invalid URL) is refused: false, and a line in the log.
    bool openWebPage(const QUrl& url) const;
    // Opens an existing local file with its default application (a movie in the video player).
    bool openFile(const QString& filePath) const;
    // Shows the file in the file manager: selected where the file manager allows it, otherwise
    // by opening its folder.
    bool showInFolder(const QString& filePath) const;

    // Whether a mail client is there to take a draft.
    bool canSendMail() const;
    // Hands the draft to the mail client as a mailto: link. False without a mail client.
    bool composeMail(const MailDraft& draft) const;

  private:
    Desktop desktop_;
};

// True for an https URL with a host: the only web addresses Velora opens.
bool isSecureWebPage(const QUrl& url);

}  // namespace velora::platform
