// The pickers of the desktop: the camera chosen for a request, the recorder's quality and format,
// the recordings' names, the library dialog on the Videos folder with movie files only, and the
// capture screen on a machine without a camera.

#include "TestDoubles.h"
#include "platform/media-input/CaptureSettings.h"
#include "platform/media-input/CaptureViewController.h"
#include "platform/media-input/DesktopMediaSources.h"
#include "platform/services/PickerFolders.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"
#include "ui/ToolButton.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using velora::platform::CameraSummary;
using velora::platform::chooseCamera;
using velora::platform::ImagePickerCameraDevice;
using velora::platform::ImagePickerQualityType;
using velora::platform::ImagePickerSourceType;
using velora::platform::MediaInfo;
using velora::platform::PickerRequest;

// One row of the camera table. The name becomes part of the test's name, so it has to be unique
// and made of letters, digits or underscores, which is all GoogleTest accepts there.
struct CameraCase {
    const char* name;
    // The order matters, because the expected answer is a position in this list. Each entry is
    // written as the face of the camera and whether it is the system's default.
    QList<CameraSummary> cameras;
    ImagePickerCameraDevice wanted;
    // Index into cameras, or nullopt when there is nothing to choose from.
    std::optional<qsizetype> chosen;
};

// Names the case in test listings.
void PrintTo(const CameraCase& c, std::ostream* out) {
    *out << c.name;
}

class ChooseCameraTest : public ::testing::TestWithParam<CameraCase> {};

// Both sides are optionals, so an expected nullopt matches only a nullopt, and index 0 is not
// mistaken for "no camera".
TEST_P(ChooseCameraTest, PicksTheWantedFaceOrTheDefault) {
    const CameraCase& c = GetParam();
    EXPECT_EQ(chooseCamera(c.cameras, c.wanted), c.chosen);
}

// Qt's faces, as the cameras report them. They are a different type from the wanted side in the
// request, which says rear where Qt says back.
constexpr auto front = QCameraDevice::FrontFace;
constexpr auto back = QCameraDevice::BackFace;
constexpr auto unspecified = QCameraDevice::UnspecifiedPosition;

// The rows fix the order of preference. In frontAfterBack the back camera at 0 is the default, yet
// the front one at 1 is chosen, so a matching face outranks the default. In noDefaultMarked
// neither a front camera nor a default exists, and the first entry, 0, is taken.
INSTANTIATE_TEST_SUITE_P(
    Cameras, ChooseCameraTest,
    ::testing::Values(
        CameraCase{"none", {}, ImagePickerCameraDevice::front, std::nullopt},
        CameraCase{
            "frontAfterBack", {{back, true}, {front, false}}, ImagePickerCameraDevice::front, 1},
        CameraCase{"rearWanted", {{front, true}, {back, false}}, ImagePickerCameraDevice::rear, 1},
        // A desktop webcam says nothing of its face: the default one serves.
        CameraCase{"webcamsOnly",
                   {{unspecified, false}, {unspecified, true}},
                   ImagePickerCameraDevice::front,
                   1},
        CameraCase{"noDefaultMarked",
                   {{unspecified, false}, {back, false}},
                   ImagePickerCameraDevice::front,
                   0}),
    [](const ::testing::TestParamInfo<CameraCase>& param) {
        return std::string(param.param.name);
    });

// The medium row is relied on again further down, where the capture screen opened with a medium
// request has to report NormalQuality.
TEST(CaptureSettingsTest, QualityFollowsThePickersSetting) {
    using velora::platform::recorderQuality;
    EXPECT_EQ(recorderQuality(ImagePickerQualityType::high), QMediaRecorder::HighQuality);
    EXPECT_EQ(recorderQuality(ImagePickerQualityType::medium), QMediaRecorder::NormalQuality);
    EXPECT_EQ(recorderQuality(ImagePickerQualityType::low), QMediaRecorder::LowQuality);
}

