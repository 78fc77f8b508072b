// The interpolation engine on pictures drawn in memory, where the true in-between picture is
// known: a textured square gliding over a textured background, a fade, a hard cut.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "media/interpolation/FrameInterpolator.h"

using namespace media::interpolation;

namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 128;
constexpr double kSquareSide = 40;
// Where the square's top-left corner is at time 0 and how far it moves by time 1.
constexpr double kStartX = 30, kStartY = 36, kMoveX = 11, kMoveY = 4;

// A picture the test owns: planes of 8- or 16-bit samples, 4:2:0.
struct OwnedPicture {
    // Chroma sizes are rounded up, so an odd last column or row still has chroma: 161 × 121 luma
    // comes with 81 × 61 chroma. Samples deeper than 8 bits take two bytes each, and the stride
    // counts bytes, not samples.
    OwnedPicture(int width, int height, int bitDepth) {
        picture.bitDepth = bitDepth;
        const int bytes = bitDepth > 8 ? 2 : 1;
        for (int p = 0; p < 3; ++p) {
            const int w = p == 0 ? width : (width + 1) / 2;
            const int h = p == 0 ? height : (height + 1) / 2;
            storage[p].assign(static_cast<size_t>(w * h * bytes), 0);
            // The planes point into `storage`. A move keeps the vectors' buffers, so returning an
            // OwnedPicture by value works; a copy would still point at the planes of the picture
            // it was copied from.
            picture.planes[p] = {storage[p].data(), w * bytes, w, h};
        }
    }
    double sample(int plane, int x, int y) const {
        const Plane& p = picture.planes[plane];
        const uint8_t* row = p.data + p.stride * y;
        // The row is found in bytes first and cast afterwards, so that x then counts samples of
        // either width.
        return picture.hasWideSamples() ? reinterpret_cast<const uint16_t*>(row)[x] : row[x];
    }
    void set(int plane, int x, int y, double value) {
        const Plane& p = picture.planes[plane];
        uint8_t* row = p.data + p.stride * y;
        // The largest sample is 255 at 8 bits and 1023 at 10. Clamping and rounding come before
        // the cast, which by itself would cut off the fraction and darken the picture by half a
        // level on average.
        const double top = (1 << picture.bitDepth) - 1;
        const double v = std::round(std::clamp(value, 0.0, top));
        if (picture.hasWideSamples()) {
            reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(v);
        } else {
            row[x] = static_cast<uint8_t>(v);
        }
    }
    std::vector<uint8_t> storage[3];
    PlanarPicture picture;
};

// A scene as 8-bit luma at a continuous point, and chroma.
using Scene = std::function<double(double x, double y)>;

// Two crossing waves leave no large flat area in which movement would be invisible. The values
// stay within 110 ± 70, that is 40 .. 180, so nothing is clipped.
double background(double x, double y) {
    return 110 + 45 * std::sin(0.13 * x + 0.05 * y) + 25 * std::cos(0.09 * y - 0.04 * x);
}

// u and v count from the square's own corner, so the texture travels with the square. Its values
// lie within 145 .. 235, mostly brighter than the background.
double squareTexture(double u, double v) {
    return 190 + 45 * std::sin(0.35 * u) * std::cos(0.3 * v);
}

// The scene is a formula, so the true picture exists for every t, between whole pixels too: at t =
// 0.5 the corner is at (35.5, 38). The corner is captured by value because the returned function
// outlives this call.
Scene glidingSquare(double t) {
    const double left = kStartX + kMoveX * t;
    const double top = kStartY + kMoveY * t;
    return [left, top](double x, double y) {
        const double u = x - left;
        const double v = y - top;
        return u >= 0 && v >= 0 && u < kSquareSide && v < kSquareSide ? squareTexture(u, v)
                                                                      : background(x, y);
    };
}

