#include "media/export/VideoEncoder.h"

#include "media/ColourMatrix.h"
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

FramePtr allocatePicture(AVPixelFormat format, int width, int height) {
    FramePtr frame = makeFrame();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    return frame;
}

// A scaler, remade only when the source's format or size changes mid-stream.
SwsContext* scalerFor(SwsPtr& scaler, int srcW, int srcH, AVPixelFormat srcFormat, int dstW,
                      int dstH, AVPixelFormat dstFormat) {
    scaler.reset(sws_getCachedContext(scaler.release(), srcW, srcH, srcFormat, dstW, dstH,
                                      dstFormat, SWS_BICUBIC, nullptr, nullptr, nullptr));
    return scaler.get();
}

}  // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::create(const VideoEncoderSettings& settings,
                                                   bool globalHeader, MediaError* error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        if (error) {
            *error = {MediaErrorCode::unsupported, "The H.264 encoder is not available."};
        }
        return nullptr;
    }
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder());
    encoder->encoder_.reset(avcodec_alloc_context3(codec));
    AVCodecContext* context = encoder->encoder_.get();
    context->width = settings.width + (settings.width & 1);
    context->height = settings.height + (settings.height & 1);
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, kVideoTimeScale};
    context->framerate = av_d2q(settings.frameRate > 0 ? settings.frameRate : 30, 1000);
    context->sample_aspect_ratio = {1, 1};
    context->thread_count = 0;
    if (const AVCodecParameters* colour = settings.colourSource) {
        context->color_primaries = colour->color_primaries;
        context->color_trc = colour->color_trc;
        context->colorspace = colour->color_space;
        context->color_range =
            colour->color_range == AVCOL_RANGE_JPEG ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    }
    if (globalHeader) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    av_opt_set(context->priv_data, "preset", kX264Preset, 0);
    if (!settings.x264Profile.empty()) {
        av_opt_set(context->priv_data, "profile", settings.x264Profile.c_str(), 0);
    }
    if (!settings.x264Params.empty()) {
        av_opt_set(context->priv_data, "x264-params", settings.x264Params.c_str(), 0);
    }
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
    return encoder;
}

bool VideoEncoder::convert(const AVFrame* source, Time time) {
    AVCodecContext* context = encoder_.get();
    auto sourceFormat = static_cast<AVPixelFormat>(source->format);
    if (!converted_) {
        converted_ = allocatePicture(AV_PIX_FMT_YUV420P, context->width, context->height);
        if (!converted_) {
            return false;
        }
    }
    if (av_frame_make_writable(converted_.get()) < 0) {
        return false;
    }
    if (handler_) {
        // Through RGBA so that the handler sees plain pixels, then on to the encoder's format.
        if (!rgba_) {
            rgba_ = allocatePicture(AV_PIX_FMT_RGBA, context->width, context->height);
            if (!rgba_) {
                return false;
            }
        }
        if (av_frame_make_writable(rgba_.get()) < 0) {
            return false;
        }
        SwsContext* in = scalerFor(toRgba_, source->width, source->height, sourceFormat,
                                   context->width, context->height, AV_PIX_FMT_RGBA);
        SwsContext* out = scalerFor(fromRgba_, context->width, context->height, AV_PIX_FMT_RGBA,
                                    context->width, context->height, AV_PIX_FMT_YUV420P);
        if (!in || !out) {
            return false;
        }
        // The handler sees the colours a player shows, and they go back the same way: the
        // output keeps the source's colour tags (or lack of them), so players read it alike.
        setYuvSide(in, YuvEnd::source, swsColourMatrix(source->colorspace, source->height),
                   isFullRange(source->color_range, sourceFormat));
        setYuvSide(out, YuvEnd::destination, swsColourMatrix(context->colorspace, context->height),
                   isFullRange(context->color_range, context->pix_fmt));
        sws_scale(in, source->data, source->linesize, 0, source->height, rgba_->data,
                  rgba_->linesize);
        PixelBufferRGBA buffer{rgba_->data[0], context->width, context->height, rgba_->linesize[0],
                               time};
        handler_(buffer);
        sws_scale(out, rgba_->data, rgba_->linesize, 0, context->height, converted_->data,
                  converted_->linesize);
        return true;
    }
    SwsContext* scaler = scalerFor(toEncoder_, source->width, source->height, sourceFormat,
                                   context->width, context->height, AV_PIX_FMT_YUV420P);
    if (!scaler) {
        return false;
    }
    sws_scale(scaler, source->data, source->linesize, 0, source->height, converted_->data,
              converted_->linesize);
    return true;
}

bool VideoEncoder::encode(const AVFrame* source, Time time, Time duration, const PacketSink& sink,
                          MediaError* error) {
    AVCodecContext* context = encoder_.get();
    AVFrame* input = nullptr;
    bool passesAsIs = !handler_ && source->format == AV_PIX_FMT_YUV420P &&
                      source->width == context->width && source->height == context->height;
    if (passesAsIs) {
        // The decoder's picture goes straight in: a new reference, no copy.
        converted_.reset(av_frame_clone(source));
        if (!converted_) {
            if (error) {
                *error = {MediaErrorCode::encodeFailed, "Out of memory."};
            }
            return false;
        }
        input = converted_.get();
        input->pict_type = AV_PICTURE_TYPE_NONE;
    } else {
        if (!convert(source, time)) {
            if (error) {
                *error = {MediaErrorCode::encodeFailed, "A picture could not be converted."};
            }
            return false;
        }
        input = converted_.get();
    }
    int64_t pts = time.convertScale(kVideoTimeScale).value;
    int64_t ticks = std::max<int64_t>(1, duration.convertScale(kVideoTimeScale).value);
    input->pts = pts;
    durationByPts_[pts] = ticks;
    int result = avcodec_send_frame(context, input);
    if (passesAsIs) {
        converted_.reset();  // hand the decoder's buffer back as soon as the encoder has it
    }
    if (result < 0) {
        if (error) {
            *error = encodeError("A picture could not be encoded", result);
        }
        return false;
    }
    return drain(sink, error);
}

bool VideoEncoder::flush(const PacketSink& sink, MediaError* error) {
    int result = avcodec_send_frame(encoder_.get(), nullptr);
    if (result < 0 && result != AVERROR_EOF) {
        if (error) {
            *error = encodeError("The picture encoder could not finish", result);
        }
        return false;
    }
    return drain(sink, error);
}

bool VideoEncoder::drain(const PacketSink& sink, MediaError* error) {
    return drainPackets(encoder_.get(), packet_.get(), sink, "A picture", error,
                        [this](AVPacket* packet) {
                            auto found = durationByPts_.find(packet->pts);
                            if (found != durationByPts_.end()) {
                                packet->duration = found->second;
                                durationByPts_.erase(found);
                            }
                        });
}

}  // namespace media