// The chooser asks a predicate what can be written, so the test plays recorders with different
// codecs and the result does not depend on those installed on the machine.
TEST(CaptureSettingsTest, RecordingFormatIsTheBestTheRecorderCanWrite) {
    using velora::platform::chooseRecordingFormat;
    struct Case {
        QSet<QMediaFormat::FileFormat> files;
        QSet<QMediaFormat::AudioCodec> audio;
        // nullopt when no usable container is on offer; chosenAudio is then not compared.
        std::optional<QMediaFormat::FileFormat> file;
        QMediaFormat::AudioCodec chosenAudio;
    };
    // These are sets without an order, so the preference comes from the chooser alone. In the
    // second row AAC is missing: the container stays MPEG4 and the sound falls to MP3 ahead of
    // Opus, rather than the container changing.
    const std::vector<Case> cases{
        {{QMediaFormat::MPEG4, QMediaFormat::WebM},
         {QMediaFormat::AudioCodec::AAC, QMediaFormat::AudioCodec::Opus},
         QMediaFormat::MPEG4,
         QMediaFormat::AudioCodec::AAC},
        // GStreamer without an AAC encoder.
        {{QMediaFormat::MPEG4, QMediaFormat::Matroska},
         {QMediaFormat::AudioCodec::MP3, QMediaFormat::AudioCodec::Opus},
         QMediaFormat::MPEG4,
         QMediaFormat::AudioCodec::MP3},
        {{QMediaFormat::WebM},
         {QMediaFormat::AudioCodec::Vorbis},
         QMediaFormat::WebM,
         QMediaFormat::AudioCodec::Vorbis},
        {{QMediaFormat::AVI}, {QMediaFormat::AudioCodec::MP3}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::optional<QMediaFormat> chosen =
            chooseRecordingFormat([&](const QMediaFormat& format) {
                // Container and audio codec are looked up separately, so any pairing of the two
                // sets counts as writable. The video codec of the proposed format plays no part in
                // the answer.
                return c.files.contains(format.fileFormat()) &&
                       c.audio.contains(format.audioCodec());
            });
        // Stops here on a mismatch, so that past this line a chosen format means that c.file has a
        // value too and may be dereferenced.
        ASSERT_EQ(chosen.has_value(), c.file.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->fileFormat(), *c.file);
            EXPECT_EQ(chosen->audioCodec(), c.chosenAudio);
        }
    }
}

TEST(CaptureSettingsTest, RecordingsGetNewNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A fixed time with one-digit parts, which shows the zero padding: 9:05:07 becomes 09.05.07.
    // The same time is passed to all three calls, so only the files already in the folder can make
    // the names differ.
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5, 7));
    const QString first = velora::platform::newRecordingPath(folder.path(), at, "mp4");
    EXPECT_EQ(first, folder.filePath("Velora 2026-03-04 09.05.07.mp4"));
    // Opening for writing creates an empty file that takes the name. The next call then has to go
    // on to " 2", and after that file to " 3".
    QFile(first).open(QIODevice::WriteOnly);
    const QString second = velora::platform::newRecordingPath(folder.path(), at, "mp4");
    EXPECT_EQ(second, folder.filePath("Velora 2026-03-04 09.05.07 2.mp4"));
    QFile(second).open(QIODevice::WriteOnly);
    EXPECT_EQ(velora::platform::newRecordingPath(folder.path(), at, "mp4"),
              folder.filePath("Velora 2026-03-04 09.05.07 3.mp4"));
}

