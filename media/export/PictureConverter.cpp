#include "media/export/PictureConverter.h"

#include <tuple>

#include "media/ColourMatrix.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace media {
namespace {

// A scaler, remade only when the source's format or size changes mid-stream.
SwsContext* scalerFor(SwsPtr& scaler, int srcW, int srcH, AVPixelFormat srcFormat, int dstW,
                      int dstH, AVPixelFormat dstFormat) {
    // release() gives up ownership before the call because sws_getCachedContext frees the old
    // context itself when the parameters differ; a pointer still held in `scaler` would then be
    // freed twice.
    scaler.reset(sws_getCachedContext(scaler.release(), srcW, srcH, srcFormat, dstW, dstH,
                                      dstFormat, SWS_BICUBIC, nullptr, nullptr, nullptr));
    return scaler.get();
}

// Full-range pictures are not: the encoder writes video range, so their levels are mapped.
bool isEncoderFormat(const AVFrame* picture, const EncoderPictureFormat& format) {
    return picture->format == AV_PIX_FMT_YUV420P && picture->width == format.width &&
           picture->height == format.height &&
           isFullRange(picture->color_range, AV_PIX_FMT_YUV420P) ==
               isFullRange(format.colourRange, AV_PIX_FMT_YUV420P);
}

// Tells a YUV to YUV scaler the source's range and the encoder's (swscale knows the range of the
// old "J" formats alone, not of a picture tagged full range).
void keepLevels(SwsContext* scaler, const AVFrame& source, const EncoderPictureFormat& format) {
    const auto sourceFormat = static_cast<AVPixelFormat>(source.format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(sourceFormat);
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_RGB)) {
        return;
    }
    const int* matrix = sws_getCoefficients(swsColourMatrix(source.colorspace, source.height));
    sws_setColorspaceDetails(scaler, matrix, isFullRange(source.color_range, sourceFormat) ? 1 : 0,
                             matrix, isFullRange(format.colourRange, AV_PIX_FMT_YUV420P) ? 1 : 0, 0,
                             1 << 16, 1 << 16);
}

}  // namespace

// Format and size apply to a new frame alone. An existing frame keeps its own, so callers must
// pass the same values for it each time.
bool ensureWritablePicture(FramePtr& frame, AVPixelFormat format, int width, int height) {
    if (!frame) {
        frame = makeFrame();
        if (!frame) {
            return false;
        }
        frame->format = format;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            // Without the reset, the next call would find a frame that has no pixels and take it
            // for a finished one.
            frame.reset();
            return false;
        }
        return true;
    }
    // If someone else still holds a reference to the pixels, FFmpeg moves this frame to a fresh
    // copy, so the other holder sees no change.
    return av_frame_make_writable(frame.get()) >= 0;
}

PictureConverter::PictureConverter(const EncoderPictureFormat& format,
                                   VideoFrameHandler rgbaHandler, VideoPlanesHandler planesHandler)
    : format_(format),
      rgbaHandler_(std::move(rgbaHandler)),
      planesHandler_(std::move(planesHandler)) {}

bool PictureConverter::passesAsIs(const AVFrame* source) const {
    return !rgbaHandler_ && !planesHandler_ && isEncoderFormat(source, format_);
}

bool PictureConverter::convert(const AVFrame* source, Time time, FramePtr& destination) {
    if (!ensureWritablePicture(destination, AV_PIX_FMT_YUV420P, format_.width, format_.height)) {
        return false;
    }
    if (planesHandler_ && (!rgbaHandler_ || readsAlike(source))) {
        return throughPlanes(source, time, destination.get());
    }
    if (rgbaHandler_) {
        return throughRgba(source, time, destination.get());
    }
    return toEncoderFormat(source, destination.get());
}

bool PictureConverter::readsAlike(const AVFrame* source) const {
    // The planes keep the source's matrix; a source in another format or size reaches the
    // handler through a scaler, which writes the video range.
    const auto sourceFormat = static_cast<AVPixelFormat>(source->format);
    const bool planesFullRange =
        isEncoderFormat(source, format_) && isFullRange(source->color_range, sourceFormat);
    return swsColourMatrix(source->colorspace, source->height) ==
               swsColourMatrix(format_.colourSpace, format_.height) &&
           planesFullRange == isFullRange(format_.colourRange, AV_PIX_FMT_YUV420P);
}

