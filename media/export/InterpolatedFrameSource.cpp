#include "media/export/InterpolatedFrameSource.h"

#include <deque>
#include <future>

#include "media/export/PlanarFrame.h"
#include "media/interpolation/FrameInterpolator.h"
#include "media/interpolation/RepeatedPicture.h"

namespace media {
namespace {

using interpolation::FrameInterpolator;
using interpolation::PairMotion;
using MotionPtr = std::shared_ptr<const PairMotion>;

struct SourcePicture {
    FramePtr frame;
    Time time;
    interpolation::PlanarPicture view;
};
using PicturePtr = std::shared_ptr<const SourcePicture>;

// An output time this close to a source picture (as a share of the gap to the next one) shows
// that picture itself: times scaled from the source's own land on the grid up to rounding.
constexpr double kOnPictureShare = 0.01;

bool sameLayout(const AVFrame* a, const AVFrame* b) {
    return a->format == b->format && a->width == b->width && a->height == b->height;
}

FramePtr referenceTo(const AVFrame* frame) {
    return FramePtr(av_frame_clone(frame));
}

// The motion of consecutive pairs, one analysis at a time: the pair after the one asked for is
// analysed on a thread of its own while the caller builds pictures.
class MotionLookahead {
  public:
    MotionPtr motionOf(const PicturePtr& first, const PicturePtr& second, const PicturePtr& third) {
        MotionPtr motion;
        if (pending_.valid() && pendingFirst_ == first) {
            motion = pending_.get();
        } else {
            if (pending_.valid()) {
                pending_.wait();
            }
            motion = analyser_.analyse(first->view, second->view);
        }
        pending_ = {};
        if (third && sameLayout(second->frame.get(), third->frame.get())) {
            pendingFirst_ = second;
            pending_ = std::async(std::launch::async, [this, second, third] {
                return analyser_.analyse(second->view, third->view);
            });
        }
        return motion;
    }

  private:
    FrameInterpolator analyser_;
    std::future<MotionPtr> pending_;
    PicturePtr pendingFirst_;
};

// The source pictures with their cadence repeats left out: a picture that repeats the one before it
// (a clip made at 24 pictures a second and stored at 30 shows one in five twice, a cartoon drawn on
// twos each drawing twice) is dropped, so that the pictures in between are built between distinct
// pictures, each at the time it first shows, and move evenly instead of stopping on every repeat.
// A longer run of the same picture is the scene holding still, not a cadence: all of it is kept,
// so that what happens after the hold is not spread back over it.
class DistinctPictures {
  public:
    // At most this many repeats in a row are a cadence (a clip made at 15 pictures a second and
    // stored at 60 shows each four times).
    static constexpr size_t kMaxCadenceRepeats = 3;

    explicit DistinctPictures(std::function<PicturePtr()> read) : read_(std::move(read)) {}

    PicturePtr next() {
        if (!waiting_.empty()) {
            PicturePtr picture = std::move(waiting_.front());
            waiting_.pop_front();
            return picture;
        }
        PicturePtr picture = read_();
        if (!picture || !last_ || !repeatsLast(*picture)) {
            last_ = picture;
            holding_ = false;
            return picture;
        }
        if (holding_) {
            return picture;
        }
        // A repeat: read on to the next distinct picture, or to the end of a cadence.
        waiting_.push_back(std::move(picture));
        while (waiting_.size() <= kMaxCadenceRepeats) {
            PicturePtr after = read_();
            if (!after) {
                waiting_.clear();  // the last picture holds to the end anyway
                return nullptr;
            }
            if (!repeatsLast(*after)) {
                waiting_.clear();
                last_ = after;
                return after;
            }
            waiting_.push_back(std::move(after));
        }
        holding_ = true;
        return next();
    }

  private:
    bool repeatsLast(const SourcePicture& picture) const {
        return sameLayout(picture.frame.get(), last_->frame.get()) &&
               interpolation::repeatsPicture(picture.view, last_->view);
    }

