#pragma once
// A movie or sound file opened for its description: duration and tracks with their ranges,
// sizes, transforms and rates. Opening probes the file at once; nothing is decoded. Any thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/MediaError.h"
#include "media/Time.h"
#include "media/Transform.h"

namespace media {

enum class MediaType { video, audio };

// Asks for a track identifier of the composition's choosing.
inline constexpr int kCMPersistentTrackID_Invalid = 0;

// How a picture track's samples are to be shown, in FFmpeg's codes (AVColorPrimaries,
// AVColorTransferCharacteristic, AVColorSpace, AVColorRange); unspecified where the file does not
// say.
struct PictureColour {
    int primaries = 2;  // AVCOL_PRI_UNSPECIFIED
    int transfer = 2;   // AVCOL_TRC_UNSPECIFIED
    int matrix = 2;     // AVCOL_SPC_UNSPECIFIED
    int range = 0;      // AVCOL_RANGE_UNSPECIFIED
};

// The shape of a picture's samples (width over height): not 1 where the picture is stretched
// sideways to show (anamorphic DV, HDV, some phone modes).
struct PixelAspect {
    int num = 1;
    int den = 1;
    friend bool operator==(const PixelAspect&, const PixelAspect&) = default;
};

struct AssetTrack {
    int trackID = 0;      // 1-based, in file order
    int streamIndex = 0;  // the stream's index in the container
    MediaType mediaType = MediaType::video;
    TimeRange timeRange;
    Size naturalSize;  // coded picture size, before the preferred transform
    Transform preferredTransform;
    double estimatedDataRate = 0;  // bits per second
    double nominalFrameRate = 0;   // frames per second; 0 for sound
    PictureColour colour;          // pictures only
    PixelAspect pixelAspect;       // pictures only
    std::string codecName;
    int channelCount = 0;
    int sampleRate = 0;
};

// Whether pictures read up to one shown at `lastPictureTime` reach the end the track's index
// declares, within a few frames: a file cut short, or whose index lies, stops well before it.
bool readsToDeclaredEnd(const AssetTrack& track, Time lastPictureTime);
// The error for a file whose pictures stop being readable at `readableSeconds`.
MediaError damagedFileError(const std::string& path, double readableSeconds);

class Asset {
  public:
    // Probes `path`; gives nothing and fills `error` when it is missing or not a media file.
    static std::shared_ptr<const Asset> open(const std::string& path, MediaError* error = nullptr);

    const std::string& path() const { return path_; }
    Time duration() const { return duration_; }
    const std::vector<AssetTrack>& tracks() const { return tracks_; }
    std::vector<AssetTrack> tracksWithMediaType(MediaType type) const;
    std::string containerName() const { return containerName_; }

  private:
    Asset() = default;
    std::string path_;
    std::string containerName_;
    Time duration_ = kCMTimeZero;
    std::vector<AssetTrack> tracks_;
};

// A pixel shape as a file gives it (num:den, 0:1 where it does not say): square unless plausible.
PixelAspect plausiblePixelAspect(int num, int den);

// A time in a stream's time base as a media time.
Time timeFromStreamTicks(int64_t ticks, int timeBaseNum, int timeBaseDen);

}  // namespace media
