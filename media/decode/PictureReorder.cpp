#include "media/decode/PictureReorder.h"

#include <algorithm>

namespace media {

void PictureReorder::packetSent(int64_t ticks) {
    ++sentPackets_;
    if (decodeTimes_) {
        // Kept sorted: a damaged packet's time takes its place among the others.
        const int64_t slot =
            ticks != AV_NOPTS_VALUE ? ticks : (lastSentTicks_ ? *lastSentTicks_ + frameTicks_ : 0);
        slots_.insert(std::upper_bound(slots_.begin(), slots_.end(), slot), slot);
        lastSentTicks_ = slot;
    } else if (packetsInOrder_) {
        if (ticks == AV_NOPTS_VALUE || (lastSentTicks_ && ticks < *lastSentTicks_)) {
            packetsInOrder_ = false;  // times of their own: these are presentation times
            slots_.clear();
        } else {
            slots_.push_back(ticks);
            lastSentTicks_ = ticks;
        }
    }
    // Packets that never became pictures (dropped by the decoder) leave their times behind.
    while (slots_.size() > static_cast<size_t>(kMaxPacketsInDecoder)) {
        slots_.pop_front();
    }
    if (ticks != AV_NOPTS_VALUE) {
        pending_.push_back({sentPackets_, ticks});
        if (!latestShowing_ || ticks > latestShowing_->ticks) {
            latestShowing_ = Pending{sentPackets_, ticks};
        }
    }
    while (!pending_.empty() && pending_.front().sequence < sentPackets_ - kMaxPacketsInDecoder) {
        pending_.pop_front();
    }
}

void PictureReorder::push(FramePtr frame, int64_t ticks) {
    Held held{std::move(frame), std::nullopt, std::nullopt, std::nullopt};
    if (ticks != AV_NOPTS_VALUE) {
        held.ticks = ticks;
        auto own = std::find_if(pending_.begin(), pending_.end(),
                                [ticks](const Pending& p) { return p.ticks == ticks; });
        if (own != pending_.end()) {
            // Packets sent before this picture's own that show earlier but are still inside the
            // decoder never became pictures (a lost field, a dropped frame): a decoder gives out
            // what it decoded earlier no later than what it decoded after. Not while the packets'
            // times have all been in order: they may be decode times, and the packets still
            // inside the B-pictures' anchors.
            const int64_t sequence = own->sequence;
            held.sequence = sequence;
            pending_.erase(own);
            if (!packetsInOrder_) {
                std::erase_if(pending_, [&](const Pending& p) {
                    return p.sequence < sequence && p.ticks < ticks;
                });
            }
        }
    } else if (lastArrival_) {
        held.ticks = *lastArrival_ + frameTicks_;  // follows the picture returned before it
    }
    if (packetsInOrder_ || decodeTimes_) {
        held.slot = nextSlot();
    }
    if (revealsDecodeTimes(held)) {
        decodeTimes_ = true;
        for (Held& waiting : held_) {
            waiting.ticks = waiting.slot ? waiting.slot : waiting.ticks;
        }
    }
    if (decodeTimes_) {
        held.ticks = held.slot      ? held.slot
                     : lastArrival_ ? std::optional(*lastArrival_ + frameTicks_)
                                    : held.ticks;
    }
    if (held.ticks) {
        mendSpike(*held.ticks);
        previousArrival_ = lastArrival_;
        lastArrival_ = held.ticks;
    }
    held_.push_back(std::move(held));
}

bool PictureReorder::isSpike(int64_t before, int64_t ticks, int64_t after, int64_t frameTicks) {
    // Further than any reordering reaches (a whole window of pictures, and a second at least).
    const int64_t reach = std::max<int64_t>(frameTicks * 2 * kMaxHeldPictures, 1);
    auto far = [reach](int64_t a, int64_t b) { return a > b ? a - b > reach : b - a > reach; };
    return far(ticks, before) && far(ticks, after) && !far(before, after);
}

void PictureReorder::mendSpike(int64_t arriving) {
    // The picture returned last, still held, against those returned before and after it.
    if (held_.empty() || !held_.back().ticks || !previousArrival_ ||
        !isSpike(*previousArrival_, *held_.back().ticks, arriving, frameTicks_)) {
        return;
    }
    const int64_t spike = *held_.back().ticks;
    const int64_t mended = *previousArrival_ + (arriving - *previousArrival_) / 2;
    held_.back().ticks = mended;
    lastArrival_ = mended;
    if (latestShowing_ && latestShowing_->ticks == spike) {
        // Its packet no longer shows after everything: the latest is the one just sent.
        latestShowing_ = Pending{sentPackets_, std::max(arriving, mended)};
    }
}

std::optional<int64_t> PictureReorder::nextSlot() {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const int64_t slot = slots_.front();
    slots_.pop_front();
    return slot;
}

bool PictureReorder::revealsDecodeTimes(const Held& picture) const {
    return !decodeTimes_ && packetsInOrder_ && picture.ticks && lastArrival_ &&
           *picture.ticks < *lastArrival_;
}

void PictureReorder::resolveMissingTimes(bool draining) {
    // Only pictures before the first with a time can lack one (later ones follow a neighbour).
    auto firstKnown = std::find_if(held_.begin(), held_.end(),
                                   [](const Held& held) { return held.ticks.has_value(); });
    if (firstKnown == held_.begin()) {
        return;
    }
    int64_t next = 0;
    if (firstKnown != held_.end()) {
        next = *firstKnown->ticks;  // they lead up to it
    } else if (draining || held_.size() > kMaxHeldPictures) {
        // No time anywhere: they follow what was given out, or start the stream.
        next = (lastLeft_ ? *lastLeft_ + frameTicks_ : 0) +
               frameTicks_ * static_cast<int64_t>(held_.size());
        lastArrival_ = next - frameTicks_;
    } else {
        return;
    }
    int64_t steps = firstKnown - held_.begin();
    for (auto it = held_.begin(); it != firstKnown; ++it, --steps) {
        it->ticks = next - frameTicks_ * steps;
    }
}

bool PictureReorder::mayStillComeBefore(const Held& picture) const {
    if (picture.sequence && latestShowing_->sequence <= *picture.sequence) {
        return true;  // its pictures to come may still show before it
    }
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const Pending& p) { return p.ticks < *picture.ticks; });
}

