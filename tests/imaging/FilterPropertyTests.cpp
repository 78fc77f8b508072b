// Every filter of the table on small made-up pictures: the output's size, repeatability, in-place
// and strided use, and the property that shows the filter does its own job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "imaging/ApplyFilter.h"
#include "imaging/FilterTable.h"

namespace imaging {
namespace {

using test::pixelAt;
using test::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

Image run(FilterId id, ConstImageView source) {
    FilterResult result = applyFilter(id, source);
    EXPECT_EQ(result.status, FilterStatus::filtered) << filterEntry(id).platformName;
    return result.image ? std::move(*result.image) : Image(source.width, source.height);
}

Rgba runOnColour(FilterId id, Rgba colour) {
    return pixelAt(run(id, test::flatPicture(4, 4, colour)), 1, 1);
}

// Green channel of row 0, column by column.
std::vector<int> greenAlongRow(ConstImageView picture, int y = 0) {
    std::vector<int> values;
    for (int x = 0; x < picture.width; ++x) {
        values.push_back(pixelAt(picture, x, y).g);
    }
    return values;
}

// Checks a vertical black-to-white edge after a blur: black and white exactly beyond `reach`,
// a rising ramp of exactly `rampColumns` grey columns between, and every row alike.
void expectRamp(ConstImageView out, int edgeColumn, int rampColumns) {
    const std::vector<int> row = greenAlongRow(out);
    const int firstGrey = edgeColumn - rampColumns / 2;
    for (int x = 0; x < out.width; ++x) {
        if (x < firstGrey) {
            EXPECT_EQ(row[std::size_t(x)], 0) << "column " << x;
        } else if (x >= firstGrey + rampColumns) {
            EXPECT_EQ(row[std::size_t(x)], 255) << "column " << x;
        } else {
            EXPECT_GT(row[std::size_t(x)], 0) << "column " << x;
            EXPECT_LT(row[std::size_t(x)], 255) << "column " << x;
        }
        if (x > 0) {
            EXPECT_GE(row[std::size_t(x)], row[std::size_t(x - 1)]) << "column " << x;
        }
    }
    for (int y = 1; y < out.height; ++y) {
        EXPECT_EQ(greenAlongRow(out, y), row) << "row " << y;
    }
}

bool isGrey(Rgba p) {
    return p.r == p.g && p.g == p.b;
}

void expectAllGrey(ConstImageView out) {
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            ASSERT_TRUE(isGrey(pixelAt(out, x, y))) << x << "," << y;
        }
    }
}

double hueDegrees(Rgba p) {
    const double r = p.r, g = p.g, b = p.b;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    double hue = 0.0;
    if (high == r) {
        hue = 60.0 * (g - b) / (high - low);
    } else if (high == g) {
        hue = 60.0 * (2.0 + (b - r) / (high - low));
    } else {
        hue = 60.0 * (4.0 + (r - g) / (high - low));
    }
    return hue < 0.0 ? hue + 360.0 : hue;
}

// Mean of (blue − red) over a grey ramp: above 0 is cooler than the input, below 0 warmer.
double blueOverRed(FilterId id) {
    const Image out = run(id, test::greyRamp(256, 2));
    double total = 0.0;
    for (int x = 0; x < 256; ++x) {
        total += pixelAt(out, x, 0).b - pixelAt(out, x, 0).r;
    }
    return total / 256.0;
}

double greyRampContrast(FilterId id) {
    return test::greenStats(run(id, test::greyRamp(256, 2)), 0, 0, 256, 2).deviation;
}

// ---- each filter's own property --------------------------------------------------------------

void original() {
    const Image in = test::colourfulPicture(40, 30);
    EXPECT_TRUE(test::samePixels(run(FilterId::original, in), in));
}

