#pragma once
// Plays the pictures of a composition's picture track for the preview: from each seek on, the
// export's own reader of the track (media/export/VideoFrameSource, its segments retimed, warped
// or reversed by the composition's maps) over what remains of the composition, each picture
// converted upright at the preview's size and queued at its composition time. With smooth slow
// motion the pictures come at the times the edit builds them, those between two source pictures
// built from the motion between them (media/export/InterpolatedFrameSource) at a working size
// fitted to the preview. Unlike the export, pictures already late for the presenter's clock are
// skipped (before they are built or converted), all but the last one, which stays on show at the
// end. Public members: any thread.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "media/Composition.h"
#include "media/FfmpegHandles.h"
#include "media/ReversedPictureReader.h"
#include "media/playback/DecodeWorker.h"
#include "media/playback/PictureDelivery.h"
#include "media/playback/PictureSource.h"
#include "media/playback/UprightRgbaConverter.h"

namespace media {

class CompositionPictures final : public PictureSource, private DecodeWorker<Picture>::Steps {
  public:
    static constexpr size_t kQueueCapacity = 6;

    // The composition times of the pictures smooth slow motion builds, in order.
    using BuiltTimes = std::shared_ptr<const std::vector<Time>>;

    // At the composition's start (from start() on); nothing (and `error` filled) when it has no
    // picture track. Reversed segments are read by `reversed`; with `builtTimes`, the pictures come
    // at those times.
    static std::unique_ptr<CompositionPictures> open(
        std::shared_ptr<const Composition> composition,
        std::shared_ptr<const ReversedPictureReader> reversed, BuiltTimes builtTimes = nullptr,
        MediaError* error = nullptr);
    ~CompositionPictures() override;

    // The reading error that ended the pictures early, if any.
    std::optional<MediaError> error() const;

  private:
    // The export's reader over the composition from a seek's target on.
    struct Reading;

    CompositionPictures(std::shared_ptr<const Composition> composition,
                        std::shared_ptr<const ReversedPictureReader> reversed,
                        BuiltTimes builtTimes, const Transform& shown);
    // The built pictures' times from the one shown at `target` on, as times of a reading from
    // `origin`: the late ones skipped while playing, never the first or the last.
    std::function<std::optional<Time>()> builtTimesFrom(Time target, Time origin);
    // The fit box in the orientation of the coded pictures.
    Size codedFitBox() const;
    void position(const SeekRequest& request) override;
    DecodeStep decodeNext(const SeekRequest& request) override;

    // Decoder thread state.
    std::shared_ptr<const Composition> composition_;
    std::shared_ptr<const ReversedPictureReader> reversed_;
    BuiltTimes builtTimes_;
    int clockwiseDegrees_;
    UprightRgbaConverter converter_;
    std::unique_ptr<Reading> reading_;
    bool landing_ = false;  // the request's picture is still to come
    // The last picture read when it was skipped as late: queued at the end all the same, so
    // that a finished playback shows the timeline's last picture, as the file decoder does.
    FramePtr lastSkipped_;
    Time lastSkippedTime_;

    mutable std::mutex mutex_;
    std::optional<MediaError> error_;

    DecodeWorker<Picture> worker_{*this, kQueueCapacity};  // last: its thread ends first
};

}  // namespace media
