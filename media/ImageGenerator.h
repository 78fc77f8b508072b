#pragma once
// Still pictures of a movie at requested times, exact to the frame (zero tolerance: the frame
// shown at that time), turned upright by the track's preferred transform. One thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "media/Asset.h"

namespace media {

// 8-bit RGBA, rows top to bottom, packed.
struct StillImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    int stride() const { return width * 4; }
};

class ImageGenerator {
  public:
    explicit ImageGenerator(std::shared_ptr<const Asset> asset);
    ~ImageGenerator();

    // Apply the first picture track's preferred transform (on by default).
    bool appliesPreferredTrackTransform = true;
    // Scale the picture down to fit this box (0 = natural size); the aspect ratio is kept.
    int maximumWidth = 0;
    int maximumHeight = 0;

    // The picture shown at `time` (the last frame that starts at or before it; the first frame
    // for earlier times), or nothing with `error` set.
    std::optional<StillImage> copyImageAtTime(Time time, MediaError* error = nullptr);

  private:
    struct Decoder;
    std::shared_ptr<const Asset> asset_;
    std::unique_ptr<Decoder> decoder_;
};

// `image` turned clockwise by a multiple of 90 degrees.
StillImage rotateImage(const StillImage& image, int clockwiseDegrees);

}  // namespace media