// Runs the real desktop sources over a shown window, with temporary folders, a settings file of
// their own and an empty camera list. A test opens a request, acts on the dialog or screen as the
// user would, waits for the report and then reads picked_.
class DesktopSourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A process-wide switch, so TearDown has to turn it off again for the tests that follow.
        velora::ui::setAnimationsInstant(true);
        // A fatal failure in SetUp keeps the test body from running, so no test works on folders
        // that could not be made.
        ASSERT_TRUE(videos_.isValid() && data_.isValid());
        window_.setRootViewController(new velora::ui::ViewController);
        window_.show();
    }
    void TearDown() override { velora::ui::setAnimationsInstant(false); }

    // Opens the sources for `request` and keeps what they report.
    void open(const PickerRequest& request) {
        // The assertion leaves this helper, not the test that called it, so tests check the dialog
        // or screen for null themselves. reported_ is not cleared here: a test that opens more
        // than once has to reset it first, or waitForReport would return at once with the earlier
        // result.
        ASSERT_TRUE(sources_.open(request, *window_.rootViewController(), true,
                                  [this](std::optional<MediaInfo> picked) {
                                      reported_ = true;
                                      picked_ = std::move(picked);
                                  }));
    }
    // Runs the event loop until the report arrives, for at most five seconds. The library dialog
    // needs this because its report comes after accept() or reject() has returned.
    void waitForReport() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return reported_; }, 5000));
    }

    QTemporaryDir videos_;
    QTemporaryDir data_;
    velora::ui::MainWindow window_;
    // Declared after the two folders because its initialiser reads their paths, and members are
    // built in order of declaration. The empty camera list keeps the tests independent of the
    // machine's hardware.
    velora::platform::DesktopMediaSources sources_{data_.filePath("Recordings"), videos_.path(),
                                                   [] { return QList<QCameraDevice>(); },
                                                   data_.filePath("Velora.conf")};
    // Kept apart from picked_, since a cancel is reported with nullopt and picked_ alone could not
    // tell it from no report at all.
    bool reported_ = false;
    std::optional<MediaInfo> picked_;
};

const PickerRequest libraryRequest{ImagePickerSourceType::photoLibrary,
                                   {QStringLiteral("public.movie")},
                                   ImagePickerQualityType::high,
                                   ImagePickerCameraDevice::rear};
const PickerRequest cameraRequest{ImagePickerSourceType::camera,
                                  {QStringLiteral("public.movie")},
                                  ImagePickerQualityType::medium,
                                  ImagePickerCameraDevice::front};

TEST_F(DesktopSourcesTest, LibraryIsAFileDialogOnTheVideosFolderShowingMoviesOnly) {
    const QString movie = videos_.filePath("beach.mp4");
    // The file may be empty but has to exist, because a dialog in ExistingFile mode does not
    // accept a name that is not there.
    QFile(movie).open(QIODevice::WriteOnly);
    open(libraryRequest);
    QFileDialog* dialog = sources_.libraryDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Canonical paths on both sides, so that a temporary folder reached through a symbolic link
    // still compares equal.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(videos_.path()).canonicalPath());
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    ASSERT_EQ(dialog->nameFilters().size(), 1);
    const QString filter = dialog->nameFilters().front();
    // Cuts out the text between the parentheses. For "Videos (*.mp4 *.mov)" the opening one is at
    // 7 and the closing one at 19, so from is 8 and the 11 characters "*.mp4 *.mov" are split at
    // the space.
    const qsizetype from = filter.indexOf(QLatin1Char('(')) + 1;
    const QStringList patterns =
        filter.mid(from, filter.lastIndexOf(QLatin1Char(')')) - from).split(QLatin1Char(' '));
    for (const char* movieType : {"*.mp4", "*.mov", "*.m4v", "*.mkv", "*.webm", "*.avi"}) {
        EXPECT_TRUE(patterns.contains(QLatin1String(movieType))) << movieType;
    }
    // Catch-all patterns and types that are not movies. Each pattern is lowered before the lookup,
    // so "*.PNG" would be caught as well.
    const QSet<QString> others{"*", "*.*", "*.png", "*.jpg", "*.gif", "*.mp3", "*.m4a", "*.txt"};
    for (const QString& pattern : patterns) {
        EXPECT_FALSE(others.contains(pattern.toLower())) << pattern.toStdString();
    }

    dialog->selectFile(movie);
    // QFileDialog makes accept() protected while QDialog has it public. The cast gets past that,
    // and as the function is virtual the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();  // the user's "Open"
    EXPECT_FALSE(reported_) << "reported once the dialog has closed";
    waitForReport();
    ASSERT_TRUE(picked_.has_value());
    EXPECT_EQ(picked_->mediaURL, QUrl::fromLocalFile(movie));
    EXPECT_EQ(picked_->mediaType, QStringLiteral("public.movie"));

    bool closed = false;
    sources_.close(true, [&] { closed = true; });
    // With instant animations the completion has to run before close() returns, so there is no
    // wait here.
    EXPECT_TRUE(closed);
    EXPECT_TRUE(QFile::exists(movie)) << "the picked file is the user's: never moved or removed";
}

