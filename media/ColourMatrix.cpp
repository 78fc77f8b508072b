/*
 * Turns the colour tags of a stream into what libswscale and the track description need. Tags are
 * first reduced to numbers FFmpeg can name, while matrix and range are chosen separately and
 * handed to setYuvSide(), which configures an existing scaler. The functions keep no state of
 * their own.
 */
#include "media/ColourMatrix.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace media {

int swsColourMatrix(AVColorSpace space, int height) {
    switch (space) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_BT470BG:
            return SWS_CS_ITU601;
        default:
            // Other tags land here too, not just the unspecified one: 576 rows give BT.601, 1080
            // rows BT.709.
            return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

std::pair<double, double> lumaWeights(int swsMatrix) {
    switch (swsMatrix) {
        case SWS_CS_ITU709:
            return {0.2126, 0.0722};
        case SWS_CS_BT2020:
            return {0.2627, 0.0593};
        default:
            // BT.601, leaving 1 - 0.299 - 0.114 = 0.587 for green.
            return {0.299, 0.114};
    }
}

bool isFullRange(AVColorRange range, AVPixelFormat format) {
    // The YUVJ formats mean full range by themselves, even when the range tag is unspecified.
    return range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
           format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

namespace {

// A colour field's number as the file gave it, or `unspecified` when FFmpeg has no name for it.
// Damaged streams carry any 8-bit value here; it is read as a number, never as the enum, and
// never passed on to an encoder.
template <typename Field>
int knownOr(const Field& field, const char* (*nameOf)(Field), Field count, Field unspecified) {
    std::underlying_type_t<Field> raw;
    std::memcpy(&raw, &field, sizeof raw);
    // Widened to a signed type so that the checks work whether the enum's underlying type is
    // signed or not. Primaries of 200 fail the count check and become 2; a number below the count
    // but without a name does too.
    const auto value = static_cast<int64_t>(raw);
    if (value < 0 || value >= count || !nameOf(static_cast<Field>(value))) {
        return unspecified;
    }
    return static_cast<int>(value);
}

}  // namespace

PictureColour colourOf(const AVCodecParameters& parameters) {
    return {
        knownOr(parameters.color_primaries, av_color_primaries_name, AVCOL_PRI_NB,
                AVCOL_PRI_UNSPECIFIED),
        knownOr(parameters.color_trc, av_color_transfer_name, AVCOL_TRC_NB, AVCOL_TRC_UNSPECIFIED),
        knownOr(parameters.color_space, av_color_space_name, AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED),
        knownOr(parameters.color_range, av_color_range_name, AVCOL_RANGE_NB,
                AVCOL_RANGE_UNSPECIFIED)};
}

void setYuvSide(SwsContext* scaler, YuvEnd yuvEnd, int swsMatrix, bool fullRange) {
    const int* yuv = sws_getCoefficients(swsMatrix);
    const int* rgb = sws_getCoefficients(SWS_CS_DEFAULT);
    const int yuvRange = fullRange ? 1 : 0;
    if (yuvEnd == YuvEnd::source) {
        // Source table and range come first, destination second, so the branches swap the pairs.
        // Brightness 0 and 1 << 16 (1.0 in 16.16 fixed point) for contrast and saturation leave
        // the picture otherwise unchanged.
        sws_setColorspaceDetails(scaler, yuv, yuvRange, rgb, 0, 0, 1 << 16, 1 << 16);
    } else {
        sws_setColorspaceDetails(scaler, rgb, 0, yuv, yuvRange, 0, 1 << 16, 1 << 16);
    }
}

}  // namespace media