void sharpenLuminance() {
    // A colour step: the sharpened edge gets darker on its dark side and brighter on its bright
    // side, by the same amount in R, G and B (luma moves, colour does not), and flat parts stay.
    const Image in = test::verticalEdge(40, 6, 20, {60, 90, 120, 255}, {150, 180, 210, 255});
    const Image out = run(FilterId::sharpenLuminance, in);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 40; ++x) {
            const Rgba a = pixelAt(in, x, y);
            const Rgba b = pixelAt(out, x, y);
            if (x < 14 || x >= 26) {
                EXPECT_EQ(a, b) << x;
            }
            EXPECT_NEAR(b.r - a.r, b.g - a.g, 1) << x;
            EXPECT_NEAR(b.g - a.g, b.b - a.b, 1) << x;
            EXPECT_EQ(b.a, 255);
        }
    }
    EXPECT_LT(pixelAt(out, 19, 0).g, 90 - 5);
    EXPECT_GT(pixelAt(out, 20, 0).g, 180 + 5);
}

void chrome() {
    const Image in = test::colourfulPicture(64, 48);
    EXPECT_GT(test::meanChroma(run(FilterId::photoEffectChrome, in)), 1.15 * test::meanChroma(in));
}

void fade() {
    const Image in = test::colourfulPicture(64, 48);
    EXPECT_LT(test::meanChroma(run(FilterId::photoEffectFade, in)), 0.75 * test::meanChroma(in));
    EXPECT_GT(runOnColour(FilterId::photoEffectFade, kBlack).g, 20);  // blacks go milky
}

void instant() {
    // Instant film: lifted blacks, blue shadows, warm highlights.
    const Rgba shadow = runOnColour(FilterId::photoEffectInstant, {40, 40, 40, 255});
    const Rgba highlight = runOnColour(FilterId::photoEffectInstant, {220, 220, 220, 255});
    EXPECT_GT(shadow.b, shadow.r);
    EXPECT_GT(highlight.r, highlight.b + 10);
    EXPECT_GT(runOnColour(FilterId::photoEffectInstant, kBlack).r, 10);
}

void noir() {
    expectAllGrey(run(FilterId::photoEffectNoir, test::colourfulPicture(64, 48)));
    EXPECT_GT(greyRampContrast(FilterId::photoEffectNoir),
              1.1 * greyRampContrast(FilterId::photoEffectTonal));
}

void process() {
    EXPECT_GT(blueOverRed(FilterId::photoEffectProcess), 10.0);
}

void tonal() {
    expectAllGrey(run(FilterId::photoEffectTonal, test::colourfulPicture(64, 48)));
    // Contrast much as it was: the slope through the mid-tones stays near 1.
    const Image out = run(FilterId::photoEffectTonal, test::greyRamp(256, 2));
    const double slope = (pixelAt(out, 192, 0).g - pixelAt(out, 64, 0).g) / 128.0;
    EXPECT_NEAR(slope, 1.0, 0.1);
}

void transfer() {
    EXPECT_LT(blueOverRed(FilterId::photoEffectTransfer), -10.0);
}

void sepia() {
    // Grey g becomes about (1.351 g, 1.203 g, 0.937 g): warm, red over green over blue.
    const Rgba midGrey = runOnColour(FilterId::sepiaTone, {128, 128, 128, 255});
    EXPECT_NEAR(midGrey.r, 173, 1);
    EXPECT_NEAR(midGrey.g, 154, 1);
    EXPECT_NEAR(midGrey.b, 120, 1);
    const Image out = run(FilterId::sepiaTone, test::greyRamp(256, 1));
    for (int level = 16; level < 188; ++level) {
        const Rgba p = pixelAt(out, level, 0);
        EXPECT_GT(p.r, p.g) << level;
        EXPECT_GT(p.g, p.b) << level;
    }
}

// Colours with every alpha, to see that alpha is handled as specified.
Image translucentPicture() {
    return test::makePicture(32, 16, [](int x, int y) {
        return Rgba{(x * 8) % 256, (y * 16 + x) % 256, (x * y) % 256, (x * 13 + y * 7) % 256};
    });
}

void colorClamp() {
    const Image in = translucentPicture();
    EXPECT_TRUE(test::samePixels(run(FilterId::colorClamp, in), in));
}

