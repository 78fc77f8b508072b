#pragma once
// Encodes pictures of any decoded format and size to 8-bit 4:2:0 H.264 (or HEVC), optionally
// passing each picture through a per-frame handler first. Pictures that need work (a handler, a
// conversion) are made on a stage thread of their own while the encoder works on the ones before
// them. Called from one thread.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/Asset.h"
#include "media/ExportSession.h"
#include "media/FfmpegHandles.h"
#include "media/export/PacketDrain.h"
#include "media/export/PictureStage.h"

namespace media {

struct VideoEncoderSettings {
    int width = 0;  // of the source; odd sizes are rounded up to even for 4:2:0
    int height = 0;
    double frameRate = 30;        // average output rate, a hint for rate control
    PictureColour colour;         // of the source: its description is kept
    PixelAspect pixelAspect;      // of the source: its pictures show as wide
    bool keepsFullRange = false;  // a full-range source stays so; else it comes to video range
    int64_t averageBitRate = 0;   // bits per second; 0 encodes at the preset's constant quality
    // To match another stream's: HEVC through libx265 instead of H.264, a profile name ("main")
    // and the encoder's own options ("level=40:...").
    bool encodesHevc = false;
    // 0: x264's own count, which (like usableCores()) reads the process's affinity mask.
    int threadCount = 0;
    std::string profile;
    std::string encoderParams;
    // Pictures being made beside the encoder at once; 0 makes each in turn on the caller's
    // thread (the same pictures, later).
    size_t pictureStageDepth = 3;
};

class VideoEncoder {
  public:
    static std::unique_ptr<VideoEncoder> create(const VideoEncoderSettings& settings,
                                                bool globalHeader, MediaError* error);
    ~VideoEncoder();

    AVCodecContext* context() const { return encoder_.get(); }
    // Set before the first picture; see PictureConverter for which one a picture goes through.
    void setFrameHandler(VideoFrameHandler handler) { rgbaHandler_ = std::move(handler); }
    void setPlanesHandler(VideoPlanesHandler handler) { planesHandler_ = std::move(handler); }
    // Encodes `source` shown from `time` for `duration` (output times). Packets may come out
    // later than their picture goes in, through a later call's sink.
    bool encode(const AVFrame* source, Time time, Time duration, const PacketSink& sink,
                MediaError* error);
    bool flush(const PacketSink& sink, MediaError* error);
    // The picture encoded at `time` (output time) starts a new group: an IDR picture, which no
    // picture after it looks past.
    void startGroupAt(Time time);

  private:
    VideoEncoder() = default;
    PictureConverter& converter();
    // What becomes of a picture once the encoder has it: a decoder's goes back to the decoder,
    // a made one is kept for the next picture.
    enum class AfterSending { release, reuse };
    // Hands one made picture to the encoder, then takes the packets it has ready.
    bool send(PictureStage::Picture picture, AfterSending after, const PacketSink& sink,
              MediaError* error);
    bool drain(const PacketSink& sink, MediaError* error);

    CodecContextPtr encoder_;
    size_t stageDepth_ = 0;
    VideoFrameHandler rgbaHandler_;
    VideoPlanesHandler planesHandler_;
    std::unique_ptr<PictureConverter> converter_;
    std::unique_ptr<PictureStage> stage_;       // made with the first picture that needs work
    std::vector<FramePtr> spare_;               // made pictures the encoder is done with, for reuse
    std::map<int64_t, int64_t> durationByPts_;  // encoder ticks
    std::set<int64_t> groupStarts_;             // encoder ticks
    PacketPtr packet_;
};

}  // namespace media
