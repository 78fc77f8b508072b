/*
 * Puts a home screen into a main window and lets a test drive it through recording doubles, then
 * read back what was asked of them. SetUp prepares the data folder, the editor factory and the
 * settings; services() bundles these members, and showHome() builds the window's root from the
 * bundle. A test changes info_, links_ or the developer page before it makes the home screen.
 * setDeveloperPage() replaces the Settings object, so it has to come before services().
 */
#pragma once
// The home screen's test fixture: the home screen in the main window with the real editor, the
// pickers and the desktop replaced at the platform layer, the working folders in a scratch folder.

#include "TestDoubles.h"
#include "app/HomeServices.h"
#include "app/HomeViewController.h"
#include "editor/RecordingPreview.h"
#include "editor/VideoEditController.h"
#include "platform/mail/FeedbackMail.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velora::testing {

class HomeScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        environment.set("XDG_DATA_HOME", scratch_.file("data"));
        // This setting lives outside the fixture, so TearDown has to put it back or later tests
        // would run with it.
        velora::ui::setAnimationsInstant(true);
        // The factory runs at each request and makes a new editor every time, from the fixture's
        // members as they are then.
        screens_.registerScreen(velora::ui::ScreenId::VideoEditController, [this] {
            return std::make_unique<velora::editor::VideoEditController>(
                velora::editor::EditorServices{screens_, window_.progressOverlay(), preview_, {}});
        });
        setDeveloperPage(QStringLiteral("https://velora.example/apps"));
    }
    void TearDown() override { velora::ui::setAnimationsInstant(false); }

    // The settings file's developer page, read by a new Settings object.
    void setDeveloperPage(const QString& page) {
        const QString file = QString::fromStdString(scratch_.file("Velora.conf"));
        {
            // QSettings writes its changes when destroyed, so this block has to end before the
            // file is read again below.
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(QStringLiteral("developerPageURL"), page);
        }
        settings_ = std::make_unique<velora::platform::Settings>(file);
    }

    velora::app::HomeServices services() {
        return velora::app::HomeServices{
            screens_,
            sources_,
            {info_, device_, QStringLiteral("feedback@velora.example"), opener_},
            *settings_,
            opener_};
    }

    // The home screen as the window's root, the window `width` by `height` points.
    velora::app::HomeViewController* showHome(int height = 844, int width = 390) {
        auto* home = new velora::app::HomeViewController(services());
        window_.resize(width, height);
        window_.setRootViewController(home);
        window_.show();
        // The new size reaches the view through events, so the height is awaited before the screen
        // is handed out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return home->height() == height; }, 2000));
        return home;
    }

    QString file(const std::string& name) const {
        return QString::fromStdString(scratch_.file(name));
    }
    // The clip lasts 1 second and only its container varies; the full path is returned.
    QString makeMovie(const std::string& name, velora::fixtures::Container container) const {
        velora::fixtures::ClipSpec spec;
        spec.durationSeconds = 1.0;
        spec.container = container;
        velora::fixtures::makeClip(scratch_.file(name), spec);
        return file(name);
    }

    velora::fixtures::ScopedEnvironment environment;
    velora::fixtures::ScratchDir scratch_;
    velora::editor::testing::RecordingPreviewFactory preview_;
    velora::ui::ScreenRegistry screens_;
    velora::testing::RecordingMediaSources sources_;
    std::shared_ptr<velora::testing::DesktopLinks> links_ =
        std::make_shared<velora::testing::DesktopLinks>();
    // Built from links_, which therefore has to be declared above it. Both share one object, so a
    // test sees what was opened.
    velora::platform::UrlOpener opener_{velora::testing::linkRecordingDesktop(links_)};
    std::unique_ptr<velora::platform::Settings> settings_;
    velora::platform::InfoDictionary info_ = velora::platform::mainBundleInfoDictionary();
    velora::platform::DeviceInfo device_{QStringLiteral("studio-7"),
                                         QStringLiteral("Debian GNU/Linux"), QStringLiteral("12")};
    // Declared last and so destroyed first, while the members its screens were built from still
    // exist.
    velora::ui::MainWindow window_;
};

}  // namespace velora::testing