void colorInvert() {
    const Image in = translucentPicture();
    const Image out = run(FilterId::colorInvert, in);
    for (int y = 0; y < in.height(); ++y) {
        for (int x = 0; x < in.width(); ++x) {
            const Rgba a = pixelAt(in, x, y);
            EXPECT_EQ(pixelAt(out, x, y), (Rgba{255 - a.r, 255 - a.g, 255 - a.b, a.a}));
        }
    }
    EXPECT_TRUE(test::samePixels(run(FilterId::colorInvert, out), in));
}

void colorMonochrome() {
    // Mid-grey becomes the colour (0.6, 0.45, 0.3) itself; every other level keeps its hue (30°).
    const Rgba mid = runOnColour(FilterId::colorMonochrome, {128, 128, 128, 255});
    EXPECT_NEAR(mid.r, 153, 2);
    EXPECT_NEAR(mid.g, 115, 2);
    EXPECT_NEAR(mid.b, 77, 2);
    EXPECT_EQ(runOnColour(FilterId::colorMonochrome, kBlack), kBlack);
    EXPECT_EQ(runOnColour(FilterId::colorMonochrome, kWhite), kWhite);
    const Image out = run(FilterId::colorMonochrome, test::colourfulPicture(64, 48));
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Rgba p = pixelAt(out, x, y);
            if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) >= 20) {
                EXPECT_NEAR(hueDegrees(p), 30.0, 3.0) << x << "," << y;
            }
        }
    }
}

void spotLight() {
    // On an even grey the light is brightest where it points, (200, 200) in image space (origin
    // bottom left): column 200, row 240 − 1 − 200 = 39 from the top. There the linear gain is the
    // brightness, 3, about 1.65 on encoded values.
    const Image out = run(FilterId::spotLight, test::flatPicture(320, 240, {100, 100, 100, 255}));
    const auto brightnessAt = [&](int imageX, int imageY) {
        const Rgba p = pixelAt(out, imageX, 240 - 1 - imageY);
        EXPECT_TRUE(isGrey(p));
        return p.g;
    };
    const int aimedAt = brightnessAt(200, 200);
    EXPECT_NEAR(aimedAt, 165, 2);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_LE(brightnessAt(x, y), aimedAt) << x << "," << y;
        }
    }
    // Less light off the beam's axis, to either side; a picture read upside down would be
    // brightest at (200, 40) instead. (Along the axis the light falls off slowly: the beam meets
    // the picture at a glancing angle.)
    for (const auto& [x, y] : {std::pair{120, 200}, std::pair{280, 200}, std::pair{260, 170},
                               std::pair{140, 230}, std::pair{200, 40}}) {
        EXPECT_LT(brightnessAt(x, y), aimedAt - 3) << x << "," << y;
    }
    EXPECT_LT(brightnessAt(319, 0), aimedAt - 25);
}

void colorPosterize() {
    const std::set<int> kLevels{0, 51, 102, 153, 204, 255};
    for (const Image& in : {test::greyRamp(256, 1), test::colourfulPicture(64, 48)}) {
        const Image out = run(FilterId::colorPosterize, in);
        std::set<int> seen[3];
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const Rgba p = pixelAt(out, x, y);
                seen[0].insert(p.r);
                seen[1].insert(p.g);
                seen[2].insert(p.b);
            }
        }
        for (const std::set<int>& channel : seen) {
            EXPECT_LE(channel.size(), 6u);
            EXPECT_TRUE(
                std::includes(kLevels.begin(), kLevels.end(), channel.begin(), channel.end()));
        }
    }
    // Each level of the ramp in its sixth of the range; alpha kept.
    Image ramp = test::greyRamp(256, 1);
    for (int x = 0; x < 256; ++x) {
        ramp.row(0)[x * kBytesPerPixel + 3] = static_cast<std::uint8_t>(x);
    }
    const Image out = run(FilterId::colorPosterize, ramp);
    for (int level = 0; level < 256; ++level) {
        const Rgba p = pixelAt(out, level, 0);
        const int band = std::min(static_cast<int>(level / 255.0 * 6), 5);
        ASSERT_EQ(p, (Rgba{band * 51, band * 51, band * 51, level})) << "level " << level;
    }
}

