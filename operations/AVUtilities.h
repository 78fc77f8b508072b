#pragma once
// Stateless media utilities. reverse() writes a movie whose pictures play backwards against
// the source's own frame times. It decodes one key-frame interval at a time, from the last to
// the first, so decoded pictures held at once stay under the settings' memory budget however
// long the clip is. Call from any thread; it works on the calling thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/Asset.h"
#include "operations/ReverseSettings.h"

namespace velora {

// The console lines of the two failures before any picture is read.
inline constexpr const char* kReaderFailureLogLine = "could not initialize reader.";
inline constexpr const char* kNoPictureTrackLogLine = "could not retrieve the video track.";

struct ReversedPicture {
    std::optional<media::MediaError> error;     // set when nothing was written
    std::shared_ptr<const media::Asset> asset;  // the new movie, opened, when it was written
    ReverseStatistics statistics;
};

class AVUtilities {
  public:
    AVUtilities() = delete;

    // Writes the reversal of `source`'s last picture track to `outputURL`: a QuickTime movie
    // with one H.264 track of the source's natural size, preferred transform and estimated
    // data rate. Output frame k shows source frame n - 1 - k at source frame k's presentation
    // time, so the frame times (start offset and uneven spacing included) are the source's.
    // The movie appears at `outputURL` only when complete; `source` may be that very file.
    // `completion` runs once, on the calling thread, before reverse() returns.
    static void reverse(const std::shared_ptr<const media::Asset>& source,
                        const std::string& outputURL,
                        const std::function<void(const ReversedPicture&)>& completion,
                        const ReverseSettings& settings = {}, const ReverseControl& control = {});
};

}  // namespace velora
