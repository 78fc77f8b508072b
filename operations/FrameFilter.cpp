/*
 * Applies a picture filter to video frames, either to interleaved pixels in place or from one set
 * of 4:2:0 planes to another, splitting large pictures into bands of rows that run on worker
 * lanes. On the interleaved path, a filter whose result depends on direction gets the frame turned
 * upright first and turned back afterwards. A mutex in FrameFilter guards the pictures and
 * workspaces it reuses between frames. The handler makers at the end wrap one filter or a chain of
 * them as callbacks for the media layer.
 */
#include "operations/FrameFilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "imaging/ApplyFilterToPlanes.h"

namespace velora {
namespace {

// Folds a turn into 0 to 359 and keeps only quarter turns: -90 becomes 270, 450 becomes 90, and 45
// counts as 0. Adding 360 is needed because % keeps the sign of a negative angle.
int quarterTurn(int clockwiseDegrees) {
    int degrees = ((clockwiseDegrees % 360) + 360) % 360;
    return degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0;
}

// Whether a filter's result changes when the picture is turned by `degrees`: the spot light is
// aimed at a point of the picture; the motion blur runs along its rows, which a half turn keeps
// as rows. The others are the same in every direction (their neighbourhoods are squares, discs or
// round Gaussians) or touch one pixel.
bool dependsOnTurn(imaging::FilterId filter, int degrees) {
    switch (filter) {
        case imaging::FilterId::spotLight:
            return degrees != 0;
        case imaging::FilterId::motionBlur:
            return degrees == 90 || degrees == 270;
        default:
            return false;
    }
}

std::uint32_t pixelAt(imaging::ConstImageView view, int x, int y) {
    std::uint32_t pixel;
    std::memcpy(&pixel, view.row(y) + std::ptrdiff_t{x} * imaging::kBytesPerPixel, sizeof pixel);
    return pixel;
}

// Writes `source` turned clockwise by `degrees` (90, 180, 270) into `destination`, whose size is
// the turned size.
void turnClockwise(imaging::ConstImageView source, imaging::ImageView destination, int degrees) {
    // Each destination pixel looks up its source, so the two views must not share memory. A source
    // 3 wide and 2 high turned by 90 becomes 2 wide and 3 high: its (0, 0) comes from source (0,
    // 1), the bottom left, and its (1, 0) from source (0, 0).
    for (int y = 0; y < destination.height; ++y) {
        std::uint8_t* out = destination.row(y);
        for (int x = 0; x < destination.width; ++x) {
            std::uint32_t pixel = 0;
            switch (degrees) {
                case 90:
                    pixel = pixelAt(source, y, source.height - 1 - x);
                    break;
                case 180:
                    pixel = pixelAt(source, source.width - 1 - x, source.height - 1 - y);
                    break;
                default:  // 270
                    pixel = pixelAt(source, source.width - 1 - y, x);
                    break;
            }
            std::memcpy(out + std::ptrdiff_t{x} * imaging::kBytesPerPixel, &pixel, sizeof pixel);
        }
    }
}

// Pictures smaller than this (the preview's phone-sized ones among them) are filtered in one
// piece: waking the helpers would cost more than the band they take.
constexpr int kSmallestBandedPixels = 640 * 360;

imaging::RowRange band(int index, int count, int height) {
    // Neighbouring bands share the same rounded bound, so rows are neither skipped nor done twice:
    // 10 rows in 3 bands start at 0, 3 and 6, and the last band ends at 10.
    return {height * index / count, height * (index + 1) / count};
}

void ensureSize(imaging::Image& image, int width, int height) {
    if (image.width() != width || image.height() != height) {
        image = imaging::Image(width, height);
    }
}

}  // namespace

// Runs the filter once on a single pixel to learn whether it gives a picture at all, so apply()
// can return early if not. There is one workspace per lane, so workers_ has to be declared ahead
// of workspaces_: members are initialised in declaration order.
FrameFilter::FrameFilter(imaging::FilterId filter, int displayRotationDegrees)
    : filter_(filter),
      displayRotationDegrees_(quarterTurn(displayRotationDegrees)),
      makesPicture_(imaging::applyFilter(filter, imaging::Image(1, 1)).status ==
                    imaging::FilterStatus::filtered),
      workspaces_(static_cast<std::size_t>(workers_.lanes())) {}

int FrameFilter::bandsFor(int width, int height) const {
    return width * height < kSmallestBandedPixels ? 1 : std::min(workers_.lanes(), height);
}

void FrameFilter::filterInBands(imaging::ConstImageView source, imaging::ImageView destination,
                                double pixelScale) {
    const int bands = bandsFor(source.width, source.height);
    // The lane number picks both the band and the workspace, so lanes write separate rows and
    // separate scratch. For a filter that reads neighbouring pixels, source and destination must
    // be different pictures, or one lane could read rows another has already changed.
    workers_.run(bands, [&](int lane) {
        imaging::applyFilterToRows(filter_, source, destination, band(lane, bands, source.height),
                                   workspaces_[static_cast<std::size_t>(lane)], pixelScale);
    });
}

imaging::FilterStatus FrameFilter::apply(imaging::ImageView frame, double pixelScale) {
    if (!imaging::isWellFormed(frame)) {
        throw std::invalid_argument("FrameFilter: malformed frame");
    }
    if (!makesPicture_) {
        return imaging::FilterStatus::noOutput;
    }
    // input_, upright_, filtered_ and the workspaces are reused from call to call, so calls on one
    // filter take turns.
    std::lock_guard lock(mutex_);
    const bool inPlace = imaging::readsOnlyItsOwnPixel(filter_);
    if (!dependsOnTurn(filter_, displayRotationDegrees_)) {
        if (inPlace) {
            filterInBands(frame, frame, pixelScale);
        } else {
            ensureSize(input_, frame.width, frame.height);
            imaging::copyPixels(frame, input_.view());
            filterInBands(input_, frame, pixelScale);
        }
        return imaging::FilterStatus::filtered;
    }
    // dependsOnTurn is false at 0, so the turn here is 90, 180 or 270. A frame of 1920 by 1080
    // with a quarter turn is filtered as 1080 by 1920.
    const bool sideways = displayRotationDegrees_ != 180;
    const int uprightWidth = sideways ? frame.height : frame.width;
    const int uprightHeight = sideways ? frame.width : frame.height;
    ensureSize(upright_, uprightWidth, uprightHeight);
    turnClockwise(frame, upright_.view(), displayRotationDegrees_);
    imaging::Image& result = inPlace ? upright_ : filtered_;
    ensureSize(result, uprightWidth, uprightHeight);
    filterInBands(upright_, result.view(), pixelScale);
    // Turning by the rest of the circle restores the frame's own layout: 90 is undone by 270, and
    // 180 by 180.
    turnClockwise(result, frame, 360 - displayRotationDegrees_);
    return imaging::FilterStatus::filtered;
}

// To be asked before applyToPlanes, which does not itself check that the filter and the turn suit
// planes.
bool FrameFilter::filtersPlanes() const {
    return imaging::filtersTurnedPlanes(filter_, displayRotationDegrees_);
}

void FrameFilter::applyToPlanes(const imaging::ConstPlanes420& source,
                                const imaging::Planes420& destination) {
    std::lock_guard lock(mutex_);
    const imaging::ConstPlaneView luma = source.planes[imaging::kLumaPlane];
    const int chromaHeight = source.planes[1].height;
    // Bands are counted in chroma rows, so no chroma row is split between lanes and there are no
    // more bands than chroma rows. The luma size still decides whether to split at all.
    const int bands = std::min(bandsFor(luma.width, luma.height), std::max(chromaHeight, 1));
    // Each lane takes a band of chroma rows and the luma rows they cover.
    workers_.run(bands, [&](int lane) {
        imaging::applyFilterToPictureRows(filter_, source, destination,
                                          band(lane, bands, chromaHeight),
                                          workspaces_[static_cast<std::size_t>(lane)]);
    });
}

namespace {

// A 4:2:0 picture's worth of samples, for the pictures between the filters of a chain.
class PlanarScratch {
  public:
    // Lays the planes back to back without padding, stride equal to width: 4 by 4 luma takes 16
    // bytes, a 2 by 2 chroma plane 4. The views point into samples_, so a later call that grows it
    // makes them invalid.
    imaging::Planes420 planesLike(const imaging::ConstPlanes420& picture) {
        std::size_t total = 0;
        for (const imaging::ConstPlaneView& plane : picture.planes) {
            total += static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height);
        }
        samples_.resize(total);
        imaging::Planes420 planes;
        std::uint8_t* next = samples_.data();
        for (std::size_t p = 0; p < imaging::kPlaneCount; ++p) {
            const imaging::ConstPlaneView& plane = picture.planes[p];
            planes.planes[p] = {next, plane.width, plane.height, plane.width};
            next += std::ptrdiff_t{plane.width} * plane.height;
        }
        return planes;
    }

