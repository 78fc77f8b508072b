#pragma once
// Makes the encoder's input picture (8-bit 4:2:0 at the encoder's size) from a decoded picture
// of any format and size, through the export's per-picture handler when it has one: RGBA
// handlers see the picture as a player shows it, planes handlers its 4:2:0 planes. One thread.
#include "media/ExportSession.h"
#include "media/FfmpegHandles.h"

namespace media {

// What the encoder takes.
struct EncoderPictureFormat {
    int width = 0;
    int height = 0;
    AVColorSpace colourSpace = AVCOL_SPC_UNSPECIFIED;
    AVColorRange colourRange = AVCOL_RANGE_UNSPECIFIED;
};

class PictureConverter {
  public:
    PictureConverter(const EncoderPictureFormat& format, VideoFrameHandler rgbaHandler,
                     VideoPlanesHandler planesHandler);

    // Whether `source` can go to the encoder as it is: no handler, and already its format.
    bool passesAsIs(const AVFrame* source) const;
    // Writes the encoder's picture for `source` into `destination` (allocated when empty, made
    // writable when shared). False when memory or a scaler could not be had.
    bool convert(const AVFrame* source, Time time, FramePtr& destination);

  private:
    bool toEncoderFormat(const AVFrame* source, AVFrame* destination);
    bool throughRgba(const AVFrame* source, Time time, AVFrame* destination);
    bool throughPlanes(const AVFrame* source, Time time, AVFrame* destination);

    EncoderPictureFormat format_;
    VideoFrameHandler rgbaHandler_;
    VideoPlanesHandler planesHandler_;
    FramePtr rgba_;    // the RGBA handler's picture
    FramePtr planar_;  // a source not in the encoder's format, converted for the planes handler
    SwsPtr toEncoder_;
    SwsPtr toRgba_;
    SwsPtr fromRgba_;
};

// A writable picture of `format` and size in `frame` (allocated when empty, made writable when
// shared). False when out of memory.
bool ensureWritablePicture(FramePtr& frame, AVPixelFormat format, int width, int height);

}  // namespace media
