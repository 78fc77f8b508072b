/*
 * Builds a whole editor in a real window for one test and drives it as a user would. The
 * constructor redirects the environment, registers the editor and the result screen double, and
 * shows the window. openEditor has to succeed before the methods that tap or inspect the editor,
 * since they use `editor` unchecked; waitForRender alone accepts a null one. Taps act on the
 * session at once, while the waits run the event loop until overlay and background render are
 * done. The free functions at the end read movies back from disk, so tests compare what was
 * written and not what the editor reports.
 */
#include "EditorHarness.h"

#include "editing/EditingSession.h"
#include "editor/BackgroundRender.h"
#include "editor/ClipCheck.h"
#include "media/Asset.h"
#include "operations/SpeedChange.h"
#include "support/ClipMaker.h"
#include "ui/Animation.h"
#include "ui/ProgressOverlay.h"
#include "ui/ToolButton.h"

#include <QDir>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

namespace velora::editor::testing {

// Members go in reverse order of declaration: the window before the registry and preview factory
// its screens were built from, then the scratch folder, and the environment last.
EditorHarness::EditorHarness(std::unique_ptr<PreviewFactory> previewFactory)
    : preview(std::move(previewFactory)) {
    // Working files and settings go to this test's own folders; so do the temporary working
    // files, whose fixed names two tests reversing clips at once would otherwise share.
    environment.set("XDG_DATA_HOME", scratch.file("data"));
    environment.set("XDG_CONFIG_HOME", scratch.file("config"));
    // Made by hand, because a TMPDIR that names a missing folder makes temporary files fail to
    // open.
    std::filesystem::create_directories(scratch.file("tmp"));
    environment.set("TMPDIR", scratch.file("tmp"));
    // Lets tests check a panel's position straight after a click, with no animation to wait for.
    // The switch lives outside the harness, so the destructor has to turn it back.
    ui::setAnimationsInstant(true);
    screens.registerScreen(ui::ScreenId::VideoEditController, [this] {
        return std::make_unique<VideoEditController>(
            EditorServices{screens, window.progressOverlay(), *preview,
                           [](ui::ViewController& screen, const QUrl& movie) {
                               auto* resultScreen = dynamic_cast<ResultScreenDouble*>(&screen);
                               if (resultScreen == nullptr) {
                                   return false;
                               }
                               resultScreen->sharevideoURL = movie;
                               resultScreen->isVideo = true;
                               return true;
                           }});
    });
    screens.registerScreen(ui::ScreenId::RateShareController, [this] {
        auto screen = std::make_unique<ResultScreenDouble>();
        // Taken before ownership passes to the caller. Each new result screen replaces it and
        // nothing clears it, so it may be used only while that screen lives.
        result = screen.get();
        return screen;
    });
    window.setRootViewController(new ui::ViewController);
    // At 390 wide the speed strip, 594 wide, does not fit and can be scrolled.
    window.resize(390, 844);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        qWarning("The test window was not exposed.");
    }
}

EditorHarness::~EditorHarness() {
    // Sets false whatever the value was before, so two harnesses alive at once would disturb each
    // other.
    ui::setAnimationsInstant(false);
}

std::string EditorHarness::makeClip(const std::string& name, double seconds) {
    const std::string path = scratch.file(name);
    fixtures::ClipSpec spec;
    spec.durationSeconds = seconds;
    fixtures::makeClip(path, spec);
    return path;
}

// The file name is fixed: a second song in the same test lands on the path of the first.
std::string EditorHarness::makeSong(double frequencyHz) {
    fixtures::ClipSpec song;
    song.withVideo = false;
    song.channels = 1;
    song.audioFrequencyHz = frequencyHz;
    song.durationSeconds = 0.75;
    const std::string path = scratch.file("song.m4a");
    fixtures::makeClip(path, song);
    return path;
}

QString EditorHarness::useOwnHome() {
    const QString home = QString::fromStdString(scratch.file("home"));
    QDir().mkpath(home + "/Music");
    environment.set("HOME", home.toStdString());
    // Replaces the folder the constructor set, so call this before whatever reads the settings is
    // opened.
    environment.set("XDG_CONFIG_HOME", (home + "/.config").toStdString());
    return home;
}

VideoEditController* EditorHarness::openEditor(const std::string& path) {
    // A true result means the clip was refused; `editor` then keeps its earlier value.
    if (presentEditor(*window.rootViewController(), screens, QString::fromStdString(path), false)) {
        return nullptr;
    }
    // Null if something else is on top, so a non-null result also proves that the editor is the
    // screen shown.
    editor = dynamic_cast<VideoEditController*>(window.topViewController());
    QCoreApplication::processEvents();  // the deferred start of playback
    return editor;
}

ui::ToolButton* EditorHarness::speedButton(int index) const {
    for (auto* button : editor->speedScrollView->widget()->findChildren<ui::ToolButton*>()) {
        // Matched by tag and not by place among the children, whose list also holds the Curve
        // entry if that is a ToolButton.
        if (button->tag() == index) {
            return button;
        }
    }
    return nullptr;
}

