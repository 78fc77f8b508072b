/*
 * Turns pictures into H.264 or HEVC packets with FFmpeg's encoders. While no stage exists, a
 * picture that needs no work goes straight in; the first that needs some creates the stage,
 * through which all later ones then pass, oldest first. With a stage depth of 0, conversion
 * happens on the caller's thread instead. Each path ends in send(), which hands over the picture
 * and drains the packets that are ready. Both the stage and the encoder hold pictures back, so
 * flush() has to come last.
 */
#include "media/export/VideoEncoder.h"

#include "media/export/EncoderSettings.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace media {
namespace {

MediaError encodeError(const std::string& what, int result) {
    return {MediaErrorCode::encodeFailed, what + ": " + ffmpegErrorText(result) + "."};
}

bool outOfMemory(MediaError* error) {
    if (error) {
        *error = {MediaErrorCode::encodeFailed, "Out of memory."};
    }
    return false;
}

}  // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::create(const VideoEncoderSettings& settings,
                                                   bool globalHeader, MediaError* error) {
    const AVCodec* codec =
        avcodec_find_encoder_by_name(settings.encodesHevc ? "libx265" : "libx264");
    if (!codec) {
        if (error) {
            *error = {MediaErrorCode::unsupported, "The video encoder is not available."};
        }
        return nullptr;
    }
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder());
    encoder->encoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = encoder->encoder_.get();
    // 4:2:0 stores colour at half the width and height, so both must be even: 1279 becomes 1280,
    // and 1280 stays.
    context->width = settings.width + (settings.width & 1);
    context->height = settings.height + (settings.height & 1);
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // Times are counted in these ticks; send() and startGroupAt() convert to the same scale, so
    // their values can be compared exactly.
    context->time_base = {1, kVideoTimeScale};
    context->framerate = av_d2q(settings.frameRate > 0 ? settings.frameRate : 30, 1000);
    context->sample_aspect_ratio = {settings.pixelAspect.num, settings.pixelAspect.den};
    context->thread_count = settings.threadCount;
    // The source's description stands (players show the result alike); full-range sources
    // come down to video range, which every player reads right, unless asked otherwise.
    context->color_primaries = static_cast<AVColorPrimaries>(settings.colour.primaries);
    context->color_trc = static_cast<AVColorTransferCharacteristic>(settings.colour.transfer);
    context->colorspace = static_cast<AVColorSpace>(settings.colour.matrix);
    context->color_range = settings.keepsFullRange && settings.colour.range == AVCOL_RANGE_JPEG
                               ? AVCOL_RANGE_JPEG
                               : AVCOL_RANGE_MPEG;
    // Has to be set before the encoder opens: it puts the parameter sets in the context's
    // extradata, for containers that keep them in their header, rather than in the key pictures.
    if (globalHeader) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    av_opt_set(context->priv_data, "preset", kX264Preset, 0);
    if (!settings.profile.empty()) {
        av_opt_set(context->priv_data, "profile", settings.profile.c_str(), 0);
    }
    if (!settings.encoderParams.empty()) {
        av_opt_set(context->priv_data, settings.encodesHevc ? "x265-params" : "x264-params",
                   settings.encoderParams.c_str(), 0);
    }
    // Either a bit rate or a constant quality steers the encoder; a rate of 0 selects the quality.
    if (settings.averageBitRate > 0) {
        context->bit_rate = settings.averageBitRate;
    } else {
        av_opt_set_double(context->priv_data, "crf", kX264Crf, 0);
    }
    int result = avcodec_open2(context, codec, nullptr);
    if (result < 0) {
        if (error) {
            *error = encodeError("The H.264 encoder could not start", result);
        }
        return nullptr;
    }
    encoder->packet_ = makePacket();
    encoder->stageDepth_ = settings.pictureStageDepth;
    return encoder;
}

VideoEncoder::~VideoEncoder() = default;

// Built on first use, so that handlers set after create() are included. Once the stage has taken
// converter_ this must not be called again, as it would build a second one; encode() therefore
// tests stage_ first.
PictureConverter& VideoEncoder::converter() {
    if (!converter_) {
        AVCodecContext* context = encoder_.get();
        EncoderPictureFormat format{context->width, context->height, context->colorspace,
                                    context->color_range};
        converter_ = std::make_unique<PictureConverter>(format, rgbaHandler_, planesHandler_);
    }
    return *converter_;
}

