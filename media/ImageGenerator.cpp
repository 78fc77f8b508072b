/*
 * Turns a time in a movie into one upright RGBA picture. A request seeks the first video track's
 * decoder, decodes forward until it holds the frame on screen at that time, brings HDR to SDR
 * where it can, scales once into packed RGBA, then mirrors and turns. The stream decoder, the
 * scaler and the SDR converter are kept between calls, so later requests reuse the open file.
 */
#include "media/ImageGenerator.h"

#include <algorithm>
#include <cstring>

#include "media/HdrToSdr.h"
#include "media/MirrorPixels.h"
#include "media/PictureLimits.h"
#include "media/StreamDecoder.h"

namespace media {

// `stream` stays empty until the first request opens it, and a failed open leaves it empty, so the
// next request tries again.
struct ImageGenerator::Decoder {
    std::unique_ptr<StreamDecoder> stream;
    SwsPtr scaler;
    HdrToSdr toSdr;
};

ImageGenerator::ImageGenerator(std::shared_ptr<const Asset> asset)
    : asset_(std::move(asset)), decoder_(std::make_unique<Decoder>()) {}

// Defaulted here because unique_ptr can destroy a Decoder only where its definition is known.
ImageGenerator::~ImageGenerator() = default;

StillImage rotateImage(const StillImage& image, int clockwiseDegrees) {
    // Brings any multiple of 90, negative ones too, to 0 to 3 quarter turns: -90 gives -1, then 3;
    // 450 gives 5, then 1. The division truncates, so 45 counts as no turn.
    int turns = ((clockwiseDegrees / 90) % 4 + 4) % 4;
    if (turns == 0) {
        return image;
    }
    StillImage out;
    bool swaps = turns % 2 == 1;
    out.width = swaps ? image.height : image.width;
    out.height = swaps ? image.width : image.height;
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // Every source pixel has one place in the result. With W = 3, H = 2 and one turn, the result
    // is 2 wide and 3 high: (0, 0) goes to (1, 0) and (2, 1) to (0, 2).
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int ox = x;
            int oy = y;
            switch (turns) {
                case 1:  // clockwise: (x, y) → (H − 1 − y, x)
                    ox = image.height - 1 - y;
                    oy = x;
                    break;
                case 2:
                    ox = image.width - 1 - x;
                    oy = image.height - 1 - y;
                    break;
                default:  // 270: (x, y) → (y, W − 1 − x)
                    ox = y;
                    oy = image.width - 1 - x;
                    break;
            }
            std::memcpy(&out.pixels[(static_cast<size_t>(oy) * static_cast<size_t>(out.width) +
                                     static_cast<size_t>(ox)) *
                                    4],
                        &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                                       static_cast<size_t>(x)) *
                                      4],
                        4);
        }
    }
    return out;
}

