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

// A 4:2:0 picture that owns its planes, converted to and from RGBA with its matrix and range
// (BT.709 video range, the HD frames' own, unless said otherwise), chroma averaged over each
// 2 × 2 block and repeated back.
struct Yuv420 {
    int width = 0;
    int height = 0;
    YuvMatrix matrix;
    SampleRange range = SampleRange::video;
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
        view.matrix = matrix;
        view.range = range;
        return view;
    }
};

std::uint8_t clampSample(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// The scales of the samples: luma and chroma spans per 0 .. 255 of R'G'B', and black's level.
struct Spans {
    double luma, chroma, black;
};
Spans spansOf(SampleRange range) {
    return range == SampleRange::video ? Spans{219.0 / 255, 224.0 / 255, 16} : Spans{1, 1, 0};
}

Yuv420 toYuv(ConstImageView rgba, YuvMatrix matrix = {}, SampleRange range = SampleRange::video) {
    Yuv420 yuv(rgba.width, rgba.height);
    yuv.matrix = matrix;
    yuv.range = range;
    const double kr = matrix.red;
    const double kb = matrix.blue;
    const double kg = 1 - kr - kb;
    const Spans s = spansOf(range);
    for (int y = 0; y < rgba.height; ++y) {
        for (int x = 0; x < rgba.width; ++x) {
            const test::Rgba c = test::pixelAt(rgba, x, y);
            yuv.at(0, x, y) = clampSample(s.black + s.luma * (kr * c.r + kg * c.g + kb * c.b));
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
                    const double l = kr * c.r + kg * c.g + kb * c.b;
                    cb += 128 + s.chroma * (c.b - l) / (2 * (1 - kb));
                    cr += 128 + s.chroma * (c.r - l) / (2 * (1 - kr));
                }
            }
            yuv.at(1, x, y) = clampSample(cb / 4);
            yuv.at(2, x, y) = clampSample(cr / 4);
        }
    }
    return yuv;
}

// To RGB, each chroma sample shared by its block; `truncated`: each product of a sample and its
// coefficient truncated before they add up, as libswscale converts a decoded frame for the
// render's RGBA path, which the colour looks on planes keep.
Image toRgba(Yuv420& yuv, bool truncated = false) {
    const auto term = [truncated](double value) { return truncated ? std::floor(value) : value; };
    const double kr = yuv.matrix.red;
    const double kb = yuv.matrix.blue;
    const double kg = 1 - kr - kb;
    const Spans s = spansOf(yuv.range);
    return test::makePicture(yuv.width, yuv.height, [&](int x, int y) {
        const double l = term((yuv.at(0, x, y) - s.black) / s.luma);
        const double cb = (yuv.at(1, x / 2, y / 2) - 128) / s.chroma;
        const double cr = (yuv.at(2, x / 2, y / 2) - 128) / s.chroma;
        const double r = l + term(2 * (1 - kr) * cr);
        const double g =
            l + term(-2 * (1 - kb) * kb / kg * cb) + term(-2 * (1 - kr) * kr / kg * cr);
        const double b = l + term(2 * (1 - kb) * cb);
        return test::Rgba{clampSample(r), clampSample(g), clampSample(b), 255};
    });
}

