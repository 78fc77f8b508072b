// The home screen in the main window with the real editor, the pickers and the desktop replaced
// at the platform layer: the screen-size table, the picker's settings per action, a fresh editor
// (its own session) for every pick, picks that are not movies, the feedback e-mail and the
// developer page.

#include "HomeScreenFixture.h"
#include "TestDoubles.h"
#include "app/HomeViewController.h"
#include "app/ImageView.h"
#include "editor/RecordingPreview.h"
#include "editor/VideoEditController.h"
#include "operations/WorkingFiles.h"
#include "platform/mail/FeedbackMail.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"
#include "ui/Animation.h"
#include "ui/BottomConstraint.h"
#include "ui/Images.h"
#include "ui/MainWindow.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScreenRegistry.h"
#include "ui/ToolButton.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using velora::app::HomeServices;
using velora::app::HomeViewController;
using velora::editor::VideoEditController;
using velora::platform::ImagePickerCameraDevice;
using velora::platform::ImagePickerQualityType;
using velora::platform::ImagePickerSourceType;
using velora::platform::MailComposeViewController;
using velora::testing::DesktopLinks;
using velora::testing::HomeScreenTest;
using velora::testing::RecordingMediaSources;

// Lets a test show that a file's bytes did not change. A file that cannot be opened gives an empty
// array, which a real digest of 32 bytes cannot equal.
QByteArray digestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// One row of the table: a view size, the artwork it must show, and the points between the button
// panel and the bottom edge. The width stands last with a default, so that the upright rows can
// leave it out.
struct SizeCase {
    int viewHeight;
    const char* background;
    QSize backgroundPixels;
    qreal bottomDistance;
    int viewWidth = 390;
};

// Names the case in test listings.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.viewWidth << " x " << c.viewHeight << " points";
}

// The base is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ScreenSizeTest : public HomeScreenTest, public ::testing::WithParamInterface<SizeCase> {};

// Checks each row twice: on a controller that is loaded without a window, and on one laid out in
// the window, where real positions can be measured.
TEST_P(ScreenSizeTest, HeightChoosesBackgroundAndButtonDistance) {
    const SizeCase& c = GetParam();
    const QImage expected = velora::ui::imageNamed(QString::fromLatin1(c.background)).toImage();
    // Checked first, so that a missing picture on both sides cannot pass as a match.
    ASSERT_EQ(expected.size(), c.backgroundPixels);

    // As the view loads at that height ...
    HomeViewController loaded(services());
    // The size is set before the view loads, because loading is the step that has to choose by it.
    loaded.resize(c.viewWidth, c.viewHeight);
    loaded.loadViewIfNeeded();
    EXPECT_EQ(loaded.firstPageBG->image().toImage(), expected);
    EXPECT_EQ(loaded.bottomConstofbutton->constant(), c.bottomDistance);

    // ... and in the window, where the buttons stand that far above the bottom edge.
    HomeViewController* home = showHome(c.viewHeight, c.viewWidth);
    EXPECT_EQ(home->firstPageBG->image().toImage(), expected);
    EXPECT_EQ(home->firstPageBG->geometry(), home->rect());
    EXPECT_EQ(home->bottomConstofbutton->constant(), c.bottomDistance);
    const QWidget* buttons = home->bottomConstofbutton->panel();
    // The panel's lower edge is measured, not just the constant. In a view 812 high with a
    // distance of 60, that edge has to lie at 752.
    EXPECT_EQ(home->height() - (buttons->y() + buttons->height()), c.bottomDistance);
    // The button's position is shifted by the panel's own, which puts both rectangles in the
    // view's coordinates.
    EXPECT_TRUE(
        buttons->geometry().contains(home->recordButton->geometry().translated(buttons->pos())));
}

