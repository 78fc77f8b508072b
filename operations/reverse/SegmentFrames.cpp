/*
 * Gives each picture of an interval a slot that holds either a reference in memory or the place of
 * its raw bytes in the spill file; the index alone decides which. A picture is put or repeated
 * into its slot and later taken out, being rebuilt from the file if it was spilled. The tally of
 * held pictures belongs to the caller and must outlive the segment, whose destructor still writes
 * to it.
 */
#include "operations/reverse/SegmentFrames.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace velora {

void HeldFrames::add(int64_t pictureBytes) {
    ++frames;
    bytes += pictureBytes;
    peakFrames = std::max(peakFrames, frames);
    peakBytes = std::max(peakBytes, bytes);
}

void HeldFrames::remove(int64_t pictureBytes) {
    --frames;
    bytes -= pictureBytes;
}

// Counts whole buffers, row padding included, so the figure can exceed the visible picture's size.
int64_t pictureBytes(const AVFrame* picture) {
    int64_t total = 0;
    for (const AVBufferRef* buffer : picture->buf) {
        if (buffer) {
            total += static_cast<int64_t>(buffer->size);
        }
    }
    return total;
}

SegmentFrames::SegmentFrames(size_t count, size_t memoryCapacity, SpillProvider spill,
                             HeldFrames& held)
    : slots_(count), memoryCapacity_(memoryCapacity), spill_(std::move(spill)), held_(held) {}

// Pictures never taken are still in the shared tally, so they are taken off here.
SegmentFrames::~SegmentFrames() {
    for (const Slot& slot : slots_) {
        if (slot.picture) {
            held_.remove(pictureBytes(slot.picture.get()));
        }
    }
}

bool SegmentFrames::has(size_t index) const {
    return slots_[index].picture || slots_[index].spilled;
}

bool SegmentFrames::put(size_t index, const AVFrame* picture, media::MediaError* error) {
    Slot& slot = slots_[index];
    // With 10 slots and a capacity of 4, indexes 6 to 9 stay in memory.
    if (inMemory(index)) {
        slot.picture.reset(av_frame_clone(picture));
        if (!slot.picture) {
            if (error) {
                *error = {media::MediaErrorCode::decodeFailed, "Out of memory."};
            }
            return false;
        }
        held_.add(pictureBytes(slot.picture.get()));
        return true;
    }
    SpillFile* file = spill_(error);
    if (!file) {
        return false;
    }
    auto format = static_cast<AVPixelFormat>(picture->format);
    // The final 1 packs the rows without padding. `readSpilled` must lay out the planes with the
    // same alignment, or the rows would shift.
    int size = av_image_get_buffer_size(format, picture->width, picture->height, 1);
    if (size <= 0) {
        if (error) {
            *error = {media::MediaErrorCode::unsupported, "The pictures cannot be set aside."};
        }
        return false;
    }
    staging_.resize(static_cast<size_t>(size));
    av_image_copy_to_buffer(staging_.data(), size, picture->data, picture->linesize, format,
                            picture->width, picture->height, 1);
    SpilledPicture spilled{spillEnd_, static_cast<size_t>(size), picture->format, picture->width,
                           picture->height};
    if (!file->write(staging_.data(), spilled.bytes, spilled.offset, error)) {
        return false;
    }
    // The end moves only after a full write, so a failed one leaves no gap and its space is used
    // again.
    spillEnd_ += spilled.bytes;
    slot.spilled = spilled;
    ++spilledPictures_;
    return true;
}

// Picture `from` must be present: with neither a reference nor a spilled record there is nothing
// to read.
bool SegmentFrames::repeat(size_t index, size_t from, media::MediaError* error) {
    const Slot& source = slots_[from];
    if (source.spilled && !inMemory(index)) {
        slots_[index].spilled = source.spilled;  // the same bytes serve both
        return true;
    }
    // If either slot belongs in memory, the picture is fetched as a frame and goes through `put`,
    // which files it by the new index.
    media::FramePtr picture = source.picture ? media::FramePtr(av_frame_clone(source.picture.get()))
                                             : readSpilled(*source.spilled, error);
    return picture && put(index, picture.get(), error);
}

// A picture in memory leaves its slot and the tally. A spilled one keeps its record, so `has`
// stays true and it can be read again.
media::FramePtr SegmentFrames::take(size_t index, media::MediaError* error) {
    Slot& slot = slots_[index];
    if (slot.picture) {
        held_.remove(pictureBytes(slot.picture.get()));
        return std::move(slot.picture);
    }
    if (!slot.spilled) {
        if (error) {
            *error = {media::MediaErrorCode::decodeFailed, "A picture is missing."};
        }
        return nullptr;
    }
    return readSpilled(*slot.spilled, error);
}

media::FramePtr SegmentFrames::readSpilled(const SpilledPicture& spilled,
                                           media::MediaError* error) {
    SpillFile* file = spill_(error);
    AVBufferRef* buffer = file ? av_buffer_alloc(spilled.bytes) : nullptr;
    if (!buffer) {
        // Without a file the provider has already given the reason, which must not be overwritten.
        if (file && error) {
            *error = {media::MediaErrorCode::decodeFailed, "Out of memory."};
        }
        return nullptr;
    }
    media::FramePtr picture = media::makeFrame();
    // From here the frame owns the buffer, so a failed read releases it along with the frame.
    picture->buf[0] = buffer;
    picture->format = spilled.format;
    picture->width = spilled.width;
    picture->height = spilled.height;
    if (!file->read(buffer->data, spilled.bytes, spilled.offset, error)) {
        return nullptr;
    }
    av_image_fill_arrays(picture->data, picture->linesize, buffer->data,
                         static_cast<AVPixelFormat>(spilled.format), spilled.width, spilled.height,
                         1);
    return picture;
}

}  // namespace velora