void boxBlur() {
    // Radius 10: each output is the mean of 21 columns, so 20 columns see both sides.
    expectRamp(run(FilterId::boxBlur, test::verticalEdge(80, 8, 40, kBlack, kWhite)), 40, 20);
}

void discBlur() {
    // Radius 8: the disc spans 17 columns, so 16 columns see both sides.
    expectRamp(run(FilterId::discBlur, test::verticalEdge(80, 8, 40, kBlack, kWhite)), 40, 16);
}

void gaussianBlur() {
    // The step's slope is the blur kernel: its standard deviation must be the radius, 10.
    const Image out = run(FilterId::gaussianBlur, test::verticalEdge(160, 4, 80, kBlack, kWhite));
    const std::vector<int> row = greenAlongRow(out);
    double weight = 0.0;
    double first = 0.0;
    double second = 0.0;
    for (std::size_t x = 0; x + 1 < row.size(); ++x) {
        const double slope = row[x + 1] - row[x];
        const double position = static_cast<double>(x) + 0.5;
        weight += slope;
        first += slope * position;
        second += slope * position * position;
    }
    // Centred on the edge, which lies between columns 79 and 80.
    const double centre = first / weight;
    EXPECT_NEAR(centre, 79.5, 0.05);
    EXPECT_NEAR(std::sqrt(second / weight - centre * centre), 10.0, 0.3);
    // Beyond the kernel's reach (29 pixels) the flat sides are untouched.
    for (int x = 0; x < 160; ++x) {
        if (x < 80 - 30) {
            EXPECT_EQ(row[std::size_t(x)], 0) << x;
        } else if (x >= 80 + 30) {
            EXPECT_EQ(row[std::size_t(x)], 255) << x;
        }
    }
}

void maskedVariableBlur() {
    const FilterResult result =
        applyFilter(FilterId::maskedVariableBlur, test::colourfulPicture(16, 16));
    EXPECT_EQ(result.status, FilterStatus::noOutput);
    EXPECT_FALSE(result.image.has_value());
}

void medianFilter() {
    // Isolated black and white specks on a smooth gradient vanish without trace.
    const auto gradient = [](int x, int y) { return Rgba{40 + x, 80 + y, 120 + x / 2, 255}; };
    const Image clean = test::makePicture(48, 40, gradient);
    const Image specked = test::makePicture(48, 40, [&](int x, int y) {
        if (x % 5 == 3 && y % 5 == 2) {
            return (x + y) % 2 ? kWhite : kBlack;
        }
        return gradient(x, y);
    });
    EXPECT_TRUE(test::samePixels(run(FilterId::medianFilter, specked), clean));
    // A straight edge stays exactly where it was.
    const Image edge = test::verticalEdge(20, 10, 10, kBlack, kWhite);
    EXPECT_TRUE(test::samePixels(run(FilterId::medianFilter, edge), edge));
}

void motionBlur() {
    // Angle 0 smears along rows only: a horizontal edge is untouched, a vertical one becomes a
    // ramp 40 columns wide (radius 20).
    const Image horizontal = test::horizontalEdge(64, 48, 24, kBlack, kWhite);
    EXPECT_TRUE(test::samePixels(run(FilterId::motionBlur, horizontal), horizontal));
    expectRamp(run(FilterId::motionBlur, test::verticalEdge(120, 4, 60, kBlack, kWhite)), 60, 40);
}