bool PictureConverter::toEncoderFormat(const AVFrame* source, AVFrame* destination) {
    SwsContext* scaler = scalerFor(toEncoder_, source->width, source->height,
                                   static_cast<AVPixelFormat>(source->format), format_.width,
                                   format_.height, AV_PIX_FMT_YUV420P);
    if (!scaler) {
        return false;
    }
    keepLevels(scaler, *source, format_);
    sws_scale(scaler, source->data, source->linesize, 0, source->height, destination->data,
              destination->linesize);
    return true;
}

bool PictureConverter::throughRgba(const AVFrame* source, Time time, AVFrame* destination) {
    // Through RGBA so that the handler sees plain pixels, then on to the encoder's format.
    if (!ensureWritablePicture(rgba_, AV_PIX_FMT_RGBA, format_.width, format_.height)) {
        return false;
    }
    auto sourceFormat = static_cast<AVPixelFormat>(source->format);
    // The resize happens on the way in, so the handler works at the encoder's size: a 1280x720
    // source for a 640x360 encoder reaches it as 640x360.
    SwsContext* in = scalerFor(toRgba_, source->width, source->height, sourceFormat, format_.width,
                               format_.height, AV_PIX_FMT_RGBA);
    SwsContext* out = scalerFor(fromRgba_, format_.width, format_.height, AV_PIX_FMT_RGBA,
                                format_.width, format_.height, AV_PIX_FMT_YUV420P);
    // Checked before the handler runs, so it is not called for a picture that cannot be finished.
    if (!in || !out) {
        return false;
    }
    // The handler sees the colours a player shows, and they go back the same way: the output
    // keeps the source's colour tags (or lack of them), so players read it alike.
    setYuvSide(in, YuvEnd::source, swsColourMatrix(source->colorspace, source->height),
               isFullRange(source->color_range, sourceFormat));
    // Both sides are set again for each picture: a cached scaler is matched by size and format,
    // and the source's colour tags can change while those stay the same.
    setYuvSide(out, YuvEnd::destination, swsColourMatrix(format_.colourSpace, format_.height),
               isFullRange(format_.colourRange, AV_PIX_FMT_YUV420P));
    sws_scale(in, source->data, source->linesize, 0, source->height, rgba_->data, rgba_->linesize);
    // The buffer points straight into rgba_, so the second scaler reads the handler's edits, and
    // the next picture overwrites them. Rows can be padded, so step by the stride rather than by
    // four times the width.
    PixelBufferRGBA buffer{rgba_->data[0], format_.width, format_.height, rgba_->linesize[0], time};
    rgbaHandler_(buffer);
    sws_scale(out, rgba_->data, rgba_->linesize, 0, format_.height, destination->data,
              destination->linesize);
    return true;
}

bool PictureConverter::throughPlanes(const AVFrame* source, Time time, AVFrame* destination) {
    // The handler reads the decoder's planes when they are the encoder's format already, and a
    // converted copy otherwise.
    const AVFrame* planes = source;
    bool fullRange = isFullRange(source->color_range, static_cast<AVPixelFormat>(source->format));
    if (!isEncoderFormat(source, format_)) {
        if (!ensureWritablePicture(planar_, AV_PIX_FMT_YUV420P, format_.width, format_.height) ||
            !toEncoderFormat(source, planar_.get())) {
            return false;
        }
        planes = planar_.get();
        fullRange = false;  // the scaler writes 4:2:0 in the video range
    }
    PlanarPicture420 picture;
    for (size_t p = 0; p < 3; ++p) {
        picture.source[p] = planes->data[p];
        picture.sourceStride[p] = planes->linesize[p];
        picture.destination[p] = destination->data[p];
        picture.destinationStride[p] = destination->linesize[p];
    }
    picture.width = format_.width;
    picture.height = format_.height;
    picture.fullRange = fullRange;
    // A converted copy keeps the source's matrix too (keepLevels).
    std::tie(picture.lumaRed, picture.lumaBlue) =
        lumaWeights(swsColourMatrix(source->colorspace, source->height));
    picture.presentationTime = time;
    planesHandler_(picture);
    return true;
}

}  // namespace media
