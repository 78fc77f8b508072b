#pragma once
// The decoded pictures of one key-frame interval, put in presentation order and taken back in
// any order. The last `memoryCapacity` pictures stay in memory; earlier ones wait in a spill
// file as raw planes, so that an interval longer than the memory budget still fits. One thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "media/FfmpegHandles.h"
#include "media/MediaError.h"
#include "operations/reverse/SpillFile.h"

namespace velora {

// Decoded pictures held in memory now, and the most held at once.
struct HeldFrames {
    int64_t frames = 0;
    int64_t bytes = 0;
    int64_t peakFrames = 0;
    int64_t peakBytes = 0;

    void add(int64_t pictureBytes);
    void remove(int64_t pictureBytes);
};

// Bytes a decoded picture holds.
int64_t pictureBytes(const AVFrame* picture);

class SegmentFrames {
  public:
    // Gives the spill file, made at the first need; nothing (and `error`) when it cannot be had.
    using SpillProvider = std::function<SpillFile*(media::MediaError* error)>;

    SegmentFrames(size_t count, size_t memoryCapacity, SpillProvider spill, HeldFrames& held);
    ~SegmentFrames();
    SegmentFrames(const SegmentFrames&) = delete;
    SegmentFrames& operator=(const SegmentFrames&) = delete;

    size_t count() const { return slots_.size(); }
    bool has(size_t index) const;
    // Keeps `picture` (a new reference, or a copy in the spill file) as picture `index`.
    bool put(size_t index, const AVFrame* picture, media::MediaError* error);
    // Shows picture `from` again as picture `index`.
    bool repeat(size_t index, size_t from, media::MediaError* error);
    // Picture `index`, given up by the segment.
    media::FramePtr take(size_t index, media::MediaError* error);
    int64_t spilledPictures() const { return spilledPictures_; }

  private:
    struct SpilledPicture {
        uint64_t offset = 0;
        size_t bytes = 0;
        int format = 0;
        int width = 0;
        int height = 0;
    };
    struct Slot {
        media::FramePtr picture;
        std::optional<SpilledPicture> spilled;
    };
    bool inMemory(size_t index) const { return index + memoryCapacity_ >= slots_.size(); }
    media::FramePtr readSpilled(const SpilledPicture& spilled, media::MediaError* error);

    std::vector<Slot> slots_;
    size_t memoryCapacity_;
    SpillProvider spill_;
    HeldFrames& held_;
    std::vector<uint8_t> staging_;
    uint64_t spillEnd_ = 0;
    int64_t spilledPictures_ = 0;
};

}  // namespace velora
