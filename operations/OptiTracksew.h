#pragma once
// The filter tool's media work, holding no state between calls: a clip rendered through a filter
// into a new working movie, and a still through a filter for the strip's thumbnails.
// Any thread; the render's callbacks run once, on an export thread or, when the render ends
// before exporting, on the caller's thread before applyFilter returns.
#include <memory>
#include <string>
#include <variant>

#include "imaging/FilterTable.h"
#include "imaging/Image.h"
#include "media/ExportSession.h"
#include "operations/RenderCallbacks.h"
#include "operations/RunningOperation.h"

namespace velora {

struct FilterRenderOptions {
    // Where to write; a new Documents/"EffectVideo" + UUID + ".m4v" when empty.
    std::string outputPath;
    media::FileType fileType = media::FileType::quickTimeMovie;
    // Follows and cancels the render (see RunningOperation); may be empty.
    std::shared_ptr<RunningOperation> running;
};

// The filter called `name` (a title or platform name) when a clip can be rendered through it;
// otherwise the sentence saying why not (unknown, the original, or a filter needing a mask).
std::variant<imaging::FilterId, std::string> renderableFilter(const std::string& name);

class OptiTracksew {
  public:
    OptiTracksew() = delete;

    // Starts rendering the clip at `sourceURL` through the filter `filterName` (a platform name
    // such as "CIPhotoEffectNoir", or a title such as "Noir"): every picture of the clip, as it
    // is shown, through a FrameFilter; H.264 + AAC at the highest quality, in a QuickTime movie
    // named "EffectVideo" + a new upper-case UUID + ".m4v" in Documents, a new file every time.
    // Gives the running export (for progress and cancel), or nothing when the render ended before
    // exporting. `success` gets the output path. `failure` gets a message and nothing is written
    // when: the name is unknown or is the original ("None"), which has nothing to render; the
    // filter makes no picture from a clip alone (the masked variable blur needs a mask: its
    // render would be a copy of the clip, so it is refused and the message says why); the clip
    // cannot be read or has no picture; Documents cannot be had; the export fails.
    static std::shared_ptr<media::ExportSession> applyFilter(
        const std::string& filterName, const std::string& sourceURL, RenderSuccess success,
        RenderFailure failure, const FilterRenderOptions& options = {});

    // `image` through the filter `filterName`, the same size. A filter that makes no picture from
    // an image alone (the masked variable blur), the original ("None") and an unknown name give
    // the image itself, unchanged.
    static imaging::Image filteredImage(const std::string& filterName,
                                        imaging::ConstImageView image);
};

}  // namespace velora