TEST_F(DesktopSourcesTest, TheLibraryDialogOpensWhereTheLastVideoWasTakenAndNeverOnAMissingFolder) {
    // A missing Videos folder: the dialog opens on the home folder with an empty name box, not
    // with the folder's name typed in.
    velora::platform::DesktopMediaSources missing{
        data_.filePath("Recordings"), videos_.filePath("Videos"),
        [] { return QList<QCameraDevice>(); }, data_.filePath("Velora.conf")};
    // Like the fixture's open(), but for either sources object, and it clears the previous report
    // first. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto openOn = [&](velora::platform::DesktopMediaSources& sources) {
        reported_ = false;
        EXPECT_TRUE(sources.open(libraryRequest, *window_.rootViewController(), true,
                                 [this](std::optional<MediaInfo> picked) {
                                     reported_ = true;
                                     picked_ = std::move(picked);
                                 }));
        return sources.libraryDialog();
    };
    QFileDialog* dialog = openOn(missing);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir::home().canonicalPath());
    // The object name Qt gives the name box of its own file dialog; a native system dialog would
    // have no such child to find.
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameBox, nullptr);
    EXPECT_TRUE(nameBox->text().isEmpty()) << nameBox->text().toStdString();

    // A video taken from another folder: the next opening starts there.
    QTemporaryDir elsewhere;
    const QString movie = elsewhere.filePath("trip.mp4");
    QFile(movie).open(QIODevice::WriteOnly);
    dialog->selectFile(movie);
    static_cast<QDialog*>(dialog)->accept();
    waitForReport();
    missing.close(false, {});
    // A different object from the one that took the video. Both were given the same Velora.conf,
    // and through it the folder of trip.mp4 reaches this one.
    dialog = openOn(sources_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(elsewhere.path()).canonicalPath());
    static_cast<QDialog*>(dialog)->reject();
    waitForReport();
    sources_.close(false, {});

    // That folder gone, the Videos folder again.
    elsewhere.remove();
    dialog = openOn(sources_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(videos_.path()).canonicalPath());
    static_cast<QDialog*>(dialog)->reject();
    waitForReport();
}

// Asked for projects too (Ctrl+O) or for projects alone (Open a project), the dialog shows them,
// and a picked project is reported as one.
TEST_F(DesktopSourcesTest, TheLibraryDialogOffersProjectsWhenAskedFor) {
    const QString movie = videos_.filePath("beach.mp4");
    const QString project = videos_.filePath("beach edits.velora");
    for (const QString& path : {movie, project}) {
        QFile(path).open(QIODevice::WriteOnly);
    }
    // filterStarts holds the beginnings of the expected name filters in the order the dialog lists
    // them, and pick is the file the user takes.
    struct Case {
        QStringList mediaTypes;
        QString title;
        QStringList filterStarts;
        QString pick;
        QString reportedType;
    };
    const QString movieType = QStringLiteral("public.movie");
    const QString projectType = QStringLiteral("velora.project");
    // The first two rows make the same request and differ only in the file picked, so the reported
    // type has to follow the file and not the request.
    const Case cases[] = {
        {{movieType, projectType},
         QStringLiteral("Open a video or project"),
         {QStringLiteral("Videos and Velora projects ("), QStringLiteral("Videos ("),
          QStringLiteral("Velora projects (")},
         project,
         projectType},
        {{movieType, projectType},
         QStringLiteral("Open a video or project"),
         {QStringLiteral("Videos and Velora projects ("), QStringLiteral("Videos ("),
          QStringLiteral("Velora projects (")},
         movie,
         movieType},
        {{projectType},
         QStringLiteral("Open a project"),
         {QStringLiteral("Velora projects (")},
         project,
         projectType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mediaTypes.join(' ') + QLatin1Char(' ') + c.pick).toStdString());
        reported_ = false;
        open({ImagePickerSourceType::photoLibrary, c.mediaTypes, ImagePickerQualityType::high,
              ImagePickerCameraDevice::rear});
        QFileDialog* dialog = sources_.libraryDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        const QStringList filters = dialog->nameFilters();
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(filters.size(), c.filterStarts.size());
        for (qsizetype i = 0; i < filters.size(); ++i) {
            EXPECT_TRUE(filters[i].startsWith(c.filterStarts[i])) << filters[i].toStdString();
        }
        EXPECT_TRUE(filters.front().contains(QStringLiteral("*.velora")));
        // The first filter covers everything asked for: movies and projects together in the first
        // two rows, and no "*.mp4" in the row for projects alone.
        EXPECT_EQ(filters.front().contains(QStringLiteral("*.mp4")),
                  c.mediaTypes.contains(movieType));
        dialog->selectFile(c.pick);
        static_cast<QDialog*>(dialog)->accept();
        waitForReport();
        ASSERT_TRUE(picked_.has_value());
        EXPECT_EQ(picked_->mediaURL, QUrl::fromLocalFile(c.pick));
        EXPECT_EQ(picked_->mediaType, c.reportedType);
        sources_.close(false, {});
    }
}