// The rows 812 and 811 stand on either side of the line where artwork and distance change. A
// window wider than tall keeps its own artwork and a distance of 10 even at 1080 high, so the
// shape counts before the height.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenSizeTest,
    ::testing::Values(SizeCase{812, "firstpage1284x2778", {1284, 2778}, 60},
                      SizeCase{811, "firstpage-1242x2208", {1242, 2208}, 10},
                      SizeCase{932, "firstpage1284x2778", {1284, 2778}, 60},
                      SizeCase{667, "firstpage-1242x2208", {1242, 2208}, 10},
                      // Desktop windows wider than tall: artwork of their
                      // own, whose icon and name the crop keeps.
                      SizeCase{800, "firstpage-2560x1600", {2560, 1600}, 10, 1280},
                      SizeCase{600, "firstpage-2560x1600", {2560, 1600}, 10, 800},
                      SizeCase{1080, "firstpage-2560x1600", {2560, 1600}, 10, 1920}),
    [](const ::testing::TestParamInfo<SizeCase>& param) {
        // Gives names such as 390x812. Both numbers are used, and the names hold only letters and
        // digits, as gtest requires.
        return std::to_string(param.param.viewWidth) + "x" + std::to_string(param.param.viewHeight);
    });

// Starts on the line at 812 and loses a single point, so the live resize alone has to switch the
// artwork and bring the distance from 60 to 10.
TEST_F(HomeScreenTest, ResizingTheWindowAcrossTheLineSwitchesTheTable) {
    HomeViewController* home = showHome(812);
    window_.resize(390, 811);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->height() == 811; }, 2000));
    EXPECT_EQ(home->firstPageBG->image().size(), QSize(1242, 2208));
    EXPECT_EQ(home->bottomConstofbutton->constant(), 10);
}

// The button's two state pictures are compared pixel by pixel with the named images.
TEST_F(HomeScreenTest, MoreAppsButtonGetsItsImagesOnEveryAppearance) {
    HomeViewController* home = showHome();
    ASSERT_NE(home->moreAppsBtn, nullptr);
    EXPECT_EQ(home->moreAppsBtn->tag(), HomeViewController::moreAppsTag);
    EXPECT_EQ(home->moreAppsBtn->image(velora::ui::ToolButton::State::Normal).toImage(),
              velora::ui::imageNamed("ic_more").toImage());
    EXPECT_EQ(home->moreAppsBtn->image(velora::ui::ToolButton::State::Selected).toImage(),
              velora::ui::imageNamed("ic_more1").toImage());
    // Two null pictures would have compared equal above, so this shows that there is one.
    EXPECT_FALSE(home->moreAppsBtn->image(velora::ui::ToolButton::State::Normal).isNull());
}

