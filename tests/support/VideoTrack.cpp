// The picture tracks of a clip: painted frames, encoded with the clip's video codec.
#include <limits>
#include <stdexcept>

#include "FrameCode.h"
#include "TrackEncoders.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace velora::fixtures {

namespace {

struct VideoEncoderChoice {
    const char* encoderName;
    EncoderOptions options;
};

// Quick settings that keep the code blocks crisp; scene-cut detection off so that keyframes come
// exactly every keyframeInterval frames.
VideoEncoderChoice videoEncoderFor(VideoCodec codec) {
    switch (codec) {
        case VideoCodec::H264:
            return {"libx264", {{"preset", "veryfast"}, {"crf", "18"}, {"sc_threshold", "0"}}};
        case VideoCodec::Hevc:
            return {"libx265",
                    {{"preset", "superfast"},
                     {"crf", "20"},
                     {"x265-params", "scenecut=0:open-gop=0:log-level=error"}}};
        case VideoCodec::Vp9:
            return {"libvpx-vp9",
                    {{"deadline", "realtime"}, {"cpu-used", "8"}, {"crf", "20"}, {"row-mt", "1"}}};
        case VideoCodec::Mpeg4:
            return {"mpeg4", {{"sc_threshold", "1000000000"}}};
    }
    throw std::invalid_argument("unknown video codec");
}

EncoderOptions encoderOptionsFor(const ClipSpec& spec) {
    EncoderOptions options = videoEncoderFor(spec.videoCodec).options;
    if (spec.openGop && spec.videoCodec == VideoCodec::H264) {
        options.emplace_back("x264-params", "open-gop=1");
    }
    if (spec.openGop && spec.videoCodec == VideoCodec::Hevc) {
        for (auto& [name, value] : options) {
            if (name == "x265-params") {
                value = "scenecut=0:open-gop=1:log-level=error";
            }
        }
    }
    return options;
}

const AVCodec& findVideoEncoder(const ClipSpec& spec) {
    const char* name = videoEncoderFor(spec.videoCodec).encoderName;
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
        throw std::runtime_error(std::string("the ") + name + " encoder is not available");
    }
    return *codec;
}

AVPixelFormat pixelFormatOf(const ClipSpec& spec) {
    return spec.pixelFormat < 0 ? AV_PIX_FMT_YUV420P : static_cast<AVPixelFormat>(spec.pixelFormat);
}

CodecContextPtr configureVideoEncoder(const AVCodec& codec, const ClipSpec& spec,
                                      const VideoTiming& timing) {
    const AVPixelFormat format = pixelFormatOf(spec);
    bool supported = false;
    for (const AVPixelFormat* f = codec.pix_fmts; f != nullptr && *f != AV_PIX_FMT_NONE; ++f) {
        supported = supported || *f == format;
    }
    if (!supported) {
        throw std::runtime_error(std::string("the ") + codec.name + " encoder cannot write " +
                                 av_get_pix_fmt_name(format));
    }
    CodecContextPtr encoder(avcodec_alloc_context3(&codec));
    if (!encoder) {
        throw std::bad_alloc();
    }
    encoder->width = spec.width;
    encoder->height = spec.height;
    encoder->pix_fmt = format;
    encoder->sample_aspect_ratio = AVRational{1, 1};
    encoder->time_base = timing.tickSeconds;
    encoder->framerate = av_d2q(spec.frameRate, 60000);
    encoder->gop_size = spec.keyframeInterval;
    encoder->keyint_min = spec.keyframeInterval;
    // Tagged like a phone recording so that colour conversions know the matrix.
    if (spec.colourTags) {
        encoder->color_range = AVCOL_RANGE_MPEG;
        encoder->colorspace = AVCOL_SPC_BT709;
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
    }
    if (spec.videoCodec == VideoCodec::Mpeg4) {
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = 3 * FF_QP2LAMBDA;
    }
    return encoder;
}

FramePtr makePicture(AVPixelFormat format, int width, int height) {
    FramePtr frame = allocFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    check(av_frame_get_buffer(frame.get(), 0), "cannot allocate a picture");
    return frame;
}

