#include "platform/mail/FeedbackMail.h"

#include "platform/mail/MailComposeViewController.h"
#include "platform/services/UrlOpener.h"
#include "ui/Alert.h"
#include "ui/ViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace velora::platform {
namespace {

const QString unknownAppName = QStringLiteral("(unknown app name)");
const QString unknownAppVersion = QStringLiteral("(unknown app version)");
const QString unknownBuildNumber = QStringLiteral("(unknown build number)");

}  // namespace

QString feedbackMailSubject(const InfoDictionary& info) {
    return infoString(info, InfoKey::CFBundleDisplayName).value_or(unknownAppName) +
           QStringLiteral(" ") +
           infoString(info, InfoKey::CFBundleShortVersionString).value_or(unknownAppVersion) +
           QStringLiteral(" Build ") +
           infoString(info, InfoKey::CFBundleVersion).value_or(unknownBuildNumber);
}

QString feedbackMailBody(const InfoDictionary& info, const DeviceInfo& device) {
    return QStringLiteral(
               "<html><body><p><br><br><br><br>Please tell us precisely what kind of "
               "issue you are facing :<br><br><b>DIAGNOSTICS INFORMATION</b>") +
           QStringLiteral("<br>App Name : ") +
           infoString(info, InfoKey::CFBundleDisplayName).value_or(unknownAppName) +
           QStringLiteral(" <br>Device Name : ") + device.name +
           QStringLiteral("<br>System Name : ") + device.systemName +
           QStringLiteral("<br>System Version : ") + device.systemVersion +
           QStringLiteral("<br>App Version : ") +
           infoString(info, InfoKey::CFBundleShortVersionString).value_or(unknownAppVersion) +
           QStringLiteral("<br><h5>**** Do Not Edit *****</h5> </p>\n</body>\n</html>");
}

void presentFeedbackMail(ui::ViewController& presenter, MailComposeViewControllerDelegate& delegate,
                         const FeedbackMailSources& sources) {
    const QString subject = feedbackMailSubject(sources.info);
    if (!sources.opener.canSendMail()) {
        QMessageBox* alert =
            ui::presentAlert(&presenter, subject, QString::fromLatin1(feedbackMailAlertMessage),
                             QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // Without a mail client the user can still write from anywhere else: the address shows,
        // selectable, and one button copies it.
        const QString address = sources.feedbackAddress;
        alert->setInformativeText(alert->informativeText() +
                                  QStringLiteral("\n\nOr write to us at %1.").arg(address));
        alert->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPushButton* copy =
            alert->addButton(QStringLiteral("Copy Address"), QMessageBox::ActionRole);
        QObject::connect(copy, &QPushButton::clicked, alert,
                         [address] { QGuiApplication::clipboard()->setText(address); });
        return;
    }
    auto* composer = new MailComposeViewController(sources.opener);
    composer->mailComposeDelegate = &delegate;
    composer->setSubject(subject);
    composer->setMessageBody(feedbackMailBody(sources.info, sources.device), true);
    composer->setToRecipients({sources.feedbackAddress});
    presenter.presentViewController(composer, true);
}

}  // namespace velora::platform