  private:
    std::vector<std::uint8_t> samples_;
};

imaging::ConstPlanes420 readable(const imaging::Planes420& planes,
                                 const imaging::ConstPlanes420& like) {
    imaging::ConstPlanes420 result = like;
    for (std::size_t p = 0; p < imaging::kPlaneCount; ++p) {
        result.planes[p] = planes.planes[p];
    }
    return result;
}

imaging::ConstPlanes420 sourcePlanes(const media::PlanarPicture420& picture) {
    imaging::ConstPlanes420 source;
    for (std::size_t p = 0; p < imaging::kPlaneCount; ++p) {
        // Chroma sizes round up, so an odd edge keeps its sample: 5 luma columns have 3 chroma
        // columns.
        const int width = p == imaging::kLumaPlane ? picture.width : (picture.width + 1) / 2;
        const int height = p == imaging::kLumaPlane ? picture.height : (picture.height + 1) / 2;
        source.planes[p] = {picture.source[p], width, height, picture.sourceStride[p]};
    }
    source.range = picture.fullRange ? imaging::SampleRange::full : imaging::SampleRange::video;
    source.matrix = {picture.lumaRed, picture.lumaBlue};
    return source;
}

imaging::Planes420 destinationPlanes(const media::PlanarPicture420& picture,
                                     const imaging::ConstPlanes420& source) {
    imaging::Planes420 destination;
    for (std::size_t p = 0; p < imaging::kPlaneCount; ++p) {
        destination.planes[p] = {picture.destination[p], source.planes[p].width,
                                 source.planes[p].height, picture.destinationStride[p]};
    }
    return destination;
}

}  // namespace

