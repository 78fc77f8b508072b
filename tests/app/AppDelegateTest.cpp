// The application at launch: the home screen, a clip or project given at launch opening straight
// into the editor, clips and projects that are refused, the offer to restore an abandoned edit,
// and the home screen's "Choose from Videos" through the real file dialog.

#include "app/AppDelegate.h"
#include "app/HomeViewController.h"
#include "editing/EditingSession.h"
#include "editing/ProjectFile.h"
#include "editing/SessionRecovery.h"
#include "editor/RecordingPreview.h"
#include "editor/VideoEditController.h"
#include "platform/services/Settings.h"
#include "result/RateShareController.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ProgressOverlay.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velora::app {
namespace {

using editor::VideoEditController;
using editor::testing::RecordingPreviewFactory;

// Launches the application inside the test process and reads the outcome from the window's top
// view controller, or from the refusal string when no window was made. Googletest builds a new
// fixture for each test, so the scratch folder, the settings file and the delegate are not shared.
// The order matters: the settings are written in the constructor, the data folder and the media
// are prepared in SetUp, and only then does a test body call the launch method, since what it
// finds on disk decides which screen comes up.
class AppDelegateTest : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the delegate already exists when the two
    // settings are written. They go into the file whose path the delegate was given, and both are
    // in place before a test launches it.
    AppDelegateTest() {
        // Nothing is ever saved into the real Videos folder: the photo library is refused.
        platform::Settings(settingsPath)
            .setPhotoLibraryAuthorization(platform::PhotoAuthorization::Denied);
        // Nor is the rating service asked: an empty address is no address.
        QSettings(settingsPath, QSettings::IniFormat)
            .setValue(QStringLiteral("ratingServiceURL"), QString());
    }
    // XDG_DATA_HOME moves per-user data into the scratch folder, away from the real user's and
    // from other tests'. It has to be set before the launch, because session files left there
    // decide whether a restore is offered.
    void SetUp() override {
        environment.set("XDG_DATA_HOME", scratch.file("data"));
        ui::setAnimationsInstant(true);
        clip = scratch.file("clip.mp4");
        fixtures::makeClip(clip, fixtures::ClipSpec{});
        text = scratch.file("notes.mov");
        // The name ends like a movie's while the content is plain text, so a refusal has to come
        // from reading the file. The temporary stream closes at the end of the statement, which
        // puts the text on disk before it is used.
        std::ofstream(text) << "not a movie";
        fixtures::ClipSpec soundOnly;
        soundOnly.withVideo = false;
        sound = scratch.file("sound.m4a");
        fixtures::makeClip(sound, soundOnly);
    }
    // The setting belongs to the process and not to the fixture, so it would carry over into later
    // tests if it were not turned back here.
    void TearDown() override { ui::setAnimationsInstant(false); }

    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
    QString settingsPath = QString::fromStdString(scratch.file("Velora.conf"));
    // Declaration order counts: settingsPath is made from scratch, and the delegate from
    // settingsPath. Destruction runs the other way, so the delegate is gone before its scratch
    // folder and the environment are.
    AppDelegate delegate{std::make_unique<RecordingPreviewFactory>(), settingsPath};
    std::string clip, text, sound;
};

TEST_F(AppDelegateTest, WithoutAClipTheHomeScreenShows) {
    QString refusal;
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}, &refusal));
    ASSERT_TRUE(delegate.window);
    EXPECT_TRUE(delegate.window->isVisible());
    auto* home = dynamic_cast<HomeViewController*>(delegate.window->topViewController());
    ASSERT_NE(home, nullptr);
    // Top and root being the same controller means that nothing has been presented over the home
    // screen.
    EXPECT_EQ(home, delegate.window->rootViewController());
    EXPECT_TRUE(home->recordButton->isVisible());
    EXPECT_TRUE(home->libraryButton->isVisible());
    EXPECT_TRUE(refusal.isEmpty());
}

