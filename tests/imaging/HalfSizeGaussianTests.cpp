// The Gaussian blur of a render's planes, computed at half size, against the full-size box
// cascade it stands in for: the same picture within 3 levels and half a level on average (a
// quarter on smooth pictures), on smooth and busy pictures, near-Nyquist stripes, odd and tiny
// sizes (which the cascade blurs at their own size). Within the kernel's
// reach of the border both extend the picture by repeating its edge, the cascade the edge
// samples themselves and the half-size blur their local average: where neighbouring edge samples
// differ a lot (noise, stripes, a checkerboard) the two differ there, by up to a fifth of that
// difference. The spread across an edge is the Gaussian's; bands of rows give the whole plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imaging/FilterWorkspace.h"
#include "imaging/Plane.h"
#include "imaging/filters/BoxCascade.h"
#include "imaging/filters/HalfSizeGaussian.h"

namespace imaging {
namespace {

struct Samples {
    int width;
    int height;
    std::vector<std::uint8_t> data;

    Samples(int w, int h) : width(w), height(h), data(static_cast<std::size_t>(w * h)) {}
    std::uint8_t& at(int x, int y) { return data[static_cast<std::size_t>(y * width + x)]; }
    ConstPlaneView view() const { return {data.data(), width, height, width}; }
    PlaneView view() { return {data.data(), width, height, width}; }
};

Samples picture(int width, int height, const std::function<double(int x, int y)>& level) {
    Samples s(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            s.at(x, y) = static_cast<std::uint8_t>(std::clamp(std::lround(level(x, y)), 0L, 255L));
        }
    }
    return s;
}

Samples fullSizeCascade(const Samples& source, double sigma) {
    Samples out(source.width, source.height);
    const auto passes = kernels::gaussianPasses(sigma);
    FilterWorkspace workspace;
    kernels::boxCascadeBlur(source.view(), out.view(), RowRange{0, source.height}, passes, passes,
                            workspace);
    return out;
}

Samples halfSize(const Samples& source, double sigma, std::vector<RowRange> bands = {}) {
    Samples out(source.width, source.height);
    if (bands.empty()) {
        bands.push_back({0, source.height});
    }
    for (RowRange rows : bands) {
        FilterWorkspace workspace;
        kernels::halfSizeGaussianBlur(source.view(), out.view(), rows, sigma, workspace);
    }
    return out;
}

TEST(HalfSizeGaussian, GivesTheFullSizeCascadesPictureWithinAFewLevels) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-40, 40);
    struct Case {
        const char* name;
        int width, height;
        std::function<double(int, int)> level;
        bool busyBorder;  // neighbouring samples at the border differ by tens of levels
    };
    const std::vector<Case> cases = {
        {"colour wash", 320, 180, [](int x, int y) { return 60 + 0.4 * x + 0.5 * y; }, false},
        {"colour wash with noise", 320, 180,
         [&](int x, int y) { return 60 + 0.4 * x + 0.5 * y + noise(random); }, true},
        {"edges and a disc", 257, 143,
         [](int x, int y) {
             const double dx = x - 128.0;
             const double dy = y - 70.0;
             return (x < 60 ? 20.0 : 200.0) + (dx * dx + dy * dy < 40.0 * 40.0 ? 35.0 : 0.0);
         },
         false},
        {"stripes near the finest the plane holds", 200, 160,
         [](int x, int) { return 128 + 120 * std::sin(2 * M_PI * x / 2.1); }, true},
        {"one-pixel checkerboard", 160, 160, [](int x, int y) { return ((x + y) & 1) ? 235 : 16; },
         true},
        {"odd and small", 7, 5, [](int x, int y) { return 30.0 * x + 10.0 * y; }, false},
        {"one column", 1, 40, [](int, int y) { return 6.0 * y; }, false},
    };
    for (const Case& c : cases) {
        for (double sigma : {10.0, 5.0}) {
            SCOPED_TRACE(std::string(c.name) + ", sigma " + std::to_string(sigma));
            const Samples source = picture(c.width, c.height, c.level);
            const Samples reference = fullSizeCascade(source, sigma);
            const Samples blurred = halfSize(source, sigma);
            // Where the border counts, the whole plane; else what lies beyond the kernel's reach.
            const int margin = c.busyBorder ? static_cast<int>(std::ceil(3 * sigma)) + 2 : 0;
            int largest = 0;
            double total = 0;
            int compared = 0;
            for (int y = margin; y < c.height - margin; ++y) {
                for (int x = margin; x < c.width - margin; ++x) {
                    const auto i = static_cast<std::size_t>(y * c.width + x);
                    const int difference = std::abs(blurred.data[i] - reference.data[i]);
                    largest = std::max(largest, difference);
                    total += difference;
                    ++compared;
                }
            }
            ASSERT_GT(compared, 0);
            EXPECT_LE(largest, 3);
            EXPECT_LE(total / compared, c.busyBorder ? 0.5 : 0.25);
            // Uneven bands, one of a single row, each with a workspace of its own.
            const Samples banded = halfSize(source, sigma,
                                            {{0, c.height / 3},
                                             {c.height / 3, c.height / 3 + 1},
                                             {c.height / 3 + 1, c.height}});
            // The vertical running sums start anew in each band: a sample may round the other way.
            for (std::size_t i = 0; i < source.data.size(); ++i) {
                ASSERT_LE(std::abs(banded.data[i] - blurred.data[i]), 1) << "sample " << i;
            }
        }
    }
}

TEST(HalfSizeGaussian, SpreadsAnEdgeByTheGaussiansDeviationAndKeepsAFlatPlaneFlat) {
    for (double sigma : {10.0, 5.0}) {
        SCOPED_TRACE(sigma);
        const Samples edge = picture(200, 64, [](int x, int) { return x < 100 ? 0.0 : 255.0; });
        const Samples out = halfSize(edge, sigma);
        double weight = 0;
        double first = 0;
        double second = 0;
        for (int x = 0; x + 1 < out.width; ++x) {
            const double slope = out.data[static_cast<std::size_t>(32 * out.width + x + 1)] -
                                 out.data[static_cast<std::size_t>(32 * out.width + x)];
            const double position = x + 0.5;
            weight += slope;
            first += slope * position;
            second += slope * position * position;
        }
        const double centre = first / weight;
        EXPECT_NEAR(centre, 99.5, 0.1);
        EXPECT_NEAR(std::sqrt(second / weight - centre * centre), sigma, 0.3);
        const Samples flat = picture(120, 80, [](int, int) { return 77.0; });
        EXPECT_EQ(halfSize(flat, sigma).data, flat.data);
    }
}

}  // namespace
}  // namespace imaging
