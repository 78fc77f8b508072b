#pragma once
// The result screen in a real main window over a stand-in editor, made through the screen
// registry as the editor makes it, on a real clip, with the photo library in a scratch folder and
// a recording desktop.

#include "platform/services/PhotoLibrary.h"
#include "platform/services/Settings.h"
#include "platform/services/UrlOpener.h"
#include "result/RateShareController.h"
#include "result/ResultScreen.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"

#include "RecordingDesktop.h"

#include "ClipMaker.h"
#include "ClipReader.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <ostream>

// Readable QStrings in GoogleTest's messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace velora::testing {

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ResultScreenFixture {
  protected:
    ResultScreenFixture() {
        fixtures::ClipSpec spec;
        spec.durationSeconds = 1.0;
        fixtures::makeClip(scratch_.file("SpeedVideo.m4v"), spec);
        {
            QSettings raw(settingsFile(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("photoLibrary/folder"), photos());
            raw.setValue(QStringLiteral("developerPageURL"),
                         QStringLiteral("https://apps.example.org/velora"));
        }
        result::registerResultScreen(registry_,
                                     {settings_,
                                      library_,
                                      opener_,
                                      [this](QWidget*, const QString&) { return chosenCopyPath_; },
                                      {[] { return false; }, {}}});  // offline: no rating request
        editor_ = new ui::ViewController;
        window_.setRootViewController(editor_);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QString settingsFile() const { return QString::fromStdString(scratch_.file("Velora.conf")); }
    QString photos() const { return QString::fromStdString(scratch_.file("Videos/Velora")); }
    QString movie() const { return QString::fromStdString(scratch_.file("SpeedVideo.m4v")); }
    QStringList photosFiles() const { return QDir(photos()).entryList(QDir::Files | QDir::Hidden); }

    // Makes the screen by its identifier, hands it the movie and presents it over the editor.
    result::RateShareController* presentResult() {
        auto screen =
            registry_.instantiate<result::RateShareController>(ui::ScreenId::RateShareController);
        EXPECT_NE(screen, nullptr);
        screen->sharevideoURL = QUrl::fromLocalFile(movie());
        screen->isVideo = true;
        result_ = screen.get();
        EXPECT_TRUE(editor_->presentViewController(screen.release(), false));
        return result_;
    }

    // The asker keeps the question open until the test answers it.
    platform::PhotoLibrary::Asker asker() {
        return [this](QWidget*, std::function<void(bool)> answer) {
            ++questions_;
            pendingAnswer_ = std::move(answer);
        };
    }

    fixtures::ScratchDir scratch_;
    platform::Settings settings_{settingsFile()};
    int questions_ = 0;
    std::function<void(bool)> pendingAnswer_;
    platform::PhotoLibrary library_{settings_, asker()};
    std::shared_ptr<DesktopRecord> desktop_ = std::make_shared<DesktopRecord>();
    platform::UrlOpener opener_{recordingDesktop(desktop_)};
    QString chosenCopyPath_;
    ui::ScreenRegistry registry_;
    ui::MainWindow window_;
    ui::ViewController* editor_ = nullptr;
    QPointer<result::RateShareController> result_;
};

}  // namespace velora::testing
