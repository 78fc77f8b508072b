#pragma once
// The desktop's mail client as the composer sees it: whether there is one, and handing it a
// finished message. Tests give their own. GUI thread only.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace velora::platform {

struct MailMessage {
    QStringList toRecipients;
    QString subject;
    QString body;  // plain text: what a mailto: link can carry
};

// The message as a mailto: link (RFC 6068): recipients in the path, subject and body as
// percent-encoded query fields, line breaks as CR LF.
QUrl mailtoUrl(const MailMessage& message);

class MailHandler {
  public:
    virtual ~MailHandler() = default;
    // "Can send mail": the desktop has a program for mailto: links.
    virtual bool canSendMail() const = 0;
    // Hands `message` to that program for the user to send. False when nothing took it.
    virtual bool send(const MailMessage& message) = 0;
};

// The mail client reached through mailto: links: `hasMailtoHandler` answers canSendMail and
// `openUrl` opens the link (the desktop's URL handler in the application).
class MailtoHandler : public MailHandler {
  public:
    MailtoHandler(std::function<bool()> hasMailtoHandler, std::function<bool(const QUrl&)> openUrl);

    bool canSendMail() const override;
    bool send(const MailMessage& message) override;

  private:
    std::function<bool()> hasMailtoHandler_;
    std::function<bool(const QUrl&)> openUrl_;
};

}  // namespace velora::platform
