#pragma once
// What the player asks of whatever hands it pictures: a movie file's decoder (PictureDecoder) or
// a composition's (CompositionPictures). Pictures are decoded on a thread of the source's own and
// queued; seeks restart the queue under a new generation. Public members: any thread.
#include <functional>
#include <optional>

#include "media/Time.h"
#include "media/Transform.h"
#include "media/playback/RgbaImage.h"

namespace media {

struct Picture {
    RgbaImage image;
    Time time;  // presentation time
    uint64_t generation = 0;
    // Set on the picture a seek landed on: the time playback goes on from (the requested time
    // for an exact seek, the picture's own time for one that took a picture within tolerance).
    std::optional<Time> landing;
};

// Changes a picture in place (or replaces it) just before it is queued. Runs on the decoder's
// thread, once per queued picture.
using PictureProcessor = std::function<void(RgbaImage& picture, Time time)>;

class PictureSource {
  public:
    virtual ~PictureSource() = default;

    // Drops what is queued and decodes from `target` on; gives the generation of its pictures.
    virtual uint64_t seek(Time target, Time toleranceBefore, Time toleranceAfter) = 0;
    // The box pictures are fitted into from the next one on; empty for the natural size.
    virtual void setFitBox(Size box) = 0;
    virtual void setProcessor(PictureProcessor processor) = 0;
    // Where the presenter's clock stands while playing; nothing while paused (no skipping).
    virtual void setPresentationClock(std::optional<Time> now) = 0;
    // Pictures skipped for being late since the source was opened.
    virtual int skippedPictureCount() const = 0;
    // The front picture if `accept` takes it, without waiting.
    virtual std::optional<Picture> popIf(const std::function<bool(const Picture&)>& accept) = 0;
    // True once every picture of `generation` has been queued and taken.
    virtual bool isDrained(uint64_t generation) const = 0;
};

}  // namespace media
