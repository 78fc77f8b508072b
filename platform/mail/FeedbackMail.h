#pragma once
// The feedback e-mail that the home screen and the result screen both offer: the same subject,
// HTML body and recipient from either, in the composer, or an alert when the desktop has no mail
// client. GUI thread only.

#include "platform/mail/BundleInfo.h"

#include <QString>

namespace velora::ui {
class ViewController;
}

namespace velora::platform {

class MailComposeViewControllerDelegate;
class UrlOpener;

// The alert's message when no mail client is set up.
inline constexpr char feedbackMailAlertMessage[] = "Please configure Your Mail..";

// "<display name> <short version> Build <build number>", each missing value replaced by
// "(unknown app name)", "(unknown app version)" or "(unknown build number)".
QString feedbackMailSubject(const InfoDictionary& info);
// The HTML body: a request to describe the issue above the diagnostics (app name, device name,
// system name and version, app version).
QString feedbackMailBody(const InfoDictionary& info, const DeviceInfo& device);

// What every feedback e-mail is made from. The application fills it from its own bundle
// information, this machine and the settings; tests hand in others. The opener answers "can
// send mail" and takes the finished message to the desktop's mail client.
struct FeedbackMailSources {
    InfoDictionary info;
    DeviceInfo device;
    QString feedbackAddress;
    const UrlOpener& opener;
};

// When the desktop can send mail, presents over `presenter` (animated) a composer with the
// subject, the HTML body and `feedbackAddress` as its one recipient; `delegate` learns when it
// closes and dismisses it. Otherwise opens an alert titled with the subject, with the message
// "Please configure Your Mail.." and the address to write to, selectable, a "Copy Address" button
// that puts it on the clipboard and a "Cancel" button that only closes it. Returns at once.
void presentFeedbackMail(ui::ViewController& presenter, MailComposeViewControllerDelegate& delegate,
                         const FeedbackMailSources& sources);

}  // namespace velora::platform