class VideoTrack final : public TrackEncoder {
  public:
    VideoTrack(AVFormatContext& output, const ClipSpec& spec, int trackOrdinal,
               const VideoTiming& timing)
        : TrackEncoder(output, findVideoEncoder(spec),
                       configureVideoEncoder(findVideoEncoder(spec), spec, timing),
                       encoderOptionsFor(spec)),
          timing_(timing),
          trackOrdinal_(trackOrdinal),
          canvas_(makePicture(AV_PIX_FMT_YUV444P, spec.width, spec.height)) {
        stream_->avg_frame_rate = encoder_->framerate;
        if (spec.rotationDegrees != 0) {
            uint8_t* matrix =
                av_stream_new_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
            if (matrix == nullptr) {
                throw std::bad_alloc();
            }
            // av_display_rotation_get() of this matrix is -rotationDegrees, as for phone clips.
            av_display_rotation_set(reinterpret_cast<int32_t*>(matrix), spec.rotationDegrees);
        }
        if (encoder_->pix_fmt != AV_PIX_FMT_YUV444P) {
            picture_ = makePicture(encoder_->pix_fmt, spec.width, spec.height);
            scaler_.reset(sws_getContext(
                spec.width, spec.height, AV_PIX_FMT_YUV444P, spec.width, spec.height,
                encoder_->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
            if (!scaler_) {
                throw std::runtime_error("cannot convert pictures to the encoder's format");
            }
        }
    }

    double nextSeconds() const override {
        if (next_ >= timing_.frameCount) {
            return std::numeric_limits<double>::infinity();
        }
        return static_cast<double>(timing_.ptsOf(next_)) * av_q2d(timing_.tickSeconds);
    }

    void encodeNext() override {
        // The encoder may still hold the previous picture: write into a buffer of our own.
        check(av_frame_make_writable(canvas_.get()), "cannot allocate a picture");
        paintFrame(*canvas_, next_, trackOrdinal_);
        AVFrame* frame = canvas_.get();
        if (picture_) {
            check(av_frame_make_writable(picture_.get()), "cannot allocate a picture");
            sws_scale(scaler_.get(), canvas_->data, canvas_->linesize, 0, canvas_->height,
                      picture_->data, picture_->linesize);
            frame = picture_.get();
        }
        frame->pts = timing_.ptsOf(next_);
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        send(frame);
        ++next_;
    }

  private:
    void completePacket(AVPacket& packet) override {
        packet.duration = timing_.durationAt(packet.pts);
    }

    VideoTiming timing_;
    int trackOrdinal_;
    int next_ = 0;
    FramePtr canvas_;   // painted in yuv444p
    FramePtr picture_;  // the canvas in the encoder's format, when that differs
    ScalerPtr scaler_;
};

}  // namespace

std::unique_ptr<TrackEncoder> makeVideoTrack(AVFormatContext& output, const ClipSpec& spec,
                                             int trackOrdinal) {
    return std::make_unique<VideoTrack>(output, spec, trackOrdinal, VideoTiming::of(spec));
}

}  // namespace velora::fixtures

// Leaks inside Debian's libraries that our code cannot free: libx265 (3.5) keeps a few kilobytes
// per encoder it opens, inside FrameFilter::init; Qt's media player leaves its PulseAudio context
// and a GLib buffer behind when it is destroyed. LeakSanitizer reads this list, so sanitizer runs
// of tests that make HEVC clips or play through QMediaPlayer stay clean. It lives here because
// every test that makes a clip links this file.
// GStreamer's Vulkan plug-in (gstreamer1.0-plugins-bad, on most desktops) loses the message of
// the error it makes when no Vulkan driver opens (gst_vulkan_error_to_g_error), once per process,
// as Qt Multimedia starts watching the devices. The message comes from glibc's vasprintf, which
// keeps no frame pointer, so the stack LeakSanitizer records stops there and names no library of
// the plug-in's; nothing of ours calls vasprintf.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n"
           "leak:libpulse.so\n"
           "leak:libglib-2.0.so\n"
           "leak:vasprintf\n";
}
