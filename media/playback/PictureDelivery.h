#pragma once
// The settings a picture source shares with its callers and the step that turns a decoded frame
// into a queued picture: the fit box, the per-picture processor, the presenter's clock (a picture
// already late for it is skipped) and the count of skipped pictures. Setters: any thread;
// isLate() and make(): the source's decoding thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "media/FfmpegHandles.h"
#include "media/playback/Picture.h"
#include "media/playback/UprightRgbaConverter.h"

namespace media {

class PictureDelivery {
  public:
    void setFitBox(Size box);
    Size fitBox() const { return {fitWidth_.load(), fitHeight_.load()}; }
    void setProcessor(PictureProcessor processor);
    void setPresentationClock(std::optional<Time> now);
    int skippedPictureCount() const { return skippedPictures_.load(); }

    // Whether a picture at `time` is so far behind the clock that the presenter would drop it.
    bool isLate(Time time) const;
    void countSkipped() { skippedPictures_.fetch_add(1); }
    // `frame` converted (fitted, upright) and processed.
    Picture make(UprightRgbaConverter& converter, const AVFrame& frame, Time time,
                 uint64_t generation, std::optional<Time> landing) const;

  private:
    std::atomic<double> fitWidth_{0};
    std::atomic<double> fitHeight_{0};
    static constexpr int64_t kNotPlaying = INT64_MIN;
    std::atomic<int64_t> clockMicroseconds_{kNotPlaying};
    std::atomic<int> skippedPictures_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<const PictureProcessor> processor_;
};

}  // namespace media
