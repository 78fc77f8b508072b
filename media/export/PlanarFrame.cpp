/*
 * Gives planar access to decoded frames and converts those that cannot be read that way. The
 * format test in planarViewOf decides both whether PlanarFrameConverter hands a frame straight
 * back and whether a resized one keeps its format. Frames that fail the test, or exceed the box,
 * go through a swscale context that the converter keeps between calls.
 */
#include "media/export/PlanarFrame.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace media {

// The view borrows the frame's plane pointers and strides, so the frame must outlive it. A fourth
// component, such as alpha, is left out.
std::optional<interpolation::PlanarPicture> planarViewOf(const AVFrame* frame) {
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!format || !(format->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        (format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BE |
                          AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_PAL)) ||
        format->nb_components < 3) {
        return std::nullopt;
    }
    const int depth = format->comp[0].depth;
    const int bytes = depth > 8 ? 2 : 1;
    interpolation::PlanarPicture picture;
    picture.bitDepth = depth;
    for (int c = 0; c < 3; ++c) {
        const AVComponentDescriptor& component = format->comp[c];
        // Each component must fill a plane of its own with tightly packed samples. NV12 fails
        // here: its two chroma components share plane 1 and step by 2 bytes.
        if (component.depth != depth || component.step != bytes || component.offset != 0 ||
            component.plane != c) {
            return std::nullopt;
        }
        const bool chroma = c > 0;
        interpolation::Plane& plane = picture.planes[static_cast<size_t>(c)];
        plane.data = frame->data[c];
        plane.stride = frame->linesize[c];
        // Chroma sizes round up so that odd edges keep their samples: a 1921-wide 4:2:0 picture
        // has 961 chroma columns.
        plane.width = chroma ? AV_CEIL_RSHIFT(frame->width, format->log2_chroma_w) : frame->width;
        plane.height =
            chroma ? AV_CEIL_RSHIFT(frame->height, format->log2_chroma_h) : frame->height;
    }
    return picture;
}

FramePtr allocatePictureLike(const AVFrame* like) {
    FramePtr frame = makeFrame();
    if (!frame) {
        return nullptr;
    }
    frame->format = like->format;
    frame->width = like->width;
    frame->height = like->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0 || av_frame_copy_props(frame.get(), like) < 0) {
        return nullptr;
    }
    return frame;
}

namespace {

// The frame's size scaled down to fit `box` (both sides even, at least 2), or its own size when
// it fits already or there is no box.
std::pair<int, int> sizeWithin(const AVFrame& frame, Size box) {
    if (box.width < 2 || box.height < 2 ||
        (frame.width <= box.width && frame.height <= box.height)) {
        return {frame.width, frame.height};
    }
    const double scale = std::min(box.width / frame.width, box.height / frame.height);
    // Rounds down to an even number, so 607.5 becomes 606; the floor of 2 keeps a very thin
    // picture from vanishing.
    auto even = [](double side) { return std::max(2, static_cast<int>(side / 2) * 2); };
    return {even(frame.width * scale), even(frame.height * scale)};
}

}  // namespace

FramePtr PlanarFrameConverter::planar(FramePtr frame, Size box) {
    if (!frame) {
        return frame;
    }
    const auto [width, height] = sizeWithin(*frame, box);
    const bool resized = width != frame->width || height != frame->height;
    if (!resized && planarViewOf(frame.get())) {
        return frame;
    }
    const auto sourceFormat = static_cast<AVPixelFormat>(frame->format);
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(sourceFormat);
    const bool deep = format && format->comp[0].depth > 8;
    FramePtr converted = makeFrame();
    // A readable format survives resizing, so 4:2:2 stays 4:2:2. Otherwise NV12 becomes YUV420P
    // and P010 becomes YUV420P10.
    converted->format = planarViewOf(frame.get()) ? frame->format
                        : deep                    ? AV_PIX_FMT_YUV420P10
                                                  : AV_PIX_FMT_YUV420P;
    converted->width = width;
    converted->height = height;
    if (av_frame_get_buffer(converted.get(), 0) < 0 ||
        av_frame_copy_props(converted.get(), frame.get()) < 0) {
        return nullptr;
    }
    // Shrinking for a preview: bilinear is sharp enough at screen sizes.
    const int flags = resized ? SWS_FAST_BILINEAR : SWS_BICUBIC;
    // sws_getCachedContext reuses the old context if the parameters match and otherwise frees it,
    // so ownership is released first to avoid a double free.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height, sourceFormat,
                                       width, height, static_cast<AVPixelFormat>(converted->format),
                                       flags, nullptr, nullptr, nullptr));
    if (!scaler_) {
        return nullptr;
    }
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, converted->data,
              converted->linesize);
    return converted;
}

}  // namespace media
