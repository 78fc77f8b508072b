// Files dropped on the window: a movie opens on the home screen and replaces the editor's clip
// (asking first when the clip has edits), a project opens with its edits, a file that is not a
// movie (or a project that cannot be read) is refused as a picked one is, several files get a clear
// answer, and nothing is taken while the overlay is up.

#include "app/AppDelegate.h"
#include "app/DropOpener.h"
#include "app/HomeViewController.h"
#include "editing/EditingSession.h"
#include "editing/ProjectFile.h"
#include "editor/RecordingPreview.h"
#include "editor/VideoEditController.h"
#include "platform/services/Settings.h"
#include "support/ClipMaker.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace velora::app {
namespace {

using editor::VideoEditController;
using editor::testing::RecordingPreviewFactory;

// Launches the application to its home screen, then sends drag and drop events to the main window
// and reads what became of them from the top view controller and from two message boxes. A single
// file refused on the home screen shows in the home controller's refusalAlert, while refusals on
// the editor, several files, a web address and the question about edits show in the drop opener's
// message. Steps within a test build on each other: a drop opens the editor that the next drop
// meets, and each box is answered before the test goes on.
class DropTest : public ::testing::Test {
  protected:
    // The settings, the data folder and the media must be ready before the launch at the end. A
    // failed assertion here makes googletest skip the test body, so the tests may use home without
    // checking it again.
    void SetUp() override {
        environment.set("XDG_DATA_HOME", scratch.file("data"));
        platform::Settings(settingsPath)
            .setPhotoLibraryAuthorization(platform::PhotoAuthorization::Denied);
        QSettings(settingsPath, QSettings::IniFormat)
            .setValue(QStringLiteral("ratingServiceURL"), QString());
        ui::setAnimationsInstant(true);
        fixtures::makeClip(scratch.file("first.mp4"), fixtures::ClipSpec{});
        fixtures::makeClip(scratch.file("second.mov"), fixtures::ClipSpec{});
        std::ofstream(scratch.file("notes.txt")) << "not a movie";
        QString refusal;
        ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}, &refusal));
        home = dynamic_cast<HomeViewController*>(delegate.window->rootViewController());
        ASSERT_NE(home, nullptr);
    }
    void TearDown() override { ui::setAnimationsInstant(false); }

    QString path(const char* name) const { return QString::fromStdString(scratch.file(name)); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    // Drags `urls` over the window and drops them, as a file manager does; whether the window
    // took the drag.
    bool drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        ui::MainWindow& window = *delegate.window;
        const QPoint centre = window.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        // A drag refused on entry gets no drop, as in Qt's own drag and drop, so the drop event is
        // not sent at all.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &dropped);
        return dropped.isAccepted();
    }

    // An applied edit, made as the user makes it: the whole clip trimmed.
    void applyAnEdit(VideoEditController& editor) {
        QTest::mouseClick(editor.trimBtn, Qt::LeftButton);
        QTest::mouseClick(editor.trimView->findChild<QWidget*>("trimDone"), Qt::LeftButton);
        // The edit is worked out under the overlay, and the window takes no drop while that is up,
        // so a drop sent without this wait would be turned away.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !delegate.window->progressOverlay().isShown(); }, 120000));
        ASSERT_TRUE(editor.hasUnsavedEdits());
    }

    // Null when another kind of screen is on top, so the callers' null checks also tell the editor
    // from the home screen.
    VideoEditController* editorOnTop() const {
        return dynamic_cast<VideoEditController*>(delegate.window->topViewController());
    }

    QMessageBox* message() const { return delegate.dropOpener()->message(); }

    // Finds the button by its exact text, so a reworded button fails the test with the name it
    // looked for. It returns right after the click, since closing the box may take the buttons in
    // the list with it.
    void answer(const char* buttonText) {
        ASSERT_NE(message(), nullptr);
        for (QAbstractButton* button : message()->buttons()) {
            if (button->text() == QString::fromLatin1(buttonText)) {
                button->click();
                return;
            }
        }
        FAIL() << "no button " << buttonText;
    }

    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
    QString settingsPath = QString::fromStdString(scratch.file("Velora.conf"));
    AppDelegate delegate{std::make_unique<RecordingPreviewFactory>(), settingsPath};
    // Not owned by the fixture; it points at the window's root controller and is set once the
    // launch has succeeded.
    HomeViewController* home = nullptr;
};

TEST_F(DropTest, OnTheHomeScreenAMovieOpensAndAnythingElseGetsAClearAnswer) {
    ASSERT_TRUE(drop({url("notes.txt")}));
    EXPECT_EQ(delegate.window->topViewController(), home) << "no editor on a text file";
    ASSERT_NE(home->refusalAlert, nullptr) << "the refusal a picked file gets";
    EXPECT_EQ(home->refusalAlert->text(), "Can't open this clip");
    EXPECT_TRUE(home->refusalAlert->informativeText().contains("is not a video Velora can open"));
    home->refusalAlert->buttons().front()->click();

    // Both files would open on their own, so it is their number that is refused, and neither of
    // them is picked in the other's place.
    ASSERT_TRUE(drop({url("first.mp4"), url("second.mov")}));
    EXPECT_EQ(delegate.window->topViewController(), home);
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(message()->text(), "One video at a time");
    EXPECT_TRUE(message()->informativeText().contains("2 files were dropped"));
    answer("OK");

    // A drag can carry web addresses as well as files, for example a link from a browser. The
    // window takes it, but answers with a message and stays on the home screen.
    ASSERT_TRUE(drop({QUrl(QStringLiteral("https://example.org/clip.mp4"))}));
    EXPECT_EQ(delegate.window->topViewController(), home);
    EXPECT_TRUE(message()->informativeText().contains("Only files on this computer"));
    answer("OK");

    ASSERT_TRUE(drop({url("first.mp4")}));
    VideoEditController* editor = editorOnTop();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->currentURL, url("first.mp4"));
}

