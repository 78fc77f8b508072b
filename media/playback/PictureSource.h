#pragma once
// What the player asks of whatever hands it pictures: a movie file's decoder (PictureDecoder) or
// a composition's (CompositionPictures). Each decodes on the thread of its own DecodeWorker, which
// it keeps as its last member and hands to this base; seeks restart the worker's queue under a
// new generation. Public members: any thread.
#include <functional>
#include <optional>

#include "media/Time.h"
#include "media/Transform.h"
#include "media/playback/DecodeWorker.h"
#include "media/playback/Picture.h"
#include "media/playback/PictureDelivery.h"

namespace media {

class PictureSource {
  public:
    virtual ~PictureSource() = default;
    PictureSource(const PictureSource&) = delete;
    PictureSource& operator=(const PictureSource&) = delete;

    // Begins decoding, from the newest seek posted before (or from the start). A source does
    // nothing before, so that the seeks and settings of its first moments cost nothing.
    void start() { queued_.start(); }
    // Drops what is queued and decodes from `target` on; gives the generation of its pictures.
    uint64_t seek(Time target, Time toleranceBefore, Time toleranceAfter) {
        return queued_.seek(target, toleranceBefore, toleranceAfter);
    }
    // The box pictures are fitted into from the next one on; empty for the natural size.
    void setFitBox(Size box) { delivery_.setFitBox(box); }
    void setProcessor(PictureProcessor processor) { delivery_.setProcessor(std::move(processor)); }
    // Where the presenter's clock stands while playing; nothing while paused (no skipping).
    void setPresentationClock(std::optional<Time> now) { delivery_.setPresentationClock(now); }
    // Pictures skipped for being late since the source was opened.
    int skippedPictureCount() const { return delivery_.skippedPictureCount(); }
    // The front picture if `accept` takes it, without waiting.
    template <typename Predicate>
    std::optional<Picture> popIf(Predicate accept) {
        return queued_.popIf(accept);
    }
    // True once every picture of `generation` has been queued and taken.
    bool isDrained(uint64_t generation) const {
        return queued_.isFinished(generation) && queued_.queueEmpty();
    }

  protected:
    // `worker` is the subclass's member, not yet made: only kept here.
    explicit PictureSource(DecodeWorker<Picture>& worker) : queued_(worker) {}

    PictureDelivery delivery_;

  private:
    DecodeWorker<Picture>& queued_;
};

}  // namespace media
