// Filtering in bands (rows of one picture at once on different threads) and on the planes of a
// 4:2:0 frame: bands together give the whole picture; planes give the picture RGBA gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "imaging/ApplyFilter.h"
#include "imaging/ApplyFilterToPlanes.h"

namespace imaging {
namespace {

// A 4:2:0 picture that owns its planes, converted to and from RGBA with the BT.709 video-range
// matrix (the HD frames' own), chroma averaged over each 2 × 2 block and repeated back.
struct Yuv420 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples[kPlaneCount];

    Yuv420(int w, int h) : width(w), height(h) {
        for (int p = 0; p < kPlaneCount; ++p) {
            samples[p].assign(static_cast<std::size_t>(planeWidth(p) * planeHeight(p)), 0);
        }
    }
    int planeWidth(int p) const { return p == 0 ? width : (width + 1) / 2; }
    int planeHeight(int p) const { return p == 0 ? height : (height + 1) / 2; }
    std::uint8_t& at(int p, int x, int y) {
        return samples[p][static_cast<std::size_t>(y * planeWidth(p) + x)];
    }
    Planes420 planes() {
        Planes420 view;
        for (int p = 0; p < kPlaneCount; ++p) {
            view.planes[static_cast<std::size_t>(p)] = {samples[p].data(), planeWidth(p),
                                                        planeHeight(p), planeWidth(p)};
        }
        return view;
    }
    ConstPlanes420 constPlanes() {
        ConstPlanes420 view;
        const Planes420 writable = planes();
        for (std::size_t p = 0; p < kPlaneCount; ++p) {
            view.planes[p] = writable.planes[p];
        }
        return view;
    }
};

std::uint8_t clampSample(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

Yuv420 toYuv(ConstImageView rgba) {
    Yuv420 yuv(rgba.width, rgba.height);
    for (int y = 0; y < rgba.height; ++y) {
        for (int x = 0; x < rgba.width; ++x) {
            const test::Rgba c = test::pixelAt(rgba, x, y);
            yuv.at(0, x, y) = clampSample(16 + 0.1826 * c.r + 0.6142 * c.g + 0.0620 * c.b);
        }
    }
    for (int y = 0; y < yuv.planeHeight(1); ++y) {
        for (int x = 0; x < yuv.planeWidth(1); ++x) {
            double cb = 0;
            double cr = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const test::Rgba c = test::pixelAt(rgba, std::min(2 * x + dx, rgba.width - 1),
                                                       std::min(2 * y + dy, rgba.height - 1));
                    cb += 128 - 0.1006 * c.r - 0.3386 * c.g + 0.4392 * c.b;
                    cr += 128 + 0.4392 * c.r - 0.3989 * c.g - 0.0403 * c.b;
                }
            }
            yuv.at(1, x, y) = clampSample(cb / 4);
            yuv.at(2, x, y) = clampSample(cr / 4);
        }
    }
    return yuv;
}

Image toRgba(Yuv420& yuv) {
    return test::makePicture(yuv.width, yuv.height, [&](int x, int y) {
        const double l = 1.164 * (yuv.at(0, x, y) - 16);
        const double cb = yuv.at(1, x / 2, y / 2) - 128;
        const double cr = yuv.at(2, x / 2, y / 2) - 128;
        return test::Rgba{clampSample(l + 1.793 * cr), clampSample(l - 0.213 * cb - 0.533 * cr),
                          clampSample(l + 2.112 * cb), 255};
    });
}

int largestDifference(ConstImageView a, ConstImageView b) {
    int largest = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width * kBytesPerPixel; ++x) {
            largest = std::max(largest, std::abs(a.row(y)[x] - b.row(y)[x]));
        }
    }
    return largest;
}

// Blurs whose vertical running sums start anew in each band may round a sample the other way.
bool sumsFloatsDownColumns(FilterId id) {
    return id == FilterId::boxBlur || id == FilterId::gaussianBlur ||
           id == FilterId::sharpenLuminance;
}