std::optional<StillImage> ImageGenerator::copyImageAtTime(Time time, MediaError* error) {
    auto fail = [&](MediaErrorCode code, std::string text) -> std::optional<StillImage> {
        if (error) {
            *error = {code, std::move(text)};
        }
        return std::nullopt;
    };
    std::vector<AssetTrack> pictures = asset_->tracksWithMediaType(MediaType::video);
    if (pictures.empty()) {
        return fail(MediaErrorCode::noSuchTrack, "The movie has no picture.");
    }
    const AssetTrack& track = pictures.front();
    if (!decoder_->stream) {
        MediaError openError;
        decoder_->stream = StreamDecoder::open(asset_->path(), track.streamIndex, &openError);
        if (!decoder_->stream) {
            return fail(openError.code, openError.localizedDescription);
        }
    }
    // The decoder stands wherever the last request left it, so each request has to seek before it
    // reads.
    decoder_->stream->seek(time);
    FramePtr shown;
    Time shownTime;
    // Each frame replaces the one held until a frame starts after `time`. With frames at 0, 40 and
    // 80 ms and `time` at 50 ms, 40 is held when 80 arrives and stays. If the frames run out
    // first, the last one decoded is shown.
    while (true) {
        std::optional<DecodedFrame> next = decoder_->stream->next();
        if (!next) {
            break;
        }
        if (next->time > time && shown) {
            break;  // `shown` is the frame on screen at `time`
        }
        shown = std::move(next->frame);
        shownTime = next->time;
        if (shownTime > time) {
            break;  // before the first frame: the first frame
        }
    }
    if (!shown) {
        return fail(MediaErrorCode::decodeFailed, "No picture could be decoded at that time.");
    }

    int width = shown->width;
    int height = shown->height;
    // The decoder's frames may be larger than the track declared.
    if (!isSanePictureSize(width, height)) {
        return fail(MediaErrorCode::decodeFailed, "The picture is too large to show.");
    }
    // A quarter turn swaps the sides. Scaling happens before the turn, but the box applies to the
    // picture after it.
    bool turned =
        appliesPreferredTrackTransform && track.preferredTransform.rotationDegrees() % 180 != 0;
    // Stretched pixels are shown as wide as they are meant to be.
    const double shownWidth =
        static_cast<double>(width) * track.pixelAspect.num / track.pixelAspect.den;
    double uprightWidth = turned ? height : shownWidth;
    double uprightHeight = turned ? shownWidth : height;
    double scale = 1.0;
    // The box counts only when both limits are set, and the 1.0 prevents enlarging. 1920 × 1080
    // turned by 90 is 1080 × 1920 upright; a 540 × 540 box gives min(0.5, 0.28125), so the picture
    // is scaled to 540 × 304 before the turn.
    if (maximumWidth > 0 && maximumHeight > 0) {
        scale = std::min({1.0, static_cast<double>(maximumWidth) / uprightWidth,
                          static_cast<double>(maximumHeight) / uprightHeight});
    }
    // Rounds to the nearest pixel and keeps at least one, so a very thin picture still has a size.
    int outWidth = std::max(1, static_cast<int>(shownWidth * scale + 0.5));
    int outHeight = std::max(1, static_cast<int>(height * scale + 0.5));
    // Wide pixels can stretch an accepted frame past the limit: 10000 across at 2:1 becomes 20000.
    if (!isSanePictureSize(outWidth, outHeight)) {
        return fail(MediaErrorCode::decodeFailed, "The picture is too large to show.");
    }
    // An HDR picture comes to SDR at the size shown, as the preview shows it.
    if (isHdr(*shown)) {
        // If this fails, the HDR frame goes to the scaler as it is. If it succeeds, `width` and
        // `height` must follow the new frame, because the scaler takes them as its input size.
        if (FramePtr sdr = decoder_->toSdr.convert(*shown, outWidth, outHeight)) {
            shown = std::move(sdr);
            width = outWidth;
            height = outHeight;
        }
    }
    // sws_getCachedContext reuses or frees the context it is given, so ownership is released first
    // and the result taken back; keeping it here would free the old one twice.
    decoder_->scaler.reset(sws_getCachedContext(
        decoder_->scaler.release(), width, height, static_cast<AVPixelFormat>(shown->format),
        outWidth, outHeight, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!decoder_->scaler) {
        return fail(MediaErrorCode::decodeFailed, "The picture could not be converted.");
    }
    StillImage image;
    image.width = outWidth;
    image.height = outHeight;
    image.pixels.resize(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4);
    uint8_t* planes[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {image.stride(), 0, 0, 0};
    sws_scale(decoder_->scaler.get(), shown->data, shown->linesize, 0, height, planes, strides);
    if (appliesPreferredTrackTransform) {
        // The order matters: for a quarter turn, mirroring after it would leave the picture
        // rotated by a further 180 degrees.
        if (track.preferredTransform.isMirrored()) {
            mirrorLeftToRight(image.pixels.data(), image.width, image.height, image.stride());
        }
        image = rotateImage(image, track.preferredTransform.rotationDegrees());
    }
    return image;
}

}  // namespace media
