// The tracks of a clip being made: each makes its frames (picture or sine), encodes them and hands
// the packets to the muxer. Used by makeClip on its own thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClipMaker.h"
#include "FFmpegHandles.h"

namespace velora::fixtures {

// Encoder options by name, as the encoder's private options know them.
using EncoderOptions = std::vector<std::pair<std::string, std::string>>;

class TrackEncoder {
  public:
    virtual ~TrackEncoder() = default;
    TrackEncoder(const TrackEncoder&) = delete;
    TrackEncoder& operator=(const TrackEncoder&) = delete;

    // Presentation time of the next frame, or +infinity once every frame has been encoded; the
    // clip's tracks are interleaved by always encoding the one that is furthest behind.
    virtual double nextSeconds() const = 0;
    virtual void encodeNext() = 0;
    // Drains the encoder's delayed packets into the file.
    void finish();

  protected:
    // Opens the encoder with options (consumed entirely, or it throws) and describes the stream.
    TrackEncoder(AVFormatContext& output, const AVCodec& codec, CodecContextPtr encoder,
                 const EncoderOptions& options);
    // Encodes frame (nullptr drains) and writes every packet that comes out.
    void send(const AVFrame* frame);
    // Lets a track fill in what its encoder leaves out of a packet (in the encoder's time base).
    virtual void completePacket(AVPacket&) {}

    AVFormatContext& output_;
    CodecContextPtr encoder_;
    AVStream* stream_;

  private:
    PacketPtr packet_ = allocPacket();
};

// The timing of the picture tracks, which the sound track follows for its start.
struct VideoTiming {
    AVRational tickSeconds;  // the encoders' time base
    int64_t ticksPerFrame;   // 1, or 2 with variable frame rate
    int64_t startTick;
    int frameCount;

    static VideoTiming of(const ClipSpec& spec);
    int64_t ptsOf(int frame) const;         // in ticks
    int64_t durationAt(int64_t pts) const;  // of the frame shown at pts, in ticks
    int64_t endTick() const;
    double startSeconds() const;
};

// Picture track trackOrdinal (0-based) of the clip.
std::unique_ptr<TrackEncoder> makeVideoTrack(AVFormatContext& output, const ClipSpec& spec,
                                             int trackOrdinal);
std::unique_ptr<TrackEncoder> makeAudioTrack(AVFormatContext& output, const ClipSpec& spec);

}  // namespace velora::fixtures