TEST_F(AppDelegateTest, AClipGivenAtLaunchOpensStraightIntoTheEditor) {
    QString refusal;
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({QString::fromStdString(clip)},
                                                                  &refusal));
    auto* editor = dynamic_cast<VideoEditController*>(delegate.window->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->currentURL, QUrl::fromLocalFile(QString::fromStdString(clip)));
    EXPECT_NE(dynamic_cast<HomeViewController*>(editor->presentingViewController()), nullptr);
    // Save hands the clip to the result screen, back returns from it.
    editor->save(editor->saveBtn);
    // The result screen is looked up directly after save, with no wait, so it must be on top by
    // the time save returns. The way back below is polled instead, with the event loop running for
    // up to 5 seconds.
    auto* resultScreen =
        dynamic_cast<result::RateShareController*>(delegate.window->topViewController());
    ASSERT_NE(resultScreen, nullptr);
    EXPECT_EQ(resultScreen->sharevideoURL, editor->currentURL);
    EXPECT_TRUE(resultScreen->isVideo);
    resultScreen->backClick(nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return delegate.window->topViewController() == editor; }, 5000));
    // Back leads to the home screen.
    editor->backBtn(nullptr);
    EXPECT_NE(dynamic_cast<HomeViewController*>(delegate.window->topViewController()), nullptr);
}

TEST_F(AppDelegateTest, AClipThatCannotBeEditedIsRefusedWithoutAWindow) {
    struct Case {
        std::string path;
        const char* reasonWords;
    };
    const Case cases[] = {{scratch.file("missing.mp4"), "does not exist"},
                          {text, "is not a video Velora can open"},
                          {sound, "has no picture"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case launches a delegate of its own, so a window or a refusal from one case cannot
        // pass for the result of the next.
        AppDelegate fresh(std::make_unique<RecordingPreviewFactory>(), settingsPath);
        QString refusal;
        EXPECT_FALSE(fresh.applicationDidFinishLaunchingWithOptions(
            {QString::fromStdString(c.path)}, &refusal));
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.reasonWords))) << refusal.toStdString();
        EXPECT_FALSE(fresh.window);
    }
}

TEST_F(AppDelegateTest, ChooseFromVideosOpensTheChoiceOrSaysWhyNot) {
    QString refusal;
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}, &refusal));
    auto* home = dynamic_cast<HomeViewController*>(delegate.window->rootViewController());
    ASSERT_NE(home, nullptr);
    // Chooses `path` in the real file dialog (an empty path cancels it).
    auto choose = [&](const std::string& path) {
        // The click must return while the dialog is still open; a dialog run through exec() would
        // hold the test here. The assertions below leave only this lambda when they fail, and the
        // test body then goes on.
        QTest::mouseClick(home->libraryButton, Qt::LeftButton);
        auto* dialog = delegate.window->findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        if (path.empty()) {
            static_cast<QDialog*>(dialog)->reject();
        } else {
            dialog->selectFile(QString::fromStdString(path));
            // QFileDialog makes its accept() protected, so the call goes through QDialog, where it
            // is public. Being virtual, it still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        }
        // Runs the event loop briefly, so that work queued by the closing dialog is done before
        // the caller looks at the screen.
        QTest::qWait(50);
    };

    choose("");
    EXPECT_EQ(delegate.window->topViewController(), home);
    EXPECT_EQ(home->refusalAlert, nullptr);

    choose(sound);
    EXPECT_EQ(delegate.window->topViewController(), home);
    ASSERT_NE(home->refusalAlert, nullptr);
    EXPECT_TRUE(home->refusalAlert->informativeText().contains("has no picture"));
    // Closes the alert before the next choice, which starts with a click on the home screen again.
    home->refusalAlert->buttons().front()->click();

    choose(clip);
    auto* editor = dynamic_cast<VideoEditController*>(delegate.window->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedUrl, QUrl::fromLocalFile(QString::fromStdString(clip)));
}