OwnedPicture draw(const Scene& scene, int bitDepth = 8, int width = kWidth, int height = kHeight) {
    OwnedPicture owned(width, height, bitDepth);
    // Scenes are written in 8-bit levels and shifted up for deeper pictures: at 10 bits the scale
    // is 4, so chroma 100 is stored as 400. The depth must be at least 8 for the shift to be
    // valid.
    const double scale = (1 << (bitDepth - 8));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            owned.set(0, x, y, scene(x, y) * scale);
        }
    }
    for (int p = 1; p < 3; ++p) {
        const Plane& plane = owned.picture.planes[p];
        for (int y = 0; y < plane.height; ++y) {
            for (int x = 0; x < plane.width; ++x) {
                owned.set(p, x, y, (p == 1 ? 100 : 150) * scale);
            }
        }
    }
    return owned;
}

// PSNR of the luma planes over the points `counts` accepts.
double lumaPsnr(const OwnedPicture& a, const OwnedPicture& b,
                const std::function<bool(int, int)>& counts) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.picture.height(); ++y) {
        for (int x = 0; x < a.picture.width(); ++x) {
            if (counts(x, y)) {
                const double d = a.sample(0, x, y) - b.sample(0, x, y);
                sum += d * d;
                ++n;
            }
        }
    }
    const double peak = (1 << a.picture.bitDepth) - 1;
    // Identical pictures would divide by zero, so 99 stands for a perfect match; the same value
    // comes back if `counts` accepts no point at all. For scale, 35 dB at 8 bits is a root mean
    // square error of about 4.5 levels.
    return sum == 0 ? 99.0 : 10 * std::log10(peak * peak / (sum / n));
}

// Leaves out a band around the outline, where the square covers and uncovers background and
// sampling is least exact. At t = 0 the left edge is at 30, so columns 28 .. 32 are left out, but
// only in rows beside the square; the same columns far above or below it still count.
bool farFromSquareEdges(double t, int x, int y) {
    constexpr double kMargin = 3;
    const double left = kStartX + kMoveX * t;
    const double top = kStartY + kMoveY * t;
    auto near = [&](double p, double edge) { return std::abs(p - edge) < kMargin; };
    const bool withinX = x > left - kMargin && x < left + kSquareSide + kMargin;
    const bool withinY = y > top - kMargin && y < top + kSquareSide + kMargin;
    return !((withinY && (near(x, left) || near(x, left + kSquareSide))) ||
             (withinX && (near(y, top) || near(y, top + kSquareSide))));
}

OwnedPicture render(FrameInterpolator& interpolator, const OwnedPicture& first,
                    const OwnedPicture& second, double t, PairKind* kind = nullptr) {
    auto motion = interpolator.analyse(first.picture, second.picture);
    if (kind) {
        *kind = kindOf(*motion);
    }
    // The output starts as zeros, so a part the interpolator leaves unwritten shows up as black in
    // the comparison. The motion passed below belongs to this very pair, in this order.
    OwnedPicture out(first.picture.width(), first.picture.height(), first.picture.bitDepth);
    interpolator.render(first.picture, second.picture, *motion, t, out.picture);
    return out;
}

}  // namespace

TEST(FrameInterpolatorTest, InBetweensOfAGlidingSquareMatchTheDrawnOnes) {
    for (int bitDepth : {8, 10}) {
        SCOPED_TRACE(bitDepth);
        FrameInterpolator interpolator;
        const OwnedPicture first = draw(glidingSquare(0), bitDepth);
        const OwnedPicture second = draw(glidingSquare(1), bitDepth);
        for (double t : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE(t);
            PairKind kind{};
            const OwnedPicture built = render(interpolator, first, second, t, &kind);
            EXPECT_EQ(kind, PairKind::motion);
            const OwnedPicture truth = draw(glidingSquare(t), bitDepth);
            EXPECT_GE(
                lumaPsnr(built, truth, [&](int x, int y) { return farFromSquareEdges(t, x, y); }),
                35.0);
            // Better than the cross-fade a blend would give, the square's edges included.
            OwnedPicture blend(kWidth, kHeight, bitDepth);
            // Only luma is blended, because lumaPsnr reads nothing else; the blend's chroma stays
            // zero.
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    blend.set(0, x, y,
                              (1 - t) * first.sample(0, x, y) + t * second.sample(0, x, y));
                }
            }
            // Two decibels more mean that the blend's mean squared error is at least about 1.6
            // times as large.
            EXPECT_GT(lumaPsnr(built, truth, [](int, int) { return true; }),
                      lumaPsnr(blend, truth, [](int, int) { return true; }) + 2);
            // Chroma, flat in both, stays as it was.
            EXPECT_EQ(built.sample(1, 40, 30), first.sample(1, 40, 30));
        }
    }
}