// Peak signal-to-noise ratio of plane `p` of `a` against `b`, in dB (99 for equal planes).
double psnr(const Yuv420& a, const Yuv420& b, int p) {
    double squares = 0;
    for (std::size_t i = 0; i < a.samples[p].size(); ++i) {
        const double d = a.samples[p][i] - b.samples[p][i];
        squares += d * d;
    }
    const double mean = squares / static_cast<double>(a.samples[p].size());
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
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

// The filters that go through RGBA whatever the picture: the median picks per colour channel,
// and the masked blur and the original make no picture of their own.
bool staysOnRgba(FilterId id) {
    return id == FilterId::original || id == FilterId::medianFilter ||
           id == FilterId::maskedVariableBlur;
}

// Colour looks change every pixel by a table or a matrix of its colour, so their planes match the
// RGBA path's up to rounding and chroma filtered per 2 × 2 block: PSNR against it, per plane.
bool isColourLook(FilterId id) {
    return readsOnlyItsOwnPixel(id) && id != FilterId::original && id != FilterId::colorClamp &&
           id != FilterId::colorInvert;
}

TEST(FilterPlanes, PlanesGiveThePictureRgbaGives) {
    // Odd sizes: the chroma planes round up. HD frames' matrix and range, SD frames' matrix, and
    // the full range.
    const Image picture = test::withNoise(test::colourfulPicture(121, 77), 10, 3);
    struct Format {
        const char* name;
        YuvMatrix matrix;
        SampleRange range;
    };
    for (const Format& format :
         {Format{"BT.709", {0.2126, 0.0722}, SampleRange::video},
          Format{"BT.601", {0.299, 0.114}, SampleRange::video},
          Format{"BT.709 full range", {0.2126, 0.0722}, SampleRange::full}}) {
        Yuv420 yuv = toYuv(picture, format.matrix, format.range);
        for (const FilterEntry& entry : filterTable()) {
            SCOPED_TRACE(std::string(entry.title) + ", " + format.name);
            EXPECT_EQ(filtersPlanes(entry.id), !staysOnRgba(entry.id));
            if (!filtersPlanes(entry.id)) {
                continue;
            }
            Yuv420 filtered(yuv.width, yuv.height);
            FilterWorkspace workspace;
            applyFilterToPlanes(entry.id, yuv.constPlanes(), filtered.planes(), workspace);
            // Compared as planes: what the RGBA form gives, converted, against what the planes
            // give, plane by plane, and both against the frame as it was.
            Yuv420 viaRgba =
                toYuv(*applyFilter(entry.id, toRgba(yuv, isColourLook(entry.id))).image,
                      format.matrix, format.range);
            // Noise reduction decides sample by sample whether a neighbour is near, against a
            // level that rounding on either path can push across; the blurs and sharpening
            // decide nothing.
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
                if (isColourLook(entry.id)) {
                    EXPECT_GT(psnr(filtered, viaRgba, p), 40.0) << "plane " << p;
                }
            }

            // Bands of chroma rows apart, with the luma rows they cover, give the whole planes.
            Yuv420 banded(yuv.width, yuv.height);
            const int chromaHeight = yuv.planeHeight(1);
            for (RowRange rows : {RowRange{0, chromaHeight / 3}, RowRange{chromaHeight / 3, 20},
                                  RowRange{20, chromaHeight}}) {
                FilterWorkspace own;
                applyFilterToPictureRows(entry.id, yuv.constPlanes(), banded.planes(), rows, own);
            }
            for (int p = 0; p < kPlaneCount; ++p) {
                for (std::size_t i = 0; i < filtered.samples[p].size(); ++i) {
                    ASSERT_LE(std::abs(filtered.samples[p][i] - banded.samples[p][i]),
                              sumsFloatsDownColumns(entry.id) ? 1 : 0)
                        << "plane " << p << " sample " << i;
                }
            }
        }
    }
    EXPECT_FALSE(filtersPlanes(FilterId::motionBlur, /*rowsAreTurned=*/true));
    // Pictures stored turned: the motion blur runs along the rows as shown, the spot light aims
    // at a point of the picture as shown.
    struct Turn {
        FilterId id;
        int degrees;
        bool onPlanes;
    };
    for (const Turn& turn :
         {Turn{FilterId::motionBlur, 180, true}, Turn{FilterId::motionBlur, 90, false},
          Turn{FilterId::spotLight, 0, true}, Turn{FilterId::spotLight, 180, false},
          Turn{FilterId::spotLight, 270, false}, Turn{FilterId::photoEffectNoir, 90, true}}) {
        EXPECT_EQ(filtersTurnedPlanes(turn.id, turn.degrees), turn.onPlanes)
            << filterEntry(turn.id).title << " at " << turn.degrees;
    }
    Yuv420 yuv = toYuv(picture);
    Yuv420 out(yuv.width, yuv.height);
    FilterWorkspace workspace;
    EXPECT_THROW(
        applyFilterToPlanes(FilterId::medianFilter, yuv.constPlanes(), out.planes(), workspace),
        std::invalid_argument);
    EXPECT_THROW(applyFilterToPictureRows(FilterId::sepiaTone, yuv.constPlanes(), out.planes(),
                                          {0, yuv.planeHeight(1) + 1}, workspace),
                 std::invalid_argument);
}

// The black-and-white looks map luma through a table where the Y plane is the filters' luma, and
// go through RGBA on pictures of another matrix: both give the look, grey throughout.
TEST(FilterPlanes, BlackAndWhiteLooksLeaveGreyChromaOnEveryMatrix) {
    const Image picture = test::withNoise(test::colourfulPicture(64, 48), 10, 5);
    for (const YuvMatrix matrix : {YuvMatrix{0.2126, 0.0722}, YuvMatrix{0.299, 0.114}}) {
        for (FilterId id : {FilterId::photoEffectNoir, FilterId::photoEffectTonal}) {
            SCOPED_TRACE(std::string(filterEntry(id).title) + " " + std::to_string(matrix.red));
            Yuv420 yuv = toYuv(picture, matrix);
            Yuv420 filtered(yuv.width, yuv.height);
            FilterWorkspace workspace;
            applyFilterToPlanes(id, yuv.constPlanes(), filtered.planes(), workspace);
            for (int p = 1; p < kPlaneCount; ++p) {
                for (std::uint8_t sample : filtered.samples[p]) {
                    ASSERT_NEAR(sample, 128, 1) << "plane " << p;
                }
            }
            // Noir's steep curve spreads the levels out; Tonal keeps them almost as they were.
            const Image grey = *applyFilter(id, picture).image;
            Yuv420 expected = toYuv(grey, matrix);
            EXPECT_GT(psnr(filtered, expected, 0), 40.0);
        }
    }
}

}  // namespace
}  // namespace imaging