bool EditorHarness::tapSpeed(int index) {
    ui::ToolButton* button = speedButton(index);
    if (button == nullptr) {
        return false;
    }
    // Holding the old player keeps its address from being reused, so the comparison below cannot
    // mistake a new player for it.
    const std::shared_ptr<PreviewPlayer> before = editor->vcPlayer->player();
    button->click();
    const std::optional<editing::Edit>& pending = editor->session().pending();
    const auto* speed = pending ? std::get_if<editing::SpeedEdit>(&*pending) : nullptr;
    // Nothing is waited for: all of this must hold when click() returns. For index 1 the expected
    // factor is read from "0.50".
    return speed &&
           speed->factor == speedFactorFromString(editor->speedArr.at(index).toStdString()) &&
           editor->vcPlayer->player() != before &&
           editor->previewContent() == VideoEditController::PreviewContent::pendingEdit &&
           !window.progressOverlay().isShown();
}

bool EditorHarness::applySpeedPanel() {
    auto* apply = editor->speedView->findChild<QWidget*>(QStringLiteral("speedApply"));
    if (apply == nullptr) {
        return false;
    }
    // The click is handled before this returns, so a render it starts is already visible to
    // waitForRender, which would otherwise find nothing busy and end at once.
    QTest::mouseClick(apply, Qt::LeftButton);
    return waitForRender();
}

bool EditorHarness::waitForRender(int timeoutMs) {
    // qWaitFor handles events between checks, so results delivered to the GUI thread can arrive; a
    // plain sleep would block them.
    return QTest::qWaitFor(
        [this] {
            return !window.progressOverlay().isShown() &&
                   (editor == nullptr || !editor->backgroundRender().isBusy());
        },
        timeoutMs);
}

bool EditorHarness::reverse() {
    const size_t before = editor->session().list().edits.size();
    QTest::mouseClick(editor->reverseBtn, Qt::LeftButton);
    // The edit appears only after the tap, so waitForRender alone could succeed before the
    // reversal had begun. Each wait has its own limit of two minutes.
    return QTest::qWaitFor([&] { return editor->session().list().edits.size() > before; },
                           120000) &&
           waitForRender();
}

std::shared_ptr<RecordingPlayer> EditorHarness::previewPlayer() const {
    return std::dynamic_pointer_cast<RecordingPlayer>(editor->vcPlayer->player());
}

::testing::AssertionResult EditorHarness::previewShowsTheAppliedList() const {
    const std::shared_ptr<RecordingPlayer> shown = previewPlayer();
    if (!shown) {
        return ::testing::AssertionFailure() << "the preview shows no player";
    }
    // A player with a list plays the edits live, and that list must equal the session's by value;
    // equal counts in the message mean the edits themselves differ.
    if (shown->list) {
        if (*shown->list == editor->session().list()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the preview plays a list of " << shown->list->edits.size()
               << " edits live, the session's has " << editor->session().list().edits.size();
    }
    // Without a list the player shows a file. Being the current clip is not enough: the clip must
    // also stand for the list as it is now.
    if (shown->url() == editor->currentURL && editor->isCurrentClipOfList()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the preview plays " << shown->url().toLocalFile().toStdString()
           << (editor->isCurrentClipOfList() ? "" : ", and the current clip is not the list's");
}

RecordingViewController& EditorHarness::previewController() const {
    // Throws std::bad_cast when the test supplied a preview that is not the recording one.
    return dynamic_cast<RecordingViewController&>(*editor->vcPlayer);
}

double trackSeconds(const QUrl& url, media::MediaType type) {
    auto movie = media::Asset::open(url.toLocalFile().toStdString());
    if (!movie) {
        return -1;
    }
    auto tracks = movie->tracksWithMediaType(type);
    return tracks.empty() ? -1 : tracks.front().timeRange.duration.seconds();
}

double middleFrequency(const QUrl& url) {
    const fixtures::DecodedAudio sound = fixtures::readAudio(url.toLocalFile().toStdString());
    const auto& samples = sound.samples.at(0);
    // Starts a third of the way in, clear of the edges: 88200 samples give the window 29400 to
    // 37592. The sound needs at least 12287 samples for the window to fit, about 0.28 s at 44.1
    // kHz.
    const size_t from = samples.size() / 3;
    return fixtures::dominantFrequencyHz({samples.begin() + static_cast<long>(from),
                                          samples.begin() + static_cast<long>(from + 8192)},
                                         sound.sampleRate);
}

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

PictureList picturesOf(const QUrl& movie) {
    PictureList pictures;
    for (const fixtures::DecodedFrame& frame :
         fixtures::readVideoFrames(movie.toLocalFile().toStdString())) {
        pictures.emplace_back(frame.index, frame.seconds);
    }
    return pictures;
}

void expectSamePictures(const PictureList& got, const PictureList& expected) {
    // Stops here on different lengths, so the loop never indexes past the shorter list. It leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first) << "picture " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-3) << "picture " << i;
    }
}

}  // namespace velora::editor::testing