TEST(FilterBands, BandsFilteredApartTogetherGiveTheWholePicture) {
    const Image source = test::withNoise(test::colourfulPicture(101, 67), 12, 7);
    for (const FilterEntry& entry : filterTable()) {
        if (entry.id == FilterId::maskedVariableBlur) {
            continue;
        }
        SCOPED_TRACE(std::string(entry.title));
        const FilterResult whole = applyFilter(entry.id, source);
        Image banded(source.width(), source.height());
        // Uneven bands, one of a single row, each with a workspace of its own.
        for (RowRange rows : {RowRange{0, 30}, RowRange{30, 31}, RowRange{31, 67}}) {
            FilterWorkspace workspace;
            ASSERT_EQ(applyFilterToRows(entry.id, source, banded.view(), rows, workspace),
                      FilterStatus::filtered);
        }
        EXPECT_LE(largestDifference(banded, *whole.image), sumsFloatsDownColumns(entry.id) ? 1 : 0);
    }
}

// A preview's scaled-down picture is filtered in bands too: the scaled kernels (a disc of fewer
// rows, boxes with end weights) band as the full-size ones do, and the fixed 3 × 3 neighbourhoods
// pass a picture at under two thirds of the size through in every band.
TEST(FilterBands, AtAPixelScaleBandsTogetherGiveTheWholePicture) {
    const Image source = test::withNoise(test::colourfulPicture(101, 67), 12, 7);
    for (const double pixelScale : {0.45, 0.8}) {
        for (const FilterEntry& entry : filterTable()) {
            if (entry.id == FilterId::maskedVariableBlur) {
                continue;
            }
            SCOPED_TRACE(std::string(entry.title) + " at " + std::to_string(pixelScale));
            Image whole(source.width(), source.height());
            FilterWorkspace wholeWorkspace;
            applyFilter(entry.id, source, whole.view(), wholeWorkspace, pixelScale);
            Image banded(source.width(), source.height());
            for (RowRange rows : {RowRange{0, 30}, RowRange{30, 31}, RowRange{31, 67}}) {
                FilterWorkspace workspace;
                ASSERT_EQ(
                    applyFilterToRows(entry.id, source, banded.view(), rows, workspace, pixelScale),
                    FilterStatus::filtered);
            }
            EXPECT_LE(largestDifference(banded, whole), sumsFloatsDownColumns(entry.id) ? 1 : 0);
            const bool passesThrough =
                pixelScale < 2.0 / 3.0 &&
                (entry.id == FilterId::medianFilter || entry.id == FilterId::noiseReduction);
            EXPECT_EQ(test::samePixels(whole, source), passesThrough ||
                                                           entry.id == FilterId::original ||
                                                           entry.id == FilterId::colorClamp);
        }
    }
    Image out(source.width(), source.height());
    FilterWorkspace workspace;
    for (const double outside : {0.0, -0.5, 1.5}) {
        EXPECT_THROW(applyFilter(FilterId::boxBlur, source, out.view(), workspace, outside),
                     std::invalid_argument);
        EXPECT_THROW(
            applyFilterToRows(FilterId::sepiaTone, source, out.view(), {0, 67}, workspace, outside),
            std::invalid_argument);
    }
}

