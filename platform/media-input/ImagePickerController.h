#pragma once
// The one picker a screen keeps for both the camera and the video library: the screen sets its
// source, media types and quality before each use and presents it; the picker reports the
// chosen or recorded movie, or a cancel, to its delegate, which dismisses it. What the user
// sees comes from MediaSources (the desktop's file dialog and capture screen, or a test's).
// GUI thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace velora::ui {
class ViewController;
}

namespace velora::platform {

// The values carry the phone platform's numbers.
enum class ImagePickerSourceType { photoLibrary = 0, camera = 1 };
enum class ImagePickerQualityType { high = 0, medium = 1, low = 2 };
enum class ImagePickerCameraDevice { rear = 0, front = 1 };

// Media type of movies.
inline constexpr char kUTTypeMovie[] = "public.movie";
// Media type of Velora's project files (.velora), which the library can offer besides movies.
inline constexpr char kVeloraProjectType[] = "velora.project";

// What a finished pick hands back.
struct MediaInfo {
    QString mediaType;  // kUTTypeMovie, or kVeloraProjectType for a project file
    QUrl mediaURL;      // the picked file; empty when the source had no file to give
};

// The settings of one use of the picker, as the sources see them.
struct PickerRequest {
    ImagePickerSourceType sourceType = ImagePickerSourceType::photoLibrary;
    QStringList mediaTypes;
    ImagePickerQualityType videoQuality = ImagePickerQualityType::medium;
    ImagePickerCameraDevice cameraDevice = ImagePickerCameraDevice::rear;  // camera only
};

// Shows the picking UI for a request and reports the outcome once.
class MediaSources {
  public:
    // The picked or recorded movie; nothing when the user cancelled.
    using Finished = std::function<void(std::optional<MediaInfo> picked)>;

    virtual ~MediaSources() = default;
    // Shows the UI for `request` over `presenter`. False when it cannot be shown (then
    // `finished` is never called).
    virtual bool open(const PickerRequest& request, ui::ViewController& presenter, bool animated,
                      Finished finished) = 0;
    // Takes the UI away, then runs `completion`.
    virtual void close(bool animated, std::function<void()> completion) = 0;
};

class ImagePickerController;

class ImagePickerControllerDelegate {
  public:
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const MediaInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;

  protected:
    virtual ~ImagePickerControllerDelegate() = default;
};

class ImagePickerController : public QObject {
    Q_OBJECT

  public:
    explicit ImagePickerController(MediaSources& sources, QObject* parent = nullptr);
    ~ImagePickerController() override;

    // Settings for the next presentation. Without a delegate the picker dismisses itself.
    ImagePickerControllerDelegate* delegate = nullptr;
    ImagePickerSourceType sourceType = ImagePickerSourceType::photoLibrary;
    QStringList mediaTypes;
    ImagePickerQualityType videoQuality = ImagePickerQualityType::medium;
    ImagePickerCameraDevice cameraDevice = ImagePickerCameraDevice::rear;

    // Opens the picker with the current settings over `presenter`. False while it is already
    // open, or when the sources cannot show it.
    bool present(ui::ViewController& presenter, bool animated);
    // Closes the open picker, then runs `completion`. False when it is not open.
    bool dismiss(bool animated, std::function<void()> completion = {});
    bool isPresented() const { return presented_; }

  private:
    void finished(std::optional<MediaInfo> picked);

    MediaSources& sources_;
    bool presented_ = false;
};

}  // namespace velora::platform
