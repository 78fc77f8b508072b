/*
 * Decodes a clip's first picture track into RGBA images or self-owned 4:2:0 planes, and gives the
 * comparisons and name checks that tests apply to them. Both readers follow one path: open the
 * track, call next() until it yields nothing, copy each picture into memory of its own, then ask
 * error() whether the end was really a failure. The picture comparisons throw
 * std::invalid_argument when the sizes differ, so a wrong size never passes as a small difference.
 * The remaining checks look at a UUID, a file name and a file's first bytes.
 */
#include "RgbaFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "media/Asset.h"
#include "media/ColourMatrix.h"
#include "media/StreamDecoder.h"
#include "support/PictureConverter.h"

namespace velora::test {

namespace {

// A decoder of the clip's first picture track; throws with the reason when there is none.
std::unique_ptr<media::StreamDecoder> openFirstPicture(const std::string& path) {
    // Both open calls report into this one object, and its text becomes the exception's message.
    media::MediaError error;
    auto asset = media::Asset::open(path, &error);
    if (!asset) {
        throw std::runtime_error(error.localizedDescription);
    }
    auto pictures = asset->tracksWithMediaType(media::MediaType::video);
    if (pictures.empty()) {
        throw std::runtime_error(path + " has no picture");
    }
    // The decoder opens the path by itself, so the asset serves only to find the stream index and
    // can go when this function returns.
    auto decoder = media::StreamDecoder::open(path, pictures.front().streamIndex, &error);
    if (!decoder) {
        throw std::runtime_error(error.localizedDescription);
    }
    return decoder;
}

}  // namespace

std::vector<imaging::Image> readRgbaFrames(const std::string& path) {
    std::unique_ptr<media::StreamDecoder> decoder = openFirstPicture(path);
    std::vector<imaging::Image> frames;
    // Into FFmpeg-allocated rows first: swscale's vector code writes past rows of exactly the
    // picture's width.
    fixtures::PictureConverter toRgba(AV_PIX_FMT_RGBA, SWS_BICUBIC);
    // next() comes back empty at the end and after a failure alike; the error() check behind the
    // loop tells the two apart.
    while (std::optional<media::DecodedFrame> decoded = decoder->next()) {
        // This pointer is borrowed from `decoded` and must not be kept past this pass of the loop.
        const AVFrame* frame = decoded->frame.get();
        // The colours a player shows: the matrix and range the picture's tags give.
        const AVFrame& converted = toRgba.convert(*frame, [frame](SwsContext& scaler) {
            media::setYuvSide(
                &scaler, media::YuvEnd::source,
                media::swsColourMatrix(frame->colorspace, frame->height),
                media::isFullRange(frame->color_range, static_cast<AVPixelFormat>(frame->format)));
        });
        imaging::Image rgba(frame->width, frame->height);
        // Rows are copied one by one because the converted picture's linesize may exceed the
        // image's stride. The offset is computed as ptrdiff_t, so a large picture does not
        // overflow int.
        for (int y = 0; y < frame->height; ++y) {
            std::memcpy(rgba.row(y), converted.data[0] + std::ptrdiff_t{y} * converted.linesize[0],
                        static_cast<size_t>(rgba.strideBytes()));
        }
        frames.push_back(std::move(rgba));
    }
    // Throwing here drops the pictures read so far, so a caller never takes a broken clip for a
    // short one.
    if (decoder->error()) {
        throw std::runtime_error(decoder->error()->localizedDescription);
    }
    return frames;
}

// Planes are packed without padding and start at zero. A 5 x 3 picture gets 15 bytes of Y and 3 x
// 2 = 6 bytes each of Cb and Cr.
Yuv420Frame::Yuv420Frame(int w, int h) : width(w), height(h) {
    for (int p = 0; p < imaging::kPlaneCount; ++p) {
        planes[p].assign(static_cast<size_t>(planeWidth(p)) * static_cast<size_t>(planeHeight(p)),
                         0);
    }
}

// The result points into this object's vectors, so the frame must outlive it and the planes must
// not be resized meanwhile. The plane width is given twice, the second time as the row stride,
// since rows are packed.
imaging::Planes420 Yuv420Frame::view() {
    imaging::Planes420 result;
    for (int p = 0; p < imaging::kPlaneCount; ++p) {
        result.planes[static_cast<size_t>(p)] = {planes[p].data(), planeWidth(p), planeHeight(p),
                                                 planeWidth(p)};
    }
    return result;
}

imaging::ConstPlanes420 Yuv420Frame::constView() const {
    imaging::ConstPlanes420 result;
    for (int p = 0; p < imaging::kPlaneCount; ++p) {
        result.planes[static_cast<size_t>(p)] = {planes[p].data(), planeWidth(p), planeHeight(p),
                                                 planeWidth(p)};
    }
    // Unlike view(), this one also carries the range and matrix needed to interpret the samples.
    result.range = range;
    result.matrix = matrix;
    return result;
}

std::vector<Yuv420Frame> readYuv420Frames(const std::string& path) {
    std::unique_ptr<media::StreamDecoder> decoder = openFirstPicture(path);
    std::vector<Yuv420Frame> frames;
    while (std::optional<media::DecodedFrame> decoded = decoder->next()) {
        const AVFrame* frame = decoded->frame.get();
        // The copy below takes one byte per sample from three separate planes, so just this exact
        // format is let through; 10-bit 4:2:0 throws as well.
        if (frame->format != AV_PIX_FMT_YUV420P) {
            throw std::runtime_error(path + " is not 4:2:0");
        }
        Yuv420Frame yuv(frame->width, frame->height);
        // A picture with no range tag counts as video range.
        yuv.range = frame->color_range == AVCOL_RANGE_JPEG ? imaging::SampleRange::full
                                                           : imaging::SampleRange::video;
        // The weights come from the same matrix choice as in readRgbaFrames, so both readers
        // interpret a clip's colours alike.
        const auto [red, blue] =
            media::lumaWeights(media::swsColourMatrix(frame->colorspace, frame->height));
        yuv.matrix = {red, blue};
        for (int p = 0; p < imaging::kPlaneCount; ++p) {
            for (int y = 0; y < yuv.planeHeight(p); ++y) {
                std::memcpy(yuv.planes[p].data() + y * yuv.planeWidth(p),
                            frame->data[p] + y * frame->linesize[p],
                            static_cast<size_t>(yuv.planeWidth(p)));
            }
        }
        frames.push_back(std::move(yuv));
    }
    if (decoder->error()) {
        throw std::runtime_error(decoder->error()->localizedDescription);
    }
    return frames;
}

// Each sample weighs the same, so luma dominates: a 4 x 2 picture has 8 luma and 2 + 2 chroma
// samples, and one sample off by 12 gives 12 / 12 = 1. Range and matrix are not compared.
double meanSampleDifference(const Yuv420Frame& a, const Yuv420Frame& b) {
    if (a.width != b.width || a.height != b.height) {
        throw std::invalid_argument("meanSampleDifference: sizes differ");
    }
    double sum = 0;
    size_t count = 0;
    for (int p = 0; p < imaging::kPlaneCount; ++p) {
        for (size_t i = 0; i < a.planes[p].size(); ++i) {
            sum += std::abs(a.planes[p][i] - b.planes[p][i]);
        }
        count += a.planes[p].size();
    }
    return sum / static_cast<double>(count);
}

// Alpha, the fourth byte, is left out. In a 2 x 1 picture a single channel off by 6 gives 6 / (3 *
// 2 * 1) = 1.
double meanColourDifference(imaging::ConstImageView a, imaging::ConstImageView b) {
    if (a.width != b.width || a.height != b.height) {
        throw std::invalid_argument("meanColourDifference: sizes differ");
    }
    double sum = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(a.row(y)[x * 4 + c] - b.row(y)[x * 4 + c]);
            }
        }
    }
    return sum / (3.0 * a.width * a.height);
}

