#pragma once
// A window with a home screen, the editor registered under its identifier and a result screen
// double under "RateShareController", on a recording preview; working files in a scratch data
// folder. One per test. GUI thread only.

#include "RecordingPreview.h"
#include "editing/EditingSession.h"
#include "editor/BackgroundRender.h"
#include "editor/VideoEditController.h"
#include "media/Asset.h"
#include "support/ClipReader.h"
#include "support/ScopedEnvironment.h"
#include "ui/MainWindow.h"
#include "ui/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// How the tests' failure messages print Qt values.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QUrl& url, std::ostream* out) {
    *out << url.toString().toStdString();
}

namespace velora::ui {
class ToolButton;
}

namespace velora::editor::testing {

// Stands in for the result screen: keeps what the editor hands over.
class ResultScreenDouble : public ui::ViewController {
  public:
    QUrl sharevideoURL;
    bool isVideo = false;
};

class EditorHarness {
  public:
    // The preview the editors get: the recording one unless a test gives another.
    explicit EditorHarness(std::unique_ptr<PreviewFactory> previewFactory =
                               std::make_unique<RecordingPreviewFactory>());
    ~EditorHarness();

    // Makes a clip (160 x 120, 30 fps, with sound) of `seconds` in the scratch folder.
    std::string makeClip(const std::string& name, double seconds = 2.0);
    // Makes a song for the music library picker: a mono sine of `frequencyHz`, 0.75 s long, in
    // the scratch folder.
    std::string makeSong(double frequencyHz);
    // Gives the test a home of its own, with a Music folder, where the library picker opens (and
    // writes its settings); its path.
    QString useOwnHome();
    // Opens the editor on `path` over the home screen; the editor, or nullptr when refused.
    VideoEditController* openEditor(const std::string& path);

    // Taps speed button `index`: true when its speed is the session's pending edit and the
    // preview plays the list with it at once, marked as not applied, with no overlay.
    bool tapSpeed(int index);
    // Applies the open speed panel (its ✓) and waits until its render in the background has
    // ended (waitForRender). False when it did not end in time.
    bool applySpeedPanel();
    ui::ToolButton* speedButton(int index) const;
    // Waits until the overlay is gone and the editor's background render has ended: what it
    // made is the current clip by then. False when that did not happen in time.
    bool waitForRender(int timeoutMs = 120000);
    // Taps the reverse tool, waits until the reversal is applied (a moment after the tap) and
    // its render has ended. False when that did not happen in time.
    bool reverse();
    // The player the preview shows now, as recorded (with the recording preview).
    std::shared_ptr<RecordingPlayer> previewPlayer() const;
    // Whether the preview shows the session's applied list: live from the original, or its
    // render once that is the current clip. The message says what it shows instead.
    ::testing::AssertionResult previewShowsTheAppliedList() const;
    RecordingViewController& previewController() const;

    // The working folders and home it sets, put back as they were when the harness goes.
    fixtures::ScopedEnvironment environment;
    fixtures::ScratchDir scratch;
    std::unique_ptr<PreviewFactory> preview;
    ui::ScreenRegistry screens;
    ui::MainWindow window;
    VideoEditController* editor = nullptr;
    ResultScreenDouble* result = nullptr;  // the latest result screen made
};

// Duration in seconds of the first track of `type` in the movie at `url`; -1 when there is none.
double trackSeconds(const QUrl& url, media::MediaType type);
// The strongest frequency in the middle of the first sound track of the movie at `url`.
double middleFrequency(const QUrl& url);
inline double pictureSeconds(const QUrl& url) {
    return trackSeconds(url, media::MediaType::video);
}
QUrl fileUrl(const std::string& path);

// The pictures of a movie as the tests compare them: the index each carries, and its time.
using PictureList = std::vector<std::pair<int, double>>;
PictureList picturesOf(const QUrl& movie);
// The same pictures at the same times (within a millisecond).
void expectSamePictures(const PictureList& got, const PictureList& expected);

}  // namespace velora::editor::testing
