#pragma once
// One filter of the strip applied frame after frame, the same way in the live preview and in the
// render: each RGBA frame is filtered in place and keeps its extent (imaging::applyFilter treats
// the picture as going on beyond its edges, edge pixels repeated, and crops the output back to
// it, so blurs do not darken the borders). Large pictures are cut into bands filtered at once,
// one per core. Frames may come from any thread; calls are serialised, so one object serves a
// decoding or an export thread and may move between them.
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/ApplyFilter.h"
#include "imaging/Plane.h"
#include "media/ExportSession.h"
#include "media/threads/BandWorkers.h"

namespace velora {

class FrameFilter {
  public:
    // `displayRotationDegrees` is the clockwise turn (0, 90, 180 or 270; others count as 0) a
    // player gives the frames handed in before it shows them: the render sees stored pictures
    // and passes its track's turn, the preview sees upright pictures and passes 0. Filters that
    // depend on where or which way the picture lies (the spot light's position, the motion blur's
    // direction) work on the picture as it is shown.
    explicit FrameFilter(imaging::FilterId filter, int displayRotationDegrees = 0);

    imaging::FilterId filter() const { return filter_; }

    // Filters `frame` in place. noOutput: the filter makes no picture from an image alone (the
    // masked variable blur, which needs a mask), and the frame passes through unchanged.
    // `pixelScale` is the frame's size over the movie's (a preview's scaled-down picture; see
    // imaging::applyFilter). Throws std::invalid_argument for a malformed view or a pixel scale
    // outside (0, 1].
    imaging::FilterStatus apply(imaging::ImageView frame, double pixelScale = 1.0);

    // Whether the filter also works on a frame's 4:2:0 planes (applyToPlanes), which gives the
    // picture apply gives without the round trip through RGBA.
    bool filtersPlanes() const;
    // Filters a 4:2:0 frame from `source` into `destination`. Only when filtersPlanes().
    void applyToPlanes(const imaging::ConstPlanes420& source,
                       const imaging::Planes420& destination);

  private:
    // Filters `source` into `destination` band by band (they may be the same pixels for filters
    // that read only the pixel they write).
    void filterInBands(imaging::ConstImageView source, imaging::ImageView destination,
                       double pixelScale);
    int bandsFor(int width, int height) const;

    imaging::FilterId filter_;
    int displayRotationDegrees_;
    bool makesPicture_;
    std::mutex mutex_;
    media::BandWorkers workers_;
    std::vector<imaging::FilterWorkspace> workspaces_;  // one per band
    imaging::Image input_;     // the frame as it was, read while the frame is overwritten
    imaging::Image upright_;   // the frame turned as shown, for the filters that need it
    imaging::Image filtered_;  // the upright frame filtered, before it is turned back
};

// The export's per-frame handlers: every frame through `filter`, as RGBA or as planes.
media::VideoFrameHandler makeVideoFrameHandler(std::shared_ptr<FrameFilter> filter);
media::VideoPlanesHandler makeVideoPlanesHandler(std::shared_ptr<FrameFilter> filter);

// The same through each of `filters` in turn; the planes one only when every filter
// filtersPlanes().
media::VideoFrameHandler makeVideoFrameHandler(std::vector<std::shared_ptr<FrameFilter>> filters);
media::VideoPlanesHandler makeVideoPlanesHandler(std::vector<std::shared_ptr<FrameFilter>> filters);

}  // namespace velora