// Goes through both buttons with one picker object and compares the request each one makes. The
// camera request must not leave its medium quality behind for the library.
TEST_F(HomeScreenTest, CameraIsFrontAtMediumQualityAndTheLibraryHighQuality) {
    HomeViewController* home = showHome();
    // Kept to show further down that the second action uses this same picker and does not make
    // another.
    velora::platform::ImagePickerController* picker = home->videoPicker;

    QTest::mouseClick(home->recordButton, Qt::LeftButton);
    ASSERT_EQ(sources_.requests.size(), 1u);
    // Copied, since the next request is added to the same list.
    const velora::platform::PickerRequest camera = sources_.requests.back();
    EXPECT_EQ(camera.sourceType, ImagePickerSourceType::camera);
    EXPECT_EQ(camera.cameraDevice, ImagePickerCameraDevice::front);
    EXPECT_EQ(camera.videoQuality, ImagePickerQualityType::medium);
    EXPECT_EQ(camera.mediaTypes, QStringList{QStringLiteral("public.movie")});
    EXPECT_TRUE(picker->isPresented());
    EXPECT_EQ(picker->delegate, home);

    sources_.cancel();
    EXPECT_FALSE(sources_.isOpen);
    EXPECT_FALSE(picker->isPresented());
    EXPECT_EQ(home->presentedViewController(), nullptr);

    QTest::mouseClick(home->libraryButton, Qt::LeftButton);
    ASSERT_EQ(sources_.requests.size(), 2u);
    const velora::platform::PickerRequest library = sources_.requests.back();
    EXPECT_EQ(library.sourceType, ImagePickerSourceType::photoLibrary);
    EXPECT_EQ(library.videoQuality, ImagePickerQualityType::high);
    EXPECT_EQ(library.mediaTypes, QStringList{QStringLiteral("public.movie")});
    EXPECT_EQ(home->videoPicker, picker);
    sources_.cancel();
    // One close for each of the two cancelled requests.
    EXPECT_EQ(sources_.closeCount, 2);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

// Takes one session from pick to discard, then starts a second from the other button. The second
// must not inherit the first one's speed result, and neither the picked movie nor the first
// session's working file may change.
TEST_F(HomeScreenTest, EveryPickOpensAFreshEditorWithItsOwnSession) {
    const QString firstClip = makeMovie("first.mp4", velora::fixtures::Container::Mp4);
    const QString secondClip = makeMovie("second.mov", velora::fixtures::Container::Mov);
    const QByteArray firstDigest = digestOf(firstClip);
    HomeViewController* home = showHome();

    QTest::mouseClick(home->libraryButton, Qt::LeftButton);
    sources_.pick(QUrl::fromLocalFile(firstClip));
    EXPECT_FALSE(sources_.isOpen) << "the picker is dismissed first";
    // A QPointer turns null when its object is deleted, which is how the end of the first editor
    // is seen below.
    QPointer<VideoEditController> first =
        dynamic_cast<VideoEditController*>(home->presentedViewController());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window_.topViewController(), first);
    EXPECT_EQ(first->selectedUrl, QUrl::fromLocalFile(firstClip));
    EXPECT_EQ(first->currentURL, QUrl::fromLocalFile(firstClip));
    EXPECT_TRUE(first->speedURL.isEmpty());

    // The first session applies half speed, then goes back home.
    first->speedBtnAction(first->speedBtn);
    velora::ui::ToolButton* halfSpeed = nullptr;
    // The speed buttons are told apart by their tag; the one tagged 1 is used as half speed.
    for (auto* button : first->speedScrollView->widget()->findChildren<velora::ui::ToolButton*>()) {
        if (button->tag() == 1) {
            halfSpeed = button;
        }
    }
    ASSERT_NE(halfSpeed, nullptr);
    halfSpeed->click();
    first->speedCancel(nullptr);
    const QString working = QString::fromStdString(velora::workingfiles::speedVideo());
    // Rendered behind the screen.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first->speedURL == QUrl::fromLocalFile(working); }, 120000));
    const QByteArray workingDigest = digestOf(working);
    // Without this, two failed reads would give equal, empty digests in the last check.
    ASSERT_FALSE(workingDigest.isEmpty());
    first->backBtn(nullptr);
    // The speed is applied and was never saved: the editor asks first.
    auto* question = first->findChild<QMessageBox*>();
    ASSERT_NE(question, nullptr);
    // Found by object name, so the wording on the button can change without breaking the test.
    auto* discard = question->findChild<QPushButton*>(QStringLiteral("leaveDiscard"));
    ASSERT_NE(discard, nullptr);
    discard->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.topViewController(), home);
    EXPECT_TRUE(home->isAppearing());
    // processEvents() leaves deferred deletions waiting when no event loop is running, so they are
    // sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the first session ended with its editor";

    // The second pick goes through the record button, so both ways of picking are shown to lead to
    // an editor.
    QTest::mouseClick(home->recordButton, Qt::LeftButton);
    sources_.pick(QUrl::fromLocalFile(secondClip));
    auto* second = dynamic_cast<VideoEditController*>(home->presentedViewController());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->selectedUrl, QUrl::fromLocalFile(secondClip));
    EXPECT_EQ(second->currentURL, QUrl::fromLocalFile(secondClip));
    EXPECT_TRUE(second->speedURL.isEmpty()) << "its own session";

    EXPECT_EQ(sources_.requests.size(), 2u);
    EXPECT_EQ(digestOf(firstClip), firstDigest) << "the picked movie is neither moved nor changed";
    EXPECT_EQ(digestOf(working), workingDigest) << "the earlier session's working file is kept";
}

