// The application at launch: the start screen, a clip given at launch opening straight into the
// editor, clips that are refused, and the start screen's "Open a video…".

#include "app/AppDelegate.h"
#include "app/StartViewController.h"
#include "editor/RecordingPreview.h"
#include "editor/VideoEditController.h"
#include "platform/services/Settings.h"
#include "result/RateShareController.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace velora::app {
namespace {

using editor::VideoEditController;
using editor::testing::RecordingPreviewFactory;

class AppDelegateTest : public ::testing::Test {
  protected:
    AppDelegateTest() {
        // Nothing is ever saved into the real Videos folder: the photo library is refused.
        platform::Settings(settingsPath)
            .setPhotoLibraryAuthorization(platform::PhotoAuthorization::Denied);
        // Nor is the rating service asked: an empty address is no address.
        QSettings(settingsPath, QSettings::IniFormat)
            .setValue(QStringLiteral("ratingServiceURL"), QString());
    }
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", scratch.file("data").c_str(), 1);
        ui::setAnimationsInstant(true);
        clip = scratch.file("clip.mp4");
        fixtures::makeClip(clip, fixtures::ClipSpec{});
        text = scratch.file("notes.mov");
        std::ofstream(text) << "not a movie";
        fixtures::ClipSpec soundOnly;
        soundOnly.withVideo = false;
        sound = scratch.file("sound.m4a");
        fixtures::makeClip(sound, soundOnly);
    }
    void TearDown() override { ui::setAnimationsInstant(false); }

    fixtures::ScratchDir scratch;
    QString settingsPath = QString::fromStdString(scratch.file("Velora.conf"));
    AppDelegate delegate{std::make_unique<RecordingPreviewFactory>(), settingsPath};
    std::string clip, text, sound;
};

TEST_F(AppDelegateTest, WithoutAClipTheStartScreenShows) {
    QString refusal;
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}, &refusal));
    ASSERT_TRUE(delegate.window);
    EXPECT_TRUE(delegate.window->isVisible());
    auto* start = dynamic_cast<StartViewController*>(delegate.window->topViewController());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start, delegate.window->rootViewController());
    EXPECT_EQ(start->openBtn->text(), "Open a video…");
    EXPECT_TRUE(refusal.isEmpty());
}

TEST_F(AppDelegateTest, AClipGivenAtLaunchOpensStraightIntoTheEditor) {
    QString refusal;
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({QString::fromStdString(clip)},
                                                                  &refusal));
    auto* editor = dynamic_cast<VideoEditController*>(delegate.window->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->currentURL, QUrl::fromLocalFile(QString::fromStdString(clip)));
    EXPECT_NE(dynamic_cast<StartViewController*>(editor->presentingViewController()), nullptr);
    // Save hands the clip to the result screen, back returns from it.
    editor->save(editor->saveBtn);
    auto* resultScreen =
        dynamic_cast<result::RateShareController*>(delegate.window->topViewController());
    ASSERT_NE(resultScreen, nullptr);
    EXPECT_EQ(resultScreen->sharevideoURL, editor->currentURL);
    EXPECT_TRUE(resultScreen->isVideo);
    resultScreen->backClick(nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return delegate.window->topViewController() == editor; }, 5000));
    // Back leads to the start screen.
    editor->backBtn(nullptr);
    EXPECT_NE(dynamic_cast<StartViewController*>(delegate.window->topViewController()), nullptr);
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
        AppDelegate fresh(std::make_unique<RecordingPreviewFactory>(), settingsPath);
        QString refusal;
        EXPECT_FALSE(fresh.applicationDidFinishLaunchingWithOptions(
            {QString::fromStdString(c.path)}, &refusal));
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.reasonWords))) << refusal.toStdString();
        EXPECT_FALSE(fresh.window);
    }
}

TEST_F(AppDelegateTest, OpenAVideoOpensTheChoiceOrSaysWhyNot) {
    QString refusal;
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}, &refusal));
    // The delegate's start screen asks through the file dialog; this one answers from `chosen`.
    QString chosen;
    auto* picker = new StartViewController(delegate.screens(), [&](QWidget*) { return chosen; });
    delegate.window->setRootViewController(picker);

    chosen = QString();  // cancelled
    QTest::mouseClick(picker->openBtn, Qt::LeftButton);
    EXPECT_EQ(delegate.window->topViewController(), picker);
    EXPECT_FALSE(picker->messageLbl->isVisible());

    chosen = QString::fromStdString(sound);
    QTest::mouseClick(picker->openBtn, Qt::LeftButton);
    EXPECT_EQ(delegate.window->topViewController(), picker);
    EXPECT_TRUE(picker->messageLbl->isVisible());
    EXPECT_TRUE(picker->messageLbl->text().contains("has no picture"));

    chosen = QString::fromStdString(clip);
    QTest::mouseClick(picker->openBtn, Qt::LeftButton);
    auto* editor = dynamic_cast<VideoEditController*>(delegate.window->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedUrl, QUrl::fromLocalFile(QString::fromStdString(clip)));
    EXPECT_FALSE(picker->messageLbl->isVisible());
}

}  // namespace
}  // namespace velora::app
