#include "media/ColourMatrix.h"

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
            return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool isFullRange(AVColorRange range, AVPixelFormat format) {
    return range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
           format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
}

PictureColour colourOf(const AVCodecParameters& parameters) {
    return {parameters.color_primaries, parameters.color_trc, parameters.color_space,
            parameters.color_range};
}

void setYuvSide(SwsContext* scaler, YuvEnd yuvEnd, int swsMatrix, bool fullRange) {
    const int* yuv = sws_getCoefficients(swsMatrix);
    const int* rgb = sws_getCoefficients(SWS_CS_DEFAULT);
    const int yuvRange = fullRange ? 1 : 0;
    if (yuvEnd == YuvEnd::source) {
        sws_setColorspaceDetails(scaler, yuv, yuvRange, rgb, 0, 0, 1 << 16, 1 << 16);
    } else {
        sws_setColorspaceDetails(scaler, rgb, 0, yuv, yuvRange, 0, 1 << 16, 1 << 16);
    }
}

}  // namespace media
