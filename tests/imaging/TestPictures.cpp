/*
 * Draws small RGBA pictures from formulas and measures pictures for comparison. The drawn ones all
 * go through makePicture, which asks a function for the colour of each pixel, while withNoise
 * alters a packed copy of an existing picture. Rows are reached through row(), so the measurements
 * accept views with any stride. Coordinates and sizes are not checked here, so callers must stay
 * inside the picture.
 */
#include "TestPictures.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace imaging::test {

// Channels are narrowed to a byte without clamping, so `colourAt` must stay within 0 .. 255: 256
// would be stored as 0.
Image makePicture(int width, int height, const std::function<Rgba(int x, int y)>& colourAt) {
    Image picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colourAt(x, y);
            std::uint8_t* p = picture.row(y) + x * kBytesPerPixel;
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
            p[3] = static_cast<std::uint8_t>(c.a);
        }
    }
    return picture;
}

Rgba pixelAt(ConstImageView picture, int x, int y) {
    const std::uint8_t* p = picture.row(y) + x * kBytesPerPixel;
    return {p[0], p[1], p[2], p[3]};
}

Image flatPicture(int width, int height, Rgba colour) {
    return makePicture(width, height, [&](int, int) { return colour; });
}

Image verticalEdge(int width, int height, int edgeColumn, Rgba left, Rgba right) {
    return makePicture(width, height, [&](int x, int) { return x < edgeColumn ? left : right; });
}

Image horizontalEdge(int width, int height, int edgeRow, Rgba above, Rgba below) {
    return makePicture(width, height, [&](int, int y) { return y < edgeRow ? above : below; });
}

Image greyRamp(int width, int height) {
    return makePicture(width, height, [&](int x, int) {
        // The division by width - 1 makes the last column exactly 255, and needs a width of at
        // least 2. With width 5 the levels are 0, 63, 127, 191 and 255.
        const int level = x * 255 / (width - 1);
        return Rgba{level, level, level, 255};
    });
}

Image colourfulPicture(int width, int height) {
    return makePicture(width, height, [&](int x, int y) {
        // Hue runs from 0 up to, but not including, 6, one unit per sixth of the colour circle.
        // Value falls from 0.95 in the top row towards 0.25, and saturation waves between 0.35 and
        // 0.85 along the diagonals.
        const double hue = 6.0 * x / width;
        const double value = 0.25 + 0.7 * (1.0 - double(y) / height);
        const double saturation = 0.35 + 0.5 * (0.5 + 0.5 * std::sin(0.21 * (x + y)));
        // HSV to RGB for one channel, chosen by its offset. Weight 0 keeps the full value and
        // weight 1 takes off the whole saturation. At hue 0, red has k = 5 and weight 0, while
        // green (k = 3) and blue (k = 1) have weight 1, which gives a red.
        const auto channel = [&](double offset) {
            const double k = std::fmod(hue + offset, 6.0);
            const double weight = std::clamp(std::min(k, 4.0 - k), 0.0, 1.0);
            return static_cast<int>(std::lround(255.0 * value * (1.0 - saturation * weight)));
        };
        return Rgba{channel(5.0), channel(3.0), channel(1.0), 255};
    });
}

Image withNoise(ConstImageView base, int amplitude, std::uint32_t seed) {
    std::mt19937 random(seed);
    Image noisy = Image::copyOf(base);
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x) {
            std::uint8_t* p = noisy.row(y) + x * kBytesPerPixel;
            for (int c = 0; c < 3; ++c) {
                // The remainder is taken by hand because the standard fixes the generator's
                // numbers but not those of its distributions. With amplitude 3, % 7 gives 0 .. 6
                // and the shift is -3 .. 3. Alpha is left alone.
                const int shift = static_cast<int>(random() % (2u * amplitude + 1)) - amplitude;
                p[c] = static_cast<std::uint8_t>(std::clamp(p[c] + shift, 0, 255));
            }
        }
    }
    return noisy;
}

double meanChroma(ConstImageView picture) {
    double total = 0.0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgba p = pixelAt(picture, x, y);
            total += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
        }
    }
    return total / (double(picture.width) * picture.height);
}

// The rectangle includes x0 and y0 but excludes x1 and y1. It must hold at least one pixel, since
// the sums are divided by the count.
Stats greenStats(ConstImageView picture, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    double sumOfSquares = 0.0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double g = pixelAt(picture, x, y).g;
            sum += g;
            sumOfSquares += g * g;
            ++count;
        }
    }
    const double mean = sum / count;
    // The variance is the mean of the squares minus the square of the mean. On flat areas rounding
    // can push that slightly below zero, and the square root would then be NaN without the max.
    return {mean, std::sqrt(std::max(0.0, sumOfSquares / count - mean * mean))};
}

bool samePixels(ConstImageView a, ConstImageView b) {
    if (a.width != b.width || a.height != b.height) {
        return false;
    }
    for (int y = 0; y < a.height; ++y) {
        // Only the visible bytes of each row are compared, alpha included, so pictures with
        // different strides or padding can still be equal.
        if (!std::equal(a.row(y), a.row(y) + a.width * kBytesPerPixel, b.row(y))) {
            return false;
        }
    }
    return true;
}

}  // namespace imaging::test