TEST(FilterBands, ColourLooksFilterInPlaceBandByBandAndOthersRefuseOverlap) {
    const Image source = test::colourfulPicture(40, 30);
    Image frame = Image::copyOf(source);
    FilterWorkspace workspace;
    applyFilterToRows(FilterId::sepiaTone, frame, frame.view(), {0, 10}, workspace);
    applyFilterToRows(FilterId::sepiaTone, frame, frame.view(), {10, 30}, workspace);
    EXPECT_TRUE(test::samePixels(frame, *applyFilter(FilterId::sepiaTone, source).image));

    EXPECT_TRUE(readsOnlyItsOwnPixel(FilterId::photoEffectNoir));
    EXPECT_FALSE(readsOnlyItsOwnPixel(FilterId::medianFilter));
    EXPECT_THROW(applyFilterToRows(FilterId::medianFilter, frame, frame.view(), {0, 10}, workspace),
                 std::invalid_argument);
    EXPECT_THROW(applyFilterToRows(FilterId::sepiaTone, source, frame.view(), {20, 31}, workspace),
                 std::invalid_argument);
    Image masked(40, 30);
    EXPECT_EQ(
        applyFilterToRows(FilterId::maskedVariableBlur, source, masked.view(), {0, 30}, workspace),
        FilterStatus::noOutput);
}

TEST(FilterPlanes, PlanesGiveThePictureRgbaGives) {
    // Odd sizes: the chroma planes round up.
    const Image picture = test::withNoise(test::colourfulPicture(121, 77), 10, 3);
    Yuv420 yuv = toYuv(picture);
    int planar = 0;
    for (const FilterEntry& entry : filterTable()) {
        if (!filtersPlanes(entry.id)) {
            continue;
        }
        ++planar;
        SCOPED_TRACE(std::string(entry.title));
        Yuv420 filtered(yuv.width, yuv.height);
        FilterWorkspace workspace;
        applyFilterToPlanes(entry.id, yuv.constPlanes(), filtered.planes(), workspace);
        // Compared as planes: what the RGBA form gives, converted, against what the planes
        // give, plane by plane, and both against the frame as it was.
        Yuv420 viaRgba = toYuv(*applyFilter(entry.id, toRgba(yuv)).image);
        // Noise reduction decides sample by sample whether a neighbour is near, against a level
        // that rounding on either path can push across; the blurs and sharpening decide nothing.
        const double share = entry.id == FilterId::noiseReduction ? 0.8 : 0.25;
        for (int p = 0; p < kPlaneCount; ++p) {
            double error = 0;
            double change = 0;
            for (std::size_t i = 0; i < yuv.samples[p].size(); ++i) {
                error += std::abs(viaRgba.samples[p][i] - filtered.samples[p][i]);
                change += std::abs(viaRgba.samples[p][i] - yuv.samples[p][i]);
            }
            const auto count = static_cast<double>(yuv.samples[p].size());
            EXPECT_LT(error / count, share * change / count + 0.05) << "plane " << p;
        }

        // Bands of each plane apart give the whole planes.
        Yuv420 banded(yuv.width, yuv.height);
        for (int p = 0; p < kPlaneCount; ++p) {
            const int height = yuv.planeHeight(p);
            for (RowRange rows : {RowRange{0, height / 3}, RowRange{height / 3, height}}) {
                FilterWorkspace own;
                applyFilterToPlaneRows(entry.id, yuv.constPlanes(), banded.planes(), p, rows, own);
            }
        }
        for (int p = 0; p < kPlaneCount; ++p) {
            for (std::size_t i = 0; i < filtered.samples[p].size(); ++i) {
                ASSERT_LE(std::abs(filtered.samples[p][i] - banded.samples[p][i]),
                          sumsFloatsDownColumns(entry.id) ? 1 : 0)
                    << "plane " << p << " sample " << i;
            }
        }
    }
    // Sharpen luminance, the box, disc, Gaussian and motion blurs, noise reduction, invert, clamp.
    EXPECT_EQ(planar, 8);
    EXPECT_FALSE(filtersPlanes(FilterId::motionBlur, /*rowsAreTurned=*/true));
    EXPECT_FALSE(filtersPlanes(FilterId::medianFilter));
    Yuv420 out(yuv.width, yuv.height);
    FilterWorkspace workspace;
    EXPECT_THROW(
        applyFilterToPlanes(FilterId::sepiaTone, yuv.constPlanes(), out.planes(), workspace),
        std::invalid_argument);
}

}  // namespace
}  // namespace imaging