// Builds a file for each kind of refusal, then picks them one after another on the same home
// screen. Each pick must close the picker, present no editor and show an alert with its own
// reason.
TEST_F(HomeScreenTest, APickThatIsNotAMovieNeverStartsAnEditor) {
    // Plain text under a movie's name, so the refusal has to come from the content and not from
    // the suffix.
    const QString notes = file("notes.mp4");
    {
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a movie at all\n");
    }
    const QString picture = file("photo.png");
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(picture));
    }
    // A well-formed media file without a video track, which can be read but has nothing to show.
    velora::fixtures::ClipSpec soundOnly;
    soundOnly.withVideo = false;
    soundOnly.durationSeconds = 1.0;
    velora::fixtures::makeClip(scratch_.file("song.m4a"), soundOnly);
    // A folder whose name ends like a movie's.
    QDir(QString::fromStdString(scratch_.path())).mkdir("Holiday.mov");

    struct Pick {
        QUrl url;
        QString because;
    };
    // Each reason is only a fragment of the message, so the rest of the wording is free. An empty
    // URL and a web address share one reason, as neither is a local file.
    const std::vector<Pick> picks{
        {QUrl(), "not a video file"},
        {QUrl("https://velora.example/clip.mp4"), "not a video file"},
        {QUrl::fromLocalFile(file("gone.mp4")), "does not exist"},
        {QUrl::fromLocalFile(notes), "is not a video Velora can open"},
        {QUrl::fromLocalFile(picture), "still picture"},
        {QUrl::fromLocalFile(file("song.m4a")), "has no picture"},
        {QUrl::fromLocalFile(file("Holiday.mov")), "is a folder"},
    };
    HomeViewController* home = showHome();
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.url.toString().toStdString());
        QTest::mouseClick(home->libraryButton, Qt::LeftButton);
        sources_.pick(pick.url);
        EXPECT_FALSE(sources_.isOpen);
        EXPECT_EQ(home->presentedViewController(), nullptr) << "no editor";
        ASSERT_NE(home->refusalAlert, nullptr);
        EXPECT_TRUE(home->refusalAlert->isVisible());
        EXPECT_TRUE(home->refusalAlert->informativeText().contains(pick.because))
            << home->refusalAlert->informativeText().toStdString();
        home->refusalAlert->buttons().front()->click();
        // The alert goes away some time after the click. Waiting for the null pointer makes sure
        // that the next pass reads its own alert and not this one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return home->refusalAlert.isNull(); }, 2000));
    }
}

// Opens the composer twice on the same home screen, first cancelling and then sending. Both ways
// must lead back home, and the subject and body must match what the mail functions give for the
// same dictionary and device.
TEST_F(HomeScreenTest, FeedbackMailIsComposedAndClosesBackToHome) {
    // Removed before the home screen is made, so that the fallback name has to show up in the
    // mail.
    info_.remove(QStringLiteral("CFBundleDisplayName"));
    HomeViewController* home = showHome();
    for (const bool send : {false, true}) {
        QTest::mouseClick(home->mailButton, Qt::LeftButton);
        auto* composer = dynamic_cast<MailComposeViewController*>(home->presentedViewController());
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(composer->mailComposeDelegate, home);
        EXPECT_EQ(composer->subject(), velora::platform::feedbackMailSubject(info_));
        EXPECT_TRUE(composer->subject().startsWith("(unknown app name) 1."));
        EXPECT_EQ(composer->messageBody(), velora::platform::feedbackMailBody(info_, device_));
        EXPECT_TRUE(composer->messageBody().contains("<br>App Name : (unknown app name) <br>"));
        EXPECT_TRUE(composer->isMessageBodyHTML());
        EXPECT_EQ(composer->toRecipients(), QStringList{"feedback@velora.example"});

        QTest::mouseClick(send ? composer->sendBtn : composer->cancelBtn, Qt::LeftButton);
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_EQ(window_.topViewController(), home);
    }
    // Two rounds but one link: sending opened it and cancelling did not.
    ASSERT_EQ(links_->opened.size(), 1);
    // The path of a mail link is its recipient.
    EXPECT_EQ(links_->opened.front().path(), QStringLiteral("feedback@velora.example"));
}