// Finds the lone bad pixel that a mean hides: one channel off by 90 in a 100 x 100 picture gives
// 90 here, but a mean of only 0.003. Alpha is ignored here too.
int largestDifference(imaging::ConstImageView a, imaging::ConstImageView b) {
    if (a.width != b.width || a.height != b.height) {
        throw std::invalid_argument("largestDifference: sizes differ");
    }
    int largest = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                largest = std::max(largest, std::abs(a.row(y)[x * 4 + c] - b.row(y)[x * 4 + c]));
            }
        }
    }
    return largest;
}

// Walks the target and looks up the source pixel for each place, so every target pixel is written
// exactly once. Degrees other than 90, 180 and 270 give a plain copy.
imaging::Image turnedClockwise(imaging::ConstImageView source, int degrees) {
    const bool sideways = degrees == 90 || degrees == 270;
    imaging::Image turned(sideways ? source.height : source.width,
                          sideways ? source.width : source.height);
    for (int y = 0; y < turned.height(); ++y) {
        for (int x = 0; x < turned.width(); ++x) {
            int sx = x, sy = y;
            // For a 3 x 2 source the target is 2 x 3, and its top right pixel (1, 0) reads source
            // (0, 2 - 1 - 1) = (0, 0): the top left corner moves to the top right.
            if (degrees == 90) {
                sx = y;
                sy = source.height - 1 - x;
            } else if (degrees == 180) {
                sx = source.width - 1 - x;
                sy = source.height - 1 - y;
            } else if (degrees == 270) {
                sx = source.width - 1 - y;
                sy = x;
            }
            std::memcpy(turned.row(y) + x * 4, source.row(sy) + sx * 4, 4);
        }
    }
    return turned;
}

// The length test comes first because the fixed positions read below, up to 23, rely on it. Groups
// start at 0, 9, 14, 19 and 24, so 14 holds the version digit and 19 the variant digit.
bool isUpperCaseUuid(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return text[14] == '4' && std::string_view("89AB").find(text[19]) != std::string_view::npos;
}

bool isEffectVideoName(std::string_view fileName) {
    constexpr std::string_view prefix = "EffectVideo";
    constexpr std::string_view suffix = ".m4v";
    // The exact length, 11 + 36 + 4 = 51, is tested first; it keeps the substr offsets in range
    // and stops prefix and suffix from overlapping.
    return fileName.size() == prefix.size() + 36 + suffix.size() &&
           fileName.substr(0, prefix.size()) == prefix &&
           fileName.substr(fileName.size() - suffix.size()) == suffix &&
           isUpperCaseUuid(fileName.substr(prefix.size(), 36));
}

std::string majorBrand(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[12] = {};
    in.read(header, sizeof header);
    // A missing file or one shorter than 12 bytes fails the read and gives an empty string, as
    // does a file whose first box is not "ftyp". Bytes 0 to 3 hold the box size and are skipped.
    if (!in || std::string(header + 4, 4) != "ftyp") {
        return "";
    }
    return std::string(header + 8, 4);
}

}  // namespace velora::test