TEST_F(DropTest, OnTheEditorAMovieReplacesTheClipAskingFirstWhenItHasEdits) {
    ASSERT_TRUE(drop({url("first.mp4")}));
    VideoEditController* first = editorOnTop();
    ASSERT_NE(first, nullptr);

    // Refused without touching the editor.
    ASSERT_TRUE(drop({url("notes.txt")}));
    EXPECT_EQ(editorOnTop(), first);
    EXPECT_EQ(first->currentURL, url("first.mp4"));
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(message()->text(), "Can't open this clip");
    answer("OK");

    // No edits yet: replaced at once.
    ASSERT_TRUE(drop({url("second.mov")}));
    // A QPointer becomes null when its object is destroyed, so the comparisons further down hold
    // whether or not the replaced editor still exists.
    QPointer<VideoEditController> second = editorOnTop();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->currentURL, url("second.mov"));
    EXPECT_EQ(second->presentingViewController(), home) << "a new session from the home screen";

    // With an edit, the user is asked; keeping the edits keeps everything.
    applyAnEdit(*second);
    // Copied before the question comes up, so that the check after Keep Editing compares with the
    // file the edit had led to and not with the clip as it was dropped.
    const QUrl edited = second->currentURL;
    ASSERT_TRUE(drop({url("first.mp4")}));
    EXPECT_EQ(editorOnTop(), second);
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(message()->text(), "Open another clip?");
    answer("Keep Editing");
    EXPECT_EQ(editorOnTop(), second);
    EXPECT_EQ(second->currentURL, edited);
    EXPECT_EQ(second->session().list().edits.size(), 1u);

    // Dropping the file this editor was opened from still asks and still starts over: the answer
    // leads to a new editor on the untouched original.
    ASSERT_TRUE(drop({url("second.mov")}));
    answer("Open New Clip");
    VideoEditController* third = editorOnTop();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, second.data());
    EXPECT_EQ(third->selectedUrl, url("second.mov"));
}

TEST_F(DropTest, AProjectOpensWithItsEditsAndABadOneIsRefusedWithItsMessage) {
    const editing::EditList list{scratch.file("first.mp4"), {editing::FilterEdit{"Noir"}}};
    std::string error;
    ASSERT_TRUE(editing::writeProject(list, scratch.file("noir.velora"), &error)) << error;
    std::ofstream(scratch.file("broken.velora")) << R"({"velora": 1, "source": "gone.mp4"})";
    // Overwrites error with the reason this project cannot be read. Both refusals below are
    // compared with it, first in the home screen's alert and then in the drop opener's message, so
    // it must not be reused in between.
    ASSERT_FALSE(editing::readProject(scratch.file("broken.velora"), &error));

    ASSERT_TRUE(drop({url("broken.velora")}));
    EXPECT_EQ(delegate.window->topViewController(), home);
    ASSERT_NE(home->refusalAlert, nullptr);
    EXPECT_EQ(home->refusalAlert->text(), "Can't open this project");
    EXPECT_EQ(home->refusalAlert->informativeText(), QString::fromStdString(error));
    home->refusalAlert->buttons().front()->click();

    ASSERT_TRUE(drop({url("noir.velora")}));
    QPointer<VideoEditController> first = editorOnTop();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->selectedUrl, url("first.mp4"));
    ASSERT_TRUE(first->projectEdits);
    EXPECT_EQ(*first->projectEdits, list);
    // Besides completing the session's list, this wait lets the next drop through, as none is
    // taken while the overlay is up.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !delegate.window->progressOverlay().isShown(); }, 120000));
    EXPECT_EQ(first->session().list(), list);

    // On the editor, a bad project is refused before anything there is touched.
    ASSERT_TRUE(drop({url("broken.velora")}));
    EXPECT_EQ(editorOnTop(), first);
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(message()->text(), "Can't open this project");
    EXPECT_EQ(message()->informativeText(), QString::fromStdString(error));
    answer("OK");

    // The reopened project's edits are saved in it: another clip replaces it without asking.
    ASSERT_TRUE(drop({url("second.mov")}));
    VideoEditController* second = editorOnTop();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data()) << "replaced at once, nothing asked";
    EXPECT_EQ(second->selectedUrl, url("second.mov"));
}

TEST_F(DropTest, NothingIsTakenWhileTheOverlayIsUp) {
    // The overlay is put up by hand, so the test does not depend on catching a real piece of work
    // in progress. Dropping the same file again after dismiss() shows that the overlay was the
    // reason for the refusal.
    delegate.window->progressOverlay().show(QStringLiteral("Please wait..."));
    EXPECT_FALSE(drop({url("first.mp4")}));
    EXPECT_EQ(delegate.window->topViewController(), home);
    delegate.window->progressOverlay().dismiss();
    EXPECT_TRUE(drop({url("first.mp4")}));
}

}  // namespace
}  // namespace velora::app