TEST_F(AppDelegateTest, AProjectGivenAtLaunchOpensTheEditorWithItsEdits) {
    const editing::EditList list{clip, {editing::ReverseEdit{}, editing::FilterEdit{"Noir"}}};
    const std::string project = scratch.file("edits.velora");
    std::string error;
    ASSERT_TRUE(editing::writeProject(list, project, &error)) << error;
    QString refusal;
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({QString::fromStdString(project)},
                                                                  &refusal))
        << refusal.toStdString();
    auto* editor = dynamic_cast<VideoEditController*>(delegate.window->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedUrl, QUrl::fromLocalFile(QString::fromStdString(clip)));
    ASSERT_TRUE(editor->projectEdits);
    // The project's edits are on the editor as soon as it opens. The session's own list is
    // compared only after the overlay has gone, with up to 120 seconds allowed for the work behind
    // it.
    EXPECT_EQ(*editor->projectEdits, list);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !delegate.window->progressOverlay().isShown(); }, 120000));
    EXPECT_EQ(editor->session().list(), list);
}

TEST_F(AppDelegateTest, AProjectThatCannotBeReadIsRefusedWithItsMessageAndNoWindow) {
    const std::string project = scratch.file("broken.velora");
    std::ofstream(project) << R"({"velora": 1, "source": "clip.mp4", "edits": [{"speed": 9}]})";
    std::string expected;
    // The expected text is taken from readProject itself, so the test holds the launch to passing
    // that message on unchanged, whatever its wording.
    ASSERT_FALSE(editing::readProject(project, &expected));
    QString refusal;
    EXPECT_FALSE(delegate.applicationDidFinishLaunchingWithOptions(
        {QString::fromStdString(project)}, &refusal));
    EXPECT_EQ(refusal, QString::fromStdString(expected));
    EXPECT_FALSE(delegate.window);
}

// The files of a session killed while editing: its list, and its lock that no one holds.
TEST_F(AppDelegateTest, AtStartAnAbandonedEditIsOfferedBackAndNoneAfterACleanClose) {
    {
        // Leaving this block destroys the session, which is the clean close. The save before it
        // makes sure there was a list that could have been offered.
        std::unique_ptr<editing::SessionRecovery> closed = editing::SessionRecovery::start(nullptr);
        ASSERT_TRUE(closed);
        ASSERT_TRUE(closed->save({clip, {editing::ReverseEdit{}}}));
    }
    {
        AppDelegate first(std::make_unique<RecordingPreviewFactory>(), settingsPath);
        QString refusal;
        ASSERT_TRUE(first.applicationDidFinishLaunchingWithOptions({}, &refusal));
        auto* home = dynamic_cast<HomeViewController*>(first.window->rootViewController());
        ASSERT_NE(home, nullptr);
        EXPECT_FALSE(home->restoreOffer) << "a session closed cleanly leaves nothing to offer";
    }
    const std::string folder = editing::SessionRecovery::directory();
    std::filesystem::create_directories(folder);
    // Written by hand because a session object ending in this process would close cleanly. The
    // stream creates an empty lock file and lets go of it at once. The names are appended straight
    // to folder, so directory() must return a path ending in a separator.
    std::ofstream(folder + "session-killed.lock");
    std::ofstream(folder + "session-killed.velora")
        << editing::projectJson({clip, {editing::SpeedEdit{0.5}}});
    QString refusal;
    // The fixture's delegate is launched only now, with the abandoned files in place; the earlier
    // check used a delegate of its own.
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}, &refusal));
    auto* home = dynamic_cast<HomeViewController*>(delegate.window->rootViewController());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->restoreOffer);
    EXPECT_TRUE(home->restoreOffer->isVisible());
    EXPECT_EQ(home->restoreOffer->text(), QStringLiteral("Restore your last edit?"));
}

}  // namespace
}  // namespace velora::app
