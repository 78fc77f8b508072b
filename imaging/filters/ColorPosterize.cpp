// CIColorPosterize with its default 6 levels: each colour channel falls into one of six equal
// bands of its range and takes that band's level, 0, 51, 102, 153, 204 or 255 — so black and white
// survive and no channel shows more than six values. Alpha passes through.
#include <algorithm>
#include <cstring>

#include "imaging/filters/HotLoop.h"
#include "imaging/filters/Kernels.h"
#include "imaging/filters/PixelLoop.h"
#include "imaging/filters/ToneCurve.h"

namespace imaging::kernels {
namespace {

constexpr int kLevels = 6;

const ToneTable& posterizeTable() {
    static const ToneTable table = tableOf([](double level) {
        const int band = std::min(static_cast<int>(level * kLevels), kLevels - 1);
        return band / double(kLevels - 1);
    });
    return table;
}

// The levels at which the table steps up, one per band after the first: a channel's band is the
// number of them it reaches, which the vector unit counts without looking anything up.
struct BandStarts {
    std::uint8_t at[kLevels - 1];
};

const BandStarts& bandStarts() {
    static const BandStarts starts = [] {
        BandStarts b{};
        const ToneTable& table = posterizeTable();
        int band = 0;
        for (int level = 1; level < 256; ++level) {
            if (table[static_cast<std::size_t>(level)] !=
                table[static_cast<std::size_t>(level - 1)]) {
                b.at[band++] = static_cast<std::uint8_t>(level);
            }
        }
        return b;
    }();
    return starts;
}

constexpr int kBandStep = 255 / (kLevels - 1);  // 51: the table's levels are its multiples

VELORA_HOT_LOOP void posterizeRun(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                                  int bytes, BandStarts starts) {
    static_assert(kLevels == 6, "five band starts, counted one by one");
    const std::uint8_t s0 = starts.at[0], s1 = starts.at[1], s2 = starts.at[2], s3 = starts.at[3],
                       s4 = starts.at[4];
    for (int i = 0; i < bytes; ++i) {
        const std::uint8_t v = in[i];
        const auto band =
            static_cast<std::uint8_t>((v >= s0) + (v >= s1) + (v >= s2) + (v >= s3) + (v >= s4));
        // Alpha is every fourth byte and passes through.
        out[i] = (i & 3) == 3 ? v : static_cast<std::uint8_t>(band * kBandStep);
    }
}

}  // namespace

void colorPosterize(ConstImageView source, ImageView destination, RowRange rows, FilterWorkspace&) {
    const BandStarts starts = bandStarts();
    forEachRun(
        source, destination, rows,
        [&](const std::uint8_t* in, std::uint8_t* run, int pixels) {
            posterizeRun(in, run, pixels * kBytesPerPixel, starts);
        },
        [](const std::uint8_t* run, std::uint8_t* out, int pixels) {
            std::memcpy(out, run, static_cast<std::size_t>(pixels) * kBytesPerPixel);
        });
}

}  // namespace imaging::kernels