void noiseReduction() {
    // Grain of ±3 on two flat grounds either side of a strong edge: the grain goes, the edge stays.
    const Image clean = test::verticalEdge(64, 32, 32, {100, 100, 100, 255}, {200, 200, 200, 255});
    const Image noisy = test::withNoise(clean, 3, 11);
    const Image out = run(FilterId::noiseReduction, noisy);
    for (const auto& [x0, x1, level] : {std::tuple{3, 29, 100.0}, std::tuple{35, 61, 200.0}}) {
        const test::Stats before = test::greenStats(noisy, x0, 2, x1, 30);
        const test::Stats after = test::greenStats(out, x0, 2, x1, 30);
        EXPECT_LT(after.deviation, 0.6 * before.deviation);
        EXPECT_NEAR(after.mean, level, 1.0);
    }
    for (int y = 0; y < 32; ++y) {
        EXPECT_GE(pixelAt(out, 32, y).g - pixelAt(out, 31, y).g, 95) << y;
    }
}

// ---- the table --------------------------------------------------------------------------------

enum class Flat { staysExactly, staysEven, changesByPlace };

struct FilterCase {
    FilterId id;
    void (*property)();
    Flat flatPicture;  // what the filter does to a picture of one colour
};

const FilterCase kCases[] = {
    {FilterId::original, original, Flat::staysExactly},
    {FilterId::sharpenLuminance, sharpenLuminance, Flat::staysExactly},
    {FilterId::photoEffectChrome, chrome, Flat::staysEven},
    {FilterId::photoEffectFade, fade, Flat::staysEven},
    {FilterId::photoEffectInstant, instant, Flat::staysEven},
    {FilterId::photoEffectNoir, noir, Flat::staysEven},
    {FilterId::photoEffectProcess, process, Flat::staysEven},
    {FilterId::photoEffectTonal, tonal, Flat::staysEven},
    {FilterId::photoEffectTransfer, transfer, Flat::staysEven},
    {FilterId::sepiaTone, sepia, Flat::staysEven},
    {FilterId::colorClamp, colorClamp, Flat::staysExactly},
    {FilterId::colorInvert, colorInvert, Flat::staysEven},
    {FilterId::colorMonochrome, colorMonochrome, Flat::staysEven},
    {FilterId::spotLight, spotLight, Flat::changesByPlace},
    {FilterId::colorPosterize, colorPosterize, Flat::staysEven},
    {FilterId::boxBlur, boxBlur, Flat::staysExactly},
    {FilterId::discBlur, discBlur, Flat::staysExactly},
    {FilterId::gaussianBlur, gaussianBlur, Flat::staysExactly},
    {FilterId::maskedVariableBlur, maskedVariableBlur, Flat::staysExactly},
    {FilterId::medianFilter, medianFilter, Flat::staysExactly},
    {FilterId::motionBlur, motionBlur, Flat::staysExactly},
    {FilterId::noiseReduction, noiseReduction, Flat::staysExactly},
};

void PrintTo(const FilterCase& filterCase, std::ostream* out) {
    *out << filterEntry(filterCase.id).platformName;
}

class EveryFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(EveryFilter, ShowsItsOwnProperty) {
    GetParam().property();
}

INSTANTIATE_TEST_SUITE_P(Imaging, EveryFilter, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FilterCase>& param) {
                             return std::string(filterEntry(param.param.id).title);
                         });

// The same checks on every filter that makes a picture.
class EveryFilterWithOutput : public testing::TestWithParam<FilterCase> {
  protected:
    FilterId id() const { return GetParam().id; }
};

std::vector<FilterCase> casesWithOutput() {
    std::vector<FilterCase> cases;
    std::copy_if(std::begin(kCases), std::end(kCases), std::back_inserter(cases),
                 [](const FilterCase& c) { return c.id != FilterId::maskedVariableBlur; });
    return cases;
}

TEST_P(EveryFilterWithOutput, GivesTheSourceSizeTheSameWayEveryTime) {
    // Odd sizes, so that no row length divides evenly into vector widths.
    const Image in = test::colourfulPicture(61, 37);
    const Image first = run(id(), in);
    EXPECT_EQ(first.width(), 61);
    EXPECT_EQ(first.height(), 37);
    EXPECT_TRUE(test::samePixels(run(id(), in), first));
    // A workspace that served a bigger picture first gives the same result.
    FilterWorkspace workspace;
    Image scratch(97, 53);
    applyFilter(id(), test::colourfulPicture(97, 53), scratch.view(), workspace);
    Image reused(61, 37);
    ASSERT_EQ(applyFilter(id(), in, reused.view(), workspace), FilterStatus::filtered);
    EXPECT_TRUE(test::samePixels(reused, first));
}