TEST(FrameInterpolatorTest, OddSizesAreBuiltWholeToTheLastRowAndColumn) {
    FrameInterpolator interpolator;
    // Neither side is even or a multiple of a usual block size, so the last blocks are partial.
    const OwnedPicture first = draw(glidingSquare(0), 8, 161, 121);
    const OwnedPicture second = draw(glidingSquare(1), 8, 161, 121);
    const OwnedPicture built = render(interpolator, first, second, 0.5);
    const OwnedPicture truth = draw(glidingSquare(0.5), 8, 161, 121);
    EXPECT_GE(lumaPsnr(built, truth, [](int x, int y) { return farFromSquareEdges(0.5, x, y); }),
              35.0);
    // At t = 0.5 the square ends at x = 75.5, so this last pixel is still background and should
    // hardly change. The last chroma sample below is (80, 60), in a plane of 81 × 61.
    EXPECT_NEAR(built.sample(0, 160, 120), truth.sample(0, 160, 120), 3);
    EXPECT_EQ(built.sample(2, 80, 60), first.sample(2, 80, 60));
}

TEST(FrameInterpolatorTest, AFadeBlendsAndACutShowsTheNearerPicture) {
    FrameInterpolator interpolator;
    const Scene lit = glidingSquare(0);
    // Every pixel dims by the same factor and nothing moves, so the pair must count as still even
    // though its brightness changes a lot.
    const Scene dimmed = [](double x, double y) { return 0.55 * glidingSquare(0)(x, y); };
    const Scene elsewhere = [](double x, double y) {
        // Checks of 16 pixels add 0 or 120 to a wave, giving 10 .. 190: a valid picture with no
        // counterpart for the first one's shapes.
        return 40 + 30 * std::cos(0.21 * x) +
               ((static_cast<int>(x / 16) + static_cast<int>(y / 16)) % 2) * 120;
    };
    {
        SCOPED_TRACE("fade");
        const OwnedPicture first = draw(lit);
        const OwnedPicture second = draw(dimmed);
        PairKind kind{};
        const OwnedPicture built = render(interpolator, first, second, 0.5, &kind);
        EXPECT_EQ(kind, PairKind::still);
        // Halfway through the fade the truth is the plain average, 0.5 + 0.5 × 0.55 = 0.775 times
        // the lit scene.
        const OwnedPicture truth =
            draw([&](double x, double y) { return 0.5 * lit(x, y) + 0.5 * dimmed(x, y); });
        EXPECT_GE(lumaPsnr(built, truth, [](int, int) { return true; }), 35.0);
    }
    SCOPED_TRACE("cut");
    const OwnedPicture first = draw(lit);
    const OwnedPicture second = draw(elsewhere);
    // 0.5 and 0.51 sit on both sides of the switch: exactly halfway still shows the first picture.
    for (double t : {0.25, 0.5, 0.51, 0.75}) {
        SCOPED_TRACE(t);
        PairKind kind{};
        const OwnedPicture built = render(interpolator, first, second, t, &kind);
        EXPECT_EQ(kind, PairKind::cut);
        const OwnedPicture& nearer = t <= 0.5 ? first : second;
        for (int p = 0; p < 3; ++p) {
            // The bytes must be equal, so even a faint mix of the two pictures fails. Chroma is
            // the same in both, which leaves luma to tell which one was shown.
            EXPECT_EQ(built.storage[p], nearer.storage[p]) << "plane " << p;
        }
    }
}
