#include "platform/mail/MailHandler.h"

#include <QRegularExpression>

namespace velora::platform {
namespace {

QByteArray encodedField(QString text) {
    // RFC 6068: line breaks in a body are CR LF; every character outside the unreserved set is
    // percent-encoded, so '&', '=', '+' and '#' in the text stay text.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    text.replace(lineBreak, QStringLiteral("\r\n"));
    return QUrl::toPercentEncoding(text);
}

}  // namespace

QUrl mailtoUrl(const MailMessage& message) {
    QByteArrayList recipients;
    for (const QString& address : message.toRecipients) {
        recipients.append(QUrl::toPercentEncoding(address.trimmed(), "@"));
    }
    QByteArray link = "mailto:" + recipients.join(',');
    link += "?subject=" + encodedField(message.subject);
    link += "&body=" + encodedField(message.body);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

MailtoHandler::MailtoHandler(std::function<bool()> hasMailtoHandler,
                             std::function<bool(const QUrl&)> openUrl)
    : hasMailtoHandler_(std::move(hasMailtoHandler)), openUrl_(std::move(openUrl)) {}

bool MailtoHandler::canSendMail() const {
    return hasMailtoHandler_();
}

bool MailtoHandler::send(const MailMessage& message) {
    return canSendMail() && openUrl_(mailtoUrl(message));
}

}  // namespace velora::platform