media::VideoFrameHandler makeVideoFrameHandler(std::shared_ptr<FrameFilter> filter) {
    return [filter = std::move(filter)](media::PixelBufferRGBA& buffer) {
        filter->apply({buffer.data, buffer.width, buffer.height, buffer.stride});
    };
}

media::VideoPlanesHandler makeVideoPlanesHandler(std::shared_ptr<FrameFilter> filter) {
    return [filter = std::move(filter)](const media::PlanarPicture420& picture) {
        const imaging::ConstPlanes420 source = sourcePlanes(picture);
        filter->applyToPlanes(source, destinationPlanes(picture, source));
    };
}

media::VideoFrameHandler makeVideoFrameHandler(std::vector<std::shared_ptr<FrameFilter>> filters) {
    return [filters = std::move(filters)](media::PixelBufferRGBA& buffer) {
        for (const std::shared_ptr<FrameFilter>& filter : filters) {
            filter->apply({buffer.data, buffer.width, buffer.height, buffer.stride});
        }
    };
}

media::VideoPlanesHandler makeVideoPlanesHandler(
    std::vector<std::shared_ptr<FrameFilter>> filters) {
    struct Chain {
        std::vector<std::shared_ptr<FrameFilter>> filters;
        std::mutex mutex;
        PlanarScratch between;
    };
    // A mutex cannot be copied, so the state sits behind a shared pointer. Copies of the handler
    // then share one scratch buffer, which is why the lock lasts for the whole chain.
    auto chain = std::make_shared<Chain>();
    chain->filters = std::move(filters);
    return [chain](const media::PlanarPicture420& picture) {
        const imaging::ConstPlanes420 source = sourcePlanes(picture);
        const imaging::Planes420 destination = destinationPlanes(picture, source);
        std::lock_guard lock(chain->mutex);
        const imaging::Planes420 between = chain->between.planesLike(source);
        // The filters write the scratch and the destination by turns, the last one the
        // destination.
        const std::size_t count = chain->filters.size();
        imaging::ConstPlanes420 input = source;
        for (std::size_t i = 0; i < count; ++i) {
            // Counting from the end makes the last output the destination: 3 filters write
            // destination, between, destination; 2 write between, destination. A filter's output
            // thus differs from the buffer it reads. The chain needs at least one filter, as
            // nothing else fills the destination.
            const imaging::Planes420& output = (count - 1 - i) % 2 == 0 ? destination : between;
            chain->filters[i]->applyToPlanes(input, output);
            input = readable(output, source);
        }
    };
}

}  // namespace velora
