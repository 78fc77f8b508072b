#pragma once
// Decodes one stream of a file in presentation order, with seeking: pictures leave sorted by
// their presentation times whatever order the decoder returns them in. One thread at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/FfmpegHandles.h"
#include "media/MediaError.h"
#include "media/Time.h"
#include "media/decode/PictureReorder.h"

namespace media {

struct DecodedFrame {
    FramePtr frame;
    Time time;  // presentation time in the stream's own scale
};

class StreamDecoder {
  public:
    // Gives nothing (and fills `error`) when the file or its decoder cannot be opened.
    // `threads`: the decoder's own; 0 leaves the count to libavcodec (the cores of the process's
    // affinity mask).
    static std::unique_ptr<StreamDecoder> open(const std::string& path, int streamIndex,
                                               MediaError* error = nullptr, int threads = 0);

    // Positions the decoder so that the next frames include the one shown at `time`. When the
    // caller knows when the first picture from there shows (`firstPictureTime`), pictures
    // without a timestamp count from it.
    bool seek(Time time, std::optional<Time> firstPictureTime = std::nullopt);
    // Packets of the stream for which `skip` says true are read but never decoded: pictures that
    // will not be shown and that no other picture refers to. Called from next().
    void skipPackets(std::function<bool(const AVPacket&)> skip) { skip_ = std::move(skip); }
    // The next frame, or nothing at the end of the stream or on an error (see `error()`).
    std::optional<DecodedFrame> next();
    const std::optional<MediaError>& error() const { return error_; }
    // The decode time of the packet a frame of this decoder came from (not of the one that
    // brought it out), when the container gives one.
    std::optional<Time> packetDecodeTime(const AVFrame& frame) const;

    AVCodecContext* codecContext() const { return codec_.get(); }
    // The file time that this decoder's times count from (see TimelineOrigin.h).
    Time timelineOrigin() const { return origin_; }
    AVStream* stream() const { return format_->streams[streamIndex_]; }

  private:
    StreamDecoder() = default;
    bool seekTo(Time time, std::optional<Time> firstPictureTime);
    bool seekToStart();
    // After a seek to `ticks`, moves back until the stream's first packet is a key picture's
    // (read ahead into packet_, see pendingPacket_).
    bool landOnKeyPacket(int64_t ticks);
    // After a seek, whether the first picture shows after the seek's target, so that the seek
    // was made again from further back.
    bool landedPastTarget(Time firstPictureTime);
    bool feedPacket();
    // The next frame the decoder returns, or nothing when it has none now (see the flags).
    std::optional<DecodedFrame> receive();
    Time timeOf(int64_t ticks) const;

    std::string path_;
    InputFormatPtr format_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    int streamIndex_ = 0;
    bool inputEnded_ = false;
    bool decoderDrained_ = false;
    bool pendingPacket_ = false;  // packet_ holds a packet read but not yet sent
    int64_t lastTicks_ = AV_NOPTS_VALUE;
    Time origin_ = kCMTimeZero;
    struct Landing {
        Time target;
        std::optional<Time> firstPictureTime;
        Time position;  // where the last try went
        int retries = 0;
    };
    std::optional<Landing> landing_;          // until the first picture after a seek
    std::optional<PictureReorder> pictures_;  // for a picture stream
    std::optional<MediaError> error_;
    std::function<bool(const AVPacket&)> skip_;
};

}  // namespace media