bool VideoEncoder::encode(const AVFrame* source, Time time, Time duration, const PacketSink& sink,
                          MediaError* error) {
    PictureStage::Picture picture;
    picture.time = time;
    picture.duration = duration;
    if (!stage_ && converter().passesAsIs(source)) {
        // The decoder's picture goes straight in: a new reference, no copy.
        picture.converted.reset(av_frame_clone(source));
        if (!picture.converted) {
            return outOfMemory(error);
        }
        // Clears the type the decoder left, which libx264 would otherwise take as an order to
        // encode the picture as that type.
        picture.converted->pict_type = AV_PICTURE_TYPE_NONE;
        return send(std::move(picture), AfterSending::release, sink, error);
    }
    // Takes back a picture that send() stored after an earlier encode, to save an allocation; with
    // none spare, `converted` stays null.
    if (!spare_.empty()) {
        picture.converted = std::move(spare_.back());
        spare_.pop_back();
    }
    if (stageDepth_ == 0) {
        // A failure travels in the picture as a flag, so that send() reports it the same way for
        // this path and for the stage.
        picture.converterFailed = !converter().convert(source, time, picture.converted);
        return send(std::move(picture), AfterSending::reuse, sink, error);
    }
    if (!stage_) {
        // From here on every picture goes through the stage, so that they stay in order.
        converter();
        stage_ = std::make_unique<PictureStage>(std::move(converter_), stageDepth_);
    }
    // The new reference keeps the pixels alive after this call returns, while the stage works on
    // them.
    picture.source.reset(av_frame_clone(source));
    if (!picture.source) {
        return outOfMemory(error);
    }
    // Makes room before submitting: if the stage holds three pictures at most, the fourth call
    // first sends the first picture. The packets and errors seen here thus belong to earlier
    // pictures.
    if (stage_->isFull() && !send(stage_->takeOldest(), AfterSending::reuse, sink, error)) {
        return false;
    }
    stage_->submit(std::move(picture));
    return true;
}

bool VideoEncoder::send(PictureStage::Picture picture, AfterSending after, const PacketSink& sink,
                        MediaError* error) {
    if (picture.converterFailed) {
        if (error) {
            *error = {MediaErrorCode::encodeFailed, "A picture could not be converted."};
        }
        return false;
    }
    AVFrame* input = picture.converted.get();
    int64_t pts = picture.time.convertScale(kVideoTimeScale).value;
    // A duration that rounds down to 0 ticks is raised to 1, so that no picture is recorded
    // without length.
    int64_t ticks = std::max<int64_t>(1, picture.duration.convertScale(kVideoTimeScale).value);
    input->pts = pts;
    durationByPts_[pts] = ticks;
    const AVPictureType type = input->pict_type;
    // Each requested group start is used once, and only by a picture whose tick matches exactly.
    if (groupStarts_.erase(pts) > 0) {
        input->pict_type = AV_PICTURE_TYPE_I;  // libx264 makes a forced key picture an IDR one
    }
    int result = avcodec_send_frame(encoder_.get(), input);
    // Puts the type back, because the picture may be reused and would otherwise force another key
    // picture.
    input->pict_type = type;
    if (after == AfterSending::release) {
        picture.converted.reset();  // hand the decoder's buffer back as soon as the encoder has it
    }
    if (result < 0) {
        if (error) {
            *error = encodeError("A picture could not be encoded", result);
        }
        return false;
    }
    bool drained = drain(sink, error);
    // Empty after a release, so only made pictures are kept for reuse, never the decoder's own.
    if (picture.converted) {
        spare_.push_back(std::move(picture.converted));
    }
    return drained;
}

bool VideoEncoder::flush(const PacketSink& sink, MediaError* error) {
    // The stage is emptied first, since the encoder accepts no more pictures after the null one
    // that starts its flush.
    while (stage_ && !stage_->isEmpty()) {
        if (!send(stage_->takeOldest(), AfterSending::reuse, sink, error)) {
            return false;
        }
    }
    int result = avcodec_send_frame(encoder_.get(), nullptr);
    // AVERROR_EOF only says that the flush had already begun, so draining goes on.
    if (result < 0 && result != AVERROR_EOF) {
        if (error) {
            *error = encodeError("The picture encoder could not finish", result);
        }
        return false;
    }
    return drain(sink, error);
}

void VideoEncoder::startGroupAt(Time time) {
    // Has to be called before the picture at that time is sent, as send() looks the tick up only
    // then.
    groupStarts_.insert(time.convertScale(kVideoTimeScale).value);
}

bool VideoEncoder::drain(const PacketSink& sink, MediaError* error) {
    return drainPackets(encoder_.get(), packet_.get(), sink, "A picture", error,
                        [this](AVPacket* packet) {
                            // Packets can leave in another order than their pictures went in, for
                            // example 0, 3, 1, 2, so the duration is found by pts rather than by
                            // turn. The entry is then erased, which keeps the map down to pictures
                            // still in the encoder.
                            auto found = durationByPts_.find(packet->pts);
                            if (found != durationByPts_.end()) {
                                packet->duration = found->second;
                                durationByPts_.erase(found);
                            }
                        });
}

}  // namespace media