// Takes the mail button's other route: no composer is presented, and an alert under the home
// screen shows the subject and the address. The alert is opened twice, once for each of its
// buttons.
TEST_F(HomeScreenTest, WithoutAMailClientAnAlertAsksToConfigureMail) {
    // Set before the button is clicked, so that the desktop already reports no mail handler.
    links_->hasMailHandler = false;
    HomeViewController* home = showHome();
    QTest::mouseClick(home->mailButton, Qt::LeftButton);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    const QList<QMessageBox*> alerts = home->findChildren<QMessageBox*>();
    ASSERT_EQ(alerts.size(), 1);
    QMessageBox* alert = alerts.front();
    const QString subject = velora::platform::feedbackMailSubject(info_);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowTitle(), subject);
    EXPECT_EQ(alert->text(), subject);
    // The address shows, to write from elsewhere, and one button copies it.
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Please configure Your Mail..\n\nOr write to us at "
                             "feedback@velora.example."));
    EXPECT_TRUE(alert->textInteractionFlags() & Qt::TextSelectableByMouse);
    ASSERT_EQ(alert->buttons().size(), 2);
    QAbstractButton* cancel = nullptr;
    QAbstractButton* copy = nullptr;
    // The conditional picks the variable to assign: the button that reads Cancel goes into one,
    // the other button into the second. With two buttons, both pointers are set only if exactly
    // one reads Cancel.
    for (QAbstractButton* button : alert->buttons()) {
        (button->text() == QStringLiteral("Cancel") ? cancel : copy) = button;
    }
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(alert->buttonRole(cancel), QMessageBox::RejectRole);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy Address"));
    // Emptied first, so that the address found afterwards can only come from this click.
    QGuiApplication::clipboard()->clear();
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("feedback@velora.example"));
    // The box is removed some time after the click, and the second half of the test counts on
    // finding just one.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return home->findChildren<QMessageBox*>().isEmpty(); }, 2000));
    EXPECT_TRUE(links_->opened.empty());

    // Cancel only closes it.
    QTest::mouseClick(home->mailButton, Qt::LeftButton);
    ASSERT_EQ(home->findChildren<QMessageBox*>().size(), 1);
    // The first half left the address here, so it is cleared again to show that Cancel copies
    // nothing.
    QGuiApplication::clipboard()->clear();
    for (QAbstractButton* button : home->findChildren<QMessageBox*>().front()->buttons()) {
        if (button->text() == QStringLiteral("Cancel")) {
            button->click();
        }
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return home->findChildren<QMessageBox*>().isEmpty(); }, 2000));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// Only the full https address may reach the desktop. The other rows are an empty setting, text
// that is no address, a space in the host, a missing scheme and three schemes that are not
// accepted.
TEST_F(HomeScreenTest, OnlyAValidDeveloperPageIsOpened) {
    struct Case {
        QString setting;
        bool opens;
    };
    const std::vector<Case> cases{
        {"https://velora.example/apps", true},
        {"", false},
        {"not a url", false},
        {"https://exa mple.com/apps", false},
        {"//velora.example/apps", false},
        {"http://velora.example/apps", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        // Replaces the Settings object, so it has to come before the home screen below is built
        // from the services.
        setDeveloperPage(c.setting);
        // Links opened in an earlier pass must not count in this one.
        links_->opened.clear();
        HomeViewController home(services());
        // This controller is never put in a window, so its view is loaded by hand to have a button
        // to click.
        home.loadViewIfNeeded();
        QTest::mouseClick(home.moreAppsBtn, Qt::LeftButton);
        if (c.opens) {
            // The whole list is compared, so a second opening of the same page would fail too.
            EXPECT_EQ(links_->opened, QList<QUrl>{QUrl(c.setting)});
        } else {
            EXPECT_TRUE(links_->opened.empty());
        }
    }
}

}  // namespace
