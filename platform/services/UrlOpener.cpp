/*
 * Checks each request to open something outside the program, then passes it to the Desktop
 * callbacks held by the opener. A failed check is logged and returns false before any opening
 * callback runs; otherwise the result is the callback's own.
 */
#include "platform/services/UrlOpener.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace velora::platform {
namespace {

Q_LOGGING_CATEGORY(logOpener, "velora.opener")

}  // namespace

bool isSecureWebPage(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

UrlOpener::UrlOpener(Desktop desktop) : desktop_(std::move(desktop)) {}

bool UrlOpener::openWebPage(const QUrl& url) const {
    if (!isSecureWebPage(url)) {
        // Emptiness is tested first because an empty QUrl is also invalid and would be logged as
        // such.
        const QString shown = url.isEmpty()    ? QStringLiteral("an empty address")
                              : !url.isValid() ? QStringLiteral("an invalid address")
                                               : url.toString();
        qCWarning(logOpener).noquote()
            << "refused to open" << shown << "- only https pages are opened";
        return false;
    }
    return desktop_.openUrl(url);
}

bool UrlOpener::openFile(const QString& filePath) const {
    const QFileInfo file(filePath);
    // isFile() also turns down folders, which the exists() test in showInFolder lets through.
    if (!file.isFile()) {
        qCWarning(logOpener).noquote() << "no file to open at" << filePath;
        return false;
    }
    return desktop_.openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool UrlOpener::showInFolder(const QString& filePath) const {
    const QFileInfo file(filePath);
    if (!file.exists()) {
        qCWarning(logOpener).noquote() << "no file to show at" << filePath;
        return false;
    }
    // The folder is opened only if revealFile returns false; for /a/b.mp4 that is /a.
    return desktop_.revealFile(file.absoluteFilePath()) ||
           desktop_.openUrl(QUrl::fromLocalFile(file.absolutePath()));
}

bool UrlOpener::canSendMail() const {
    return desktop_.hasMailHandler();
}

bool UrlOpener::composeMail(const MailDraft& draft) const {
    if (!canSendMail()) {
        qCWarning(logOpener) << "no mail client to take the draft";
        return false;
    }
    // Encoded by hand: mail clients read '+' literally, so spaces must be %20.
    auto encoded = [](const QString& text) {
        // Encoding also turns '&' into %26, so text in the subject cannot start another mail
        // field. The result is pure ASCII, so Latin-1 loses nothing.
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(draft.to);
    // Both texts go into one arg() call: with chained calls, a comma in the subject, encoded as
    // %2C, would be taken for the %2 marker.
    mail.setQuery(
        QStringLiteral("subject=%1&body=%2").arg(encoded(draft.subject), encoded(draft.body)),
        QUrl::StrictMode);
    return desktop_.openUrl(mail);
}

}  // namespace velora::platform