// Open a project starts where the last project was saved (Save project remembers it) or
// opened; a dialog that takes videos too starts where the last video was taken.
TEST_F(DesktopSourcesTest, OpenAProjectStartsWhereTheLastProjectWas) {
    QTemporaryDir projects;
    // Does what saving a project does to the settings. trip.velora itself is never created; the
    // folder it names is what the dialog has to start in.
    velora::platform::rememberPickedFile(velora::platform::Picker::projects,
                                         projects.filePath("trip.velora"),
                                         data_.filePath("Velora.conf"));
    const QString movieType = QStringLiteral("public.movie");
    const QString projectType = QStringLiteral("velora.project");
    const auto openFor = [&](const QStringList& mediaTypes) {
        reported_ = false;
        open({ImagePickerSourceType::photoLibrary, mediaTypes, ImagePickerQualityType::high,
              ImagePickerCameraDevice::rear});
        return sources_.libraryDialog();
    };
    QFileDialog* dialog = openFor({projectType});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(projects.path()).canonicalPath());
    static_cast<QDialog*>(dialog)->reject();
    waitForReport();
    sources_.close(false, {});

    // The project's folder is still remembered, but this dialog takes videos too and no video has
    // been taken yet, so it falls back to the Videos folder.
    dialog = openFor({movieType, projectType});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(videos_.path()).canonicalPath());
    static_cast<QDialog*>(dialog)->reject();
    waitForReport();
}

TEST_F(DesktopSourcesTest, ClosingTheLibraryDialogIsACancel) {
    open(libraryRequest);
    ASSERT_NE(sources_.libraryDialog(), nullptr);
    static_cast<QDialog*>(sources_.libraryDialog())->reject();
    waitForReport();
    // waitForReport has already shown that a report came, so an empty value here means a cancel
    // and not silence.
    EXPECT_FALSE(picked_.has_value());
}

TEST_F(DesktopSourcesTest, WithoutACameraTheCaptureScreenSaysSoAndOnlyCancels) {
    open(cameraRequest);
    velora::platform::CaptureViewController* capture = sources_.captureScreen();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(window_.topViewController(), capture);
    EXPECT_TRUE(capture->cameraDevice().isNull());
    EXPECT_EQ(capture->recordingQuality(), QMediaRecorder::NormalQuality);
    // isVisible() is true only when the parents are shown as well, which is why SetUp shows the
    // window.
    EXPECT_TRUE(capture->messageLbl->isVisible());
    EXPECT_TRUE(capture->messageLbl->text().contains(QStringLiteral("No camera found")));
    EXPECT_FALSE(capture->recordBtn->isEnabled());
    // Calls the handler directly, as a disabled button would swallow a click. The handler itself
    // has to do nothing without a camera, not even create the Recordings folder.
    capture->recordClick(capture->recordBtn);
    EXPECT_FALSE(QDir(data_.filePath("Recordings")).exists()) << "nothing recorded";

    QTest::mouseClick(capture->cancelBtn, Qt::LeftButton);
    // No wait, unlike with the library dialog: the Cancel button reports before the click returns.
    EXPECT_TRUE(reported_);
    EXPECT_FALSE(picked_.has_value());
    bool closed = false;
    sources_.close(true, [&] { closed = true; });
    EXPECT_TRUE(closed);
    // Once closed, the capture screen no longer covers the root controller.
    EXPECT_EQ(window_.topViewController(), window_.rootViewController());
}

}  // namespace
