// The feedback mail from the home screen and from the result screen's rating popup: the same
// subject, HTML body and recipient (the settings' address), byte for byte, for a table of
// information dictionaries. Closing it on the result screen sets "isRate" for good; on the home
// screen it only closes.

#include "TestDoubles.h"
#include "app/HomeViewController.h"
#include "platform/mail/FeedbackMail.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "result/RateShareController.h"
#include "result/rating/RatingFlag.h"
#include "result/rating/RatingPopup.h"
#include "result/rating/SuggestionButton.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"
#include "ui/ToolButton.h"

#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using velora::platform::InfoDictionary;
using velora::platform::MailComposeViewController;

// One information dictionary and how the subject made from it must begin.
struct InfoCase {
    const char* name;
    InfoDictionary info;
    // Only a beginning, so a case can leave open the parts that change, such as the rest of
    // Velora's own version.
    QString subjectStart;
};

// Names the case in test listings.
void PrintTo(const InfoCase& c, std::ostream* out) {
    *out << c.name;
}

// What a composer was prepared with.
struct Prepared {
    // Held by value, so it can still be compared after the composer it came from has been closed.
    QString subject;
    QString body;
    bool isHTML = false;
    QStringList recipients;
};

Prepared preparedBy(const MailComposeViewController& composer) {
    return {composer.subject(), composer.messageBody(), composer.isMessageBodyHTML(),
            composer.toRecipients()};
}

