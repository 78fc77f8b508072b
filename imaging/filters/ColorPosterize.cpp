// CIColorPosterize with its default 6 levels: each colour channel falls into one of six equal
// bands of its range and takes that band's level, 0, 51, 102, 153, 204 or 255 — so black and white
// survive and no channel shows more than six values. Alpha passes through.
#include <algorithm>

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

}  // namespace

void colorPosterize(ConstImageView source, ImageView destination, RowRange rows, FilterWorkspace&) {
    const ToneTable& table = posterizeTable();
    mapChannels(source, destination, rows, table, table, table);
}

}  // namespace imaging::kernels
