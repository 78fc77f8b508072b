#pragma once
// Renders an asset or a composition into a movie or sound file on a worker thread of its own.
// Configure it, then call exportAsynchronously once; status, progress and cancelExport may be
// used from any thread. The completion runs once, on the worker thread.
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "media/AudioMix.h"
#include "media/Composition.h"
#include "media/ReversedPictureReader.h"

namespace media {

enum class ExportPreset {
    highestQuality,  // H.264 (libx264) + AAC, source size and frame rate kept
    passthrough,     // the compressed samples copied as they are
};

enum class FileType { mpeg4, quickTimeMovie, appleM4A };

// How the highest-quality export of a part of one clip treats the pictures it keeps.
enum class CutMethod {
    reencode,  // every picture decoded and encoded again
    // The compressed pictures of whole groups inside the range copied as they are, the partial
    // groups at its ends re-encoded; where the source does not allow it, `reencode`.
    smartCut,
};

enum class ExportStatus {
    unknown = 0,
    waiting = 1,
    exporting = 2,
    completed = 3,
    failed = 4,
    cancelled = 5
};

// A picture handed to a per-frame handler: 8-bit RGBA, rows top to bottom. The handler may
// change the pixels in place.
struct PixelBufferRGBA {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    Time presentationTime;
};
using VideoFrameHandler = std::function<void(PixelBufferRGBA& frame)>;

// A picture handed to a per-frame handler that works on its 8-bit 4:2:0 planes (Y, Cb, Cr; the
// chroma planes at half the size, rounded up): it reads `source` and writes every sample of
// `destination`, which never overlap.
struct PlanarPicture420 {
    std::array<const uint8_t*, 3> source{};
    std::array<int, 3> sourceStride{};  // bytes per row
    std::array<uint8_t*, 3> destination{};
    std::array<int, 3> destinationStride{};
    int width = 0;  // of the luma plane
    int height = 0;
    bool fullRange = false;  // samples span 0..255 rather than 16..235 (luma) / 16..240
    // The luma weights of red and blue of the samples' matrix (BT.709's here, BT.601's 0.299
    // and 0.114, BT.2020's 0.2627 and 0.0593), so that a handler can tell their colours.
    double lumaRed = 0.2126;
    double lumaBlue = 0.0722;
    Time presentationTime;
};
using VideoPlanesHandler = std::function<void(const PlanarPicture420& picture)>;

class ExportSession : public std::enable_shared_from_this<ExportSession> {
  public:
    // Gives nothing when the source has no track to export.
    static std::shared_ptr<ExportSession> create(std::shared_ptr<const Composition> composition,
                                                 ExportPreset preset);
    static std::shared_ptr<ExportSession> create(const std::shared_ptr<const Asset>& asset,
                                                 ExportPreset preset);
    ~ExportSession();

    std::string outputURL;
    FileType outputFileType = FileType::mpeg4;
    std::optional<TimeRange> timeRange;
    std::optional<AudioMix> audioMix;
    // Each picture through a handler, on a thread of the export's own beside the encoder. The
    // planes handler, when set, takes the place of the RGBA one (no round trip through RGBA) for
    // every picture whose colours the output keeps (its YUV matrix and range are the output's);
    // the RGBA one, when set too, takes the others.
    VideoFrameHandler videoFrameHandler;
    VideoPlanesHandler videoPlanesHandler;
    bool shouldOptimizeForNetworkUse = false;
    CutMethod cutMethod = CutMethod::reencode;
    // With the highest-quality preset: the compressed pictures copied as they are, their times
    // scaled as the composition scales them, and only the sound encoded (the lossless speed
    // change). For one whole clip that `retimedCopyRefusal` (export/RetimedCopy.h) accepts at its
    // speed; a composition the copy cannot take is encoded as without.
    bool copyScaledPictures = false;
    // When set, the pictures run at this rate (frames per second, at most 60): a source picture
    // where one falls on a frame's time, a picture built from the motion between the two around
    // it everywhere else (smooth slow motion).
    std::optional<double> interpolatedFrameRate;
    // With an interpolated frame rate: where the pictures go instead of one every 1 / rate (a
    // speed curve's slow stretches). Called once as the export starts; the function it gives
    // returns each output time in turn, increasing, and nothing after the last.
    std::function<std::function<std::optional<Time>()>()> interpolatedFrameTimes;
    // Reads the pictures of reversed segments (see ReversedPictureReader); a composition with
    // such segments fails to export without it.
    std::shared_ptr<const ReversedPictureReader> reversedPictures;

    void exportAsynchronously(std::function<void()> completion);
    void cancelExport();
    // Blocks until the completion has run (for command-line tools and tests).
    void waitUntilFinished();

    ExportStatus status() const { return status_.load(); }
    std::optional<MediaError> error() const;
    float progress() const { return progress_.load(); }
    ExportPreset preset() const { return preset_; }
    // Which way a completed export wrote its file.
    CutMethod cutMethodUsed() const { return cutMethodUsed_.load(); }
    // Whether a completed export copied its pictures (see copyScaledPictures).
    bool picturesCopied() const { return picturesCopied_.load(); }

  private:
    ExportSession(std::shared_ptr<const Composition> composition, ExportPreset preset);
    void run();
    // Renders into the output file; the error that stopped it, if any.
    std::optional<MediaError> writeOutput();
    void finish(ExportStatus status, std::optional<MediaError> error);

    std::shared_ptr<const Composition> composition_;
    ExportPreset preset_;
    std::atomic<ExportStatus> status_{ExportStatus::unknown};
    std::atomic<float> progress_{0.0f};
    std::atomic<CutMethod> cutMethodUsed_{CutMethod::reencode};
    std::atomic<bool> picturesCopied_{false};
    std::atomic<bool> cancelRequested_{false};
    std::function<void()> completion_;
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool completionDone_ = false;
    std::optional<MediaError> error_;
};

}  // namespace media