// Gives each case its own settings file, recorded links and window. Members are built in this
// order and destroyed in reverse: the scratch folder comes first because the settings path lies in
// it, and the window comes last so that it goes before the members handed to its screens.
class FeedbackFromBothScreensTest : public ::testing::TestWithParam<InfoCase> {
  protected:
    void SetUp() override {
        // Lets the test look at the presented screens straight after a click, without waiting for
        // a transition. TearDown has to switch it back, since the setting outlives the fixture.
        velora::ui::setAnimationsInstant(true);
        // Written through a plain QSettings that is destroyed, and so saved, when this function
        // ends. The Settings object that the test body creates afterwards finds the values in the
        // file.
        QSettings raw(settingsFile(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("feedbackAddress"), QStringLiteral("help@velora.example"));
        raw.setValue(QStringLiteral("photoLibrary/folder"),
                     QString::fromStdString(scratch_.file("Videos")));
    }
    void TearDown() override { velora::ui::setAnimationsInstant(false); }

    // Settings and both RatingFlag checks name this one file, which is how the test sees what a
    // screen has stored.
    QString settingsFile() const { return QString::fromStdString(scratch_.file("Velora.conf")); }

    velora::fixtures::ScratchDir scratch_;
    std::shared_ptr<velora::testing::DesktopLinks> links_ =
        std::make_shared<velora::testing::DesktopLinks>();
    velora::platform::UrlOpener opener_{velora::testing::linkRecordingDesktop(links_)};
    velora::testing::RecordingMediaSources sources_;
    velora::ui::ScreenRegistry screens_;
    // Fixed values keep the mail body the same on whatever machine runs the test.
    velora::platform::DeviceInfo device_{QStringLiteral("studio-7"),
                                         QStringLiteral("Debian GNU/Linux"), QStringLiteral("12")};
    velora::ui::MainWindow window_;
};

TEST_P(FeedbackFromBothScreensTest, SameMailAndEachScreensClosing) {
    const InfoDictionary& info = GetParam().info;
    velora::platform::Settings settings(settingsFile());
    velora::platform::PhotoLibrary library(
        settings, [](QWidget*, std::function<void(bool)> answer) { answer(false); });
    auto* home =
        new velora::app::HomeViewController({screens_,
                                             sources_,
                                             {info, device_, settings.feedbackAddress(), opener_},
                                             settings,
                                             opener_});
    window_.setRootViewController(home);
    window_.show();

    QTest::mouseClick(home->mailButton, Qt::LeftButton);
    // The cast gives null both when nothing is presented and when it is some other screen; the
    // assertion then stops the test before the pointer is used.
    auto* fromHome = dynamic_cast<MailComposeViewController*>(home->presentedViewController());
    ASSERT_NE(fromHome, nullptr);
    // Read before cancelling, because the composer is gone by the time the two mails are compared.
    const Prepared homeMail = preparedBy(*fromHome);
    fromHome->cancelClick(nullptr);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    // Checked before the result screen exists, so the flag found set at the end can only come from
    // closing the mail there.
    EXPECT_FALSE(velora::rating::RatingFlag(settingsFile()).storedIsRate());

    // A real one-second movie, so the result screen has an existing file to point at.
    const std::string movie = scratch_.file("SpeedVideo.m4v");
    velora::fixtures::ClipSpec spec;
    spec.durationSeconds = 1.0;
    velora::fixtures::makeClip(movie, spec);
    // Given the same dictionary, device and settings as the home screen, so a difference between
    // the mails must come from the screens themselves.
    auto* result = new velora::result::RateShareController(
        {settings, library, opener_, {}, {[] { return false; }, {}}, info, device_});
    result->sharevideoURL = QUrl::fromLocalFile(QString::fromStdString(movie));
    result->isVideo = true;
    // The home screen has to be free to present again, which the check after the first cancel has
    // shown.
    ASSERT_TRUE(home->presentViewController(result, false));
    velora::rating::RatingPopup& popup = *result->ratingPrompt()->rateView();
    popup.moodButton(600)->click();  // "need help"
    // From the popup, the mood is chosen first and this button then brings up the composer.
    popup.suggestionBtn->click();
    auto* fromResult = dynamic_cast<MailComposeViewController*>(result->presentedViewController());
    ASSERT_NE(fromResult, nullptr);
    EXPECT_EQ(fromResult->mailComposeDelegate, result);
    const Prepared resultMail = preparedBy(*fromResult);

    EXPECT_TRUE(homeMail.subject.startsWith(GetParam().subjectStart))
        << homeMail.subject.toStdString();
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(resultMail.subject.toStdString(), homeMail.subject.toStdString());
    EXPECT_EQ(resultMail.body.toStdString(), homeMail.body.toStdString());
    // Ties the body to the function that builds it; equal mails alone could both be wrong in the
    // same way. The result screen's body is covered through the comparison above.
    EXPECT_EQ(homeMail.body, velora::platform::feedbackMailBody(info, device_));
    EXPECT_TRUE(homeMail.isHTML && resultMail.isHTML);
    // The address that SetUp wrote to the file, so the recipient is shown to come from the
    // settings.
    EXPECT_EQ(homeMail.recipients, QStringList{QStringLiteral("help@velora.example")});
    EXPECT_EQ(resultMail.recipients, homeMail.recipients);

    // The same cancel as on the home screen, now with lasting effect: the flag is stored, while
    // the result screen itself stays on top.
    fromResult->cancelClick(nullptr);
    EXPECT_TRUE(velora::rating::RatingFlag(settingsFile()).storedIsRate());
    EXPECT_EQ(window_.topViewController(), result);
    EXPECT_TRUE(links_->opened.empty()) << "cancelled: nothing went to the mail client";
}

// Keys for the dictionaries written out by hand below; the first case takes the application's own
// instead.
const QString name = QStringLiteral("CFBundleDisplayName");
const QString version = QStringLiteral("CFBundleShortVersionString");
const QString build = QStringLiteral("CFBundleVersion");

INSTANTIATE_TEST_SUITE_P(
    InfoDictionaries, FeedbackFromBothScreensTest,
    ::testing::Values(
        InfoCase{"velora", velora::platform::mainBundleInfoDictionary(), "Velora 1."},
        InfoCase{
            "noDisplayName", {{version, "2.3"}, {build, "77"}}, "(unknown app name) 2.3 Build 77"},
        InfoCase{"nothing", {}, "(unknown app name) (unknown app version) Build (unknown"}),
    [](const ::testing::TestParamInfo<InfoCase>& param) { return std::string(param.param.name); });

}  // namespace