std::optional<ReorderedPicture> PictureReorder::pop(bool draining) {
    const bool full = held_.size() > kMaxHeldPictures;
    resolveMissingTimes(draining);
    if (held_.empty() || !held_.front().ticks) {
        return std::nullopt;
    }
    if (decodeTimes_) {
        return leave(held_.begin());  // the decoder's order is the true one
    }
    auto earliest = std::min_element(held_.begin(), held_.end(), [](const Held& a, const Held& b) {
        return *a.ticks < *b.ticks;
    });
    if (!draining && !full && mayStillComeBefore(*earliest)) {
        return std::nullopt;
    }
    return leave(earliest);
}

ReorderedPicture PictureReorder::leave(std::deque<Held>::iterator held) {
    ReorderedPicture picture{std::move(held->frame), *held->ticks};
    held_.erase(held);
    if (lastLeft_ && picture.ticks < *lastLeft_) {
        picture.ticks = *lastLeft_;  // too late for its place: it shows with the one before
    }
    lastLeft_ = picture.ticks;
    return picture;
}

void PictureReorder::clear(std::optional<int64_t> firstTicks) {
    held_.clear();
    pending_.clear();
    sentPackets_ = 0;
    latestShowing_.reset();
    lastArrival_.reset();
    previousArrival_.reset();
    lastLeft_.reset();
    slots_.clear();
    lastSentTicks_.reset();
    if (firstTicks) {
        lastArrival_ = lastLeft_ = *firstTicks - frameTicks_;
    }
}

}  // namespace media