    std::function<PicturePtr()> read_;
    PicturePtr last_;  // the last distinct picture handed on
    std::deque<PicturePtr> waiting_;
    bool holding_ = false;
};

}  // namespace

OutputTimes uniformOutputTimes(Time step, Time end, Time start) {
    return [step, end, start, index = int64_t{0}]() mutable -> std::optional<Time> {
        const Time time = start + Time{step.value * index, step.timeScale};
        if (step.value <= 0 || time >= end) {
            return std::nullopt;
        }
        ++index;
        return time;
    };
}

InterpolatedFrameSource::InterpolatedFrameSource(
    const CompositionTrack& track, OutputTimes times, const std::atomic<bool>& cancelled,
    std::shared_ptr<const ReversedPictureReader> reversed, Size workingBox)
    : source_(track, cancelled, std::move(reversed)),
      times_(std::move(times)),
      cancelled_(cancelled),
      workingBox_(workingBox) {}

InterpolatedFrameSource::~InterpolatedFrameSource() {
    queue_.close();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void InterpolatedFrameSource::start() {
    source_.start();
    thread_ = std::thread([this] { run(); });
}

std::optional<MediaError> InterpolatedFrameSource::error() const {
    {
        std::lock_guard lock(errorMutex_);
        if (error_) {
            return error_;
        }
    }
    return source_.error();
}

void InterpolatedFrameSource::fail(MediaError error) {
    std::lock_guard lock(errorMutex_);
    error_ = std::move(error);
}

void InterpolatedFrameSource::run() {
    PlanarFrameConverter converter;
    bool failed = false;
    PicturePtr latest;
    // The next source picture later than the one before, in a layout the engine reads.
    DistinctPictures pictures([&]() -> PicturePtr {
        while (std::optional<TimedFrame> next = source_.next()) {
            if (latest && next->time <= latest->time) {
                continue;
            }
            auto picture = std::make_shared<SourcePicture>();
            picture->frame = converter.planar(std::move(next->frame), workingBox_);
            if (!picture->frame) {
                fail({MediaErrorCode::decodeFailed, "A picture could not be converted."});
                failed = true;
                return nullptr;
            }
            picture->view = *planarViewOf(picture->frame.get());
            picture->time = next->time;
            latest = picture;
            return picture;
        }
        return nullptr;
    });
    auto read = [&] { return failed ? nullptr : pictures.next(); };

    FrameInterpolator builder;
    MotionLookahead lookahead;
    PicturePtr first = read();
    PicturePtr second = first ? read() : nullptr;
    PicturePtr third = second ? read() : nullptr;
    MotionPtr motion;  // of (first, second), once asked for
    // How far (in seconds) an output time may lie from a source picture and still show it.
    auto tolerance = [&] { return kOnPictureShare * (second->time - first->time).seconds(); };

    while (first && !failed && !cancelled_) {
        std::optional<Time> t = times_();
        if (!t) {
            break;
        }
        while (second && !failed && (second->time - *t).seconds() <= tolerance()) {
            first = std::move(second);
            second = std::move(third);
            third = second ? read() : nullptr;
            motion = nullptr;
        }
        FramePtr picture;
        if (!second || (*t - first->time).seconds() <= tolerance() ||
            !sameLayout(first->frame.get(), second->frame.get())) {
            picture = referenceTo(first->frame.get());
        } else {
            if (!motion) {
                motion = lookahead.motionOf(first, second, third);
            }
            picture = allocatePictureLike(first->frame.get());
            if (picture) {
                const double share =
                    (*t - first->time).seconds() / (second->time - first->time).seconds();
                builder.render(first->view, second->view, *motion, share,
                               *planarViewOf(picture.get()));
            }
        }
        if (!picture) {
            fail({MediaErrorCode::encodeFailed, "Out of memory."});
            break;
        }
        if (!queue_.push(TimedFrame{std::move(picture), *t})) {
            break;
        }
    }
    queue_.close();
}

}  // namespace media