TEST_P(EveryFilterWithOutput, WorksInPlaceAndOnOverlappingViews) {
    const Image in = test::colourfulPicture(33, 21);
    const Image expected = run(id(), in);
    FilterWorkspace workspace;

    Image frame = in;
    ASSERT_EQ(applyFilter(id(), frame, frame.view(), workspace), FilterStatus::filtered);
    EXPECT_TRUE(test::samePixels(frame, expected));

    // The output one row below the input in the same memory.
    Image buffer(33, 22);
    copyPixels(in, {buffer.row(0), 33, 21, buffer.strideBytes()});
    const ConstImageView upper(buffer.row(0), 33, 21, buffer.strideBytes());
    const ImageView lower{buffer.row(1), 33, 21, buffer.strideBytes()};
    ASSERT_EQ(applyFilter(id(), upper, lower, workspace), FilterStatus::filtered);
    EXPECT_TRUE(test::samePixels(lower, expected));
}

TEST_P(EveryFilterWithOutput, ReadsAndWritesPaddedRows) {
    const Image in = test::colourfulPicture(29, 19);
    const Image expected = run(id(), in);
    constexpr int kWidth = 29;
    constexpr int kHeight = 19;
    constexpr int kSourceStride = kWidth * 4 + 12;
    constexpr int kDestinationStride = kWidth * 4 + 20;
    std::vector<std::uint8_t> sourceMemory(kSourceStride * kHeight, 0xAB);
    std::vector<std::uint8_t> destinationMemory(kDestinationStride * kHeight, 0xCD);
    const ImageView source{sourceMemory.data(), kWidth, kHeight, kSourceStride};
    const ImageView destination{destinationMemory.data(), kWidth, kHeight, kDestinationStride};
    copyPixels(in, source);
    FilterWorkspace workspace;
    ASSERT_EQ(applyFilter(id(), source, destination, workspace), FilterStatus::filtered);
    EXPECT_TRUE(test::samePixels(destination, expected));
    for (int y = 0; y < kHeight; ++y) {
        for (int i = kWidth * 4; i < kDestinationStride; ++i) {
            ASSERT_EQ(destinationMemory[std::size_t(y * kDestinationStride + i)], 0xCD);
        }
    }
}

TEST_P(EveryFilterWithOutput, KeepsAFlatPictureFlatUpToTheEdges) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{23, 1},
                                        std::pair{1, 19}, std::pair{45, 31}}) {
        const Image in = test::flatPicture(width, height, {90, 140, 200, 255});
        const Image out = run(id(), in);
        ASSERT_EQ(out.width(), width);
        ASSERT_EQ(out.height(), height);
        if (GetParam().flatPicture == Flat::staysExactly) {
            EXPECT_TRUE(test::samePixels(out, in)) << width << "x" << height;
        } else if (GetParam().flatPicture == Flat::changesByPlace) {
            EXPECT_FALSE(test::samePixels(out, in)) << width << "x" << height;
        } else {
            EXPECT_TRUE(test::samePixels(out, test::flatPicture(width, height, pixelAt(out, 0, 0))))
                << width << "x" << height;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Imaging, EveryFilterWithOutput, testing::ValuesIn(casesWithOutput()),
                         [](const testing::TestParamInfo<FilterCase>& param) {
                             return std::string(filterEntry(param.param.id).title);
                         });

TEST(FilterCases, CoverTheWholeTable) {
    ASSERT_EQ(std::size(kCases), std::size_t{kFilterCount});
    for (int i = 0; i < kFilterCount; ++i) {
        EXPECT_EQ(static_cast<int>(kCases[i].id), i);
    }
}

}  // namespace
}  // namespace imaging
