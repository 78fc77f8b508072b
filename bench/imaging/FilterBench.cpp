// Time of each filter on one frame, the workspace reused as the preview and the render reuse it:
// on RGBA ("CIGaussianBlur/1920x1080") and, for the filters that have that form, on a 4:2:0
// frame's planes ("CIGaussianBlur/planes/1920x1080").
// Run: imaging_bench [--benchmark_filter=640x360]
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "imaging/ApplyFilter.h"
#include "imaging/ApplyFilterToPlanes.h"
#include "imaging/FilterTable.h"

namespace {

// A frame with detail everywhere, so that no filter meets a trivially flat input.
imaging::Image frame(int width, int height) {
    imaging::Image picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.row(y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + x * imaging::kBytesPerPixel;
            // The sine stays within 28 to 228, so the cast cannot overflow.
            p[0] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.031 + y * 0.017));
            // This ramp wraps at 256, which puts hard edges into the channel.
            p[1] = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
            p[3] = 255;
        }
    }
    return picture;
}

void runFilter(benchmark::State& state, imaging::FilterId id, int width, int height) {
    // The frames and the workspace are set up before the loop, so making them is not timed.
    const imaging::Image source = frame(width, height);
    imaging::Image destination(width, height);
    imaging::FilterWorkspace workspace;
    for (auto _ : state) {
        imaging::applyFilter(id, source, destination.view(), workspace);
        // Together these two make the compiler treat the pixels as used, so it cannot drop the
        // filter's writes.
        benchmark::DoNotOptimize(destination.row(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // frames: items/s is frames per second
    // Four bytes per pixel: one 1920x1080 pass counts 8294400 bytes. Widening width first keeps
    // the product in 64 bits.
    state.SetBytesProcessed(state.iterations() * std::int64_t{width} * height * 4);
}

// A 4:2:0 frame with detail in every plane.
struct PlanarFrame {
    std::vector<std::uint8_t> samples[imaging::kPlaneCount];
    imaging::Planes420 planes;

    PlanarFrame(int width, int height) {
        for (int p = 0; p < imaging::kPlaneCount; ++p) {
            // The planes after the first have half the size, rounded up, so an odd width of 5
            // still gets 3 samples to cover its last column.
            const int w = p == 0 ? width : (width + 1) / 2;
            const int h = p == 0 ? height : (height + 1) / 2;
            auto& plane = samples[p];
            plane.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // The horizontal step grows with the plane, 0.031 for the first and 0.062 for
                    // the second, so the planes do not repeat one pattern.
                    plane[static_cast<std::size_t>(y * w + x)] = static_cast<std::uint8_t>(
                        128 + 100 * std::sin(x * 0.031 * (p + 1) + y * 0.017));
                }
            }
            // The view points into samples, so a copied PlanarFrame would still refer to the
            // original's buffers. Rows lie back to back, which is why w is also the last value.
            planes.planes[static_cast<std::size_t>(p)] = {plane.data(), w, h, w};
        }
    }
};

void runPlanarFilter(benchmark::State& state, imaging::FilterId id, int width, int height) {
    PlanarFrame source(width, height);
    PlanarFrame destination(width, height);
    imaging::ConstPlanes420 input;
    for (std::size_t p = 0; p < imaging::kPlaneCount; ++p) {
        // Only the views are handed over here; the pixels stay in the source frame, which must
        // outlive the loop.
        input.planes[p] = source.planes.planes[p];
    }
    imaging::FilterWorkspace workspace;
    for (auto _ : state) {
        imaging::applyFilterToPlanes(id, input, destination.planes, workspace);
        benchmark::DoNotOptimize(destination.samples[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Registration has to happen before main() runs the benchmarks, and the initialiser of this
// constant does it; the value itself carries nothing.
const bool kRegistered = [] {
    for (const auto& [width, height] : {std::pair{640, 360}, std::pair{1920, 1080}}) {
        for (const imaging::FilterEntry& entry : imaging::filterTable()) {
            const std::string name = std::string(entry.platformName) + "/" + std::to_string(width) +
                                     "x" + std::to_string(height);
            benchmark::RegisterBenchmark(name.c_str(), runFilter, entry.id, width, height)
                ->Unit(benchmark::kMillisecond);
            // Filters without a planar form get the RGBA benchmark alone.
            if (imaging::filtersPlanes(entry.id)) {
                const std::string planar = std::string(entry.platformName) + "/planes/" +
                                           std::to_string(width) + "x" + std::to_string(height);
                benchmark::RegisterBenchmark(planar.c_str(), runPlanarFilter, entry.id, width,
                                             height)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
