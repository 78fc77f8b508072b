// velora-stack-filter FILTER WIDTH HEIGHT: raw RGBA pictures on stdin, each through the filter as
// the render's picture stage applies it to RGBA pictures, on stdout. For bench/stack/run, whose
// lossless reference of an edit list holding a filter needs Velora's own filter.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/FilterTable.h"
#include "operations/FrameFilter.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velora-stack-filter FILTER WIDTH HEIGHT\n");
        return 2;
    }
    const std::optional<imaging::FilterId> id = imaging::findFilter(argv[1]);
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if (!id || width <= 0 || height <= 0) {
        std::fprintf(stderr, "velora-stack-filter: no filter \"%s\" or a bad size\n", argv[1]);
        return 2;
    }
    const media::VideoFrameHandler handler =
        velora::makeVideoFrameHandler(std::make_shared<velora::FrameFilter>(*id));
    const size_t pictureBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> pixels(pictureBytes);
    while (std::fread(pixels.data(), 1, pictureBytes, stdin) == pictureBytes) {
        media::PixelBufferRGBA picture{pixels.data(), width, height, width * 4, {}};
        handler(picture);
        if (std::fwrite(pixels.data(), 1, pictureBytes, stdout) != pictureBytes) {
            return 1;
        }
    }
    return 0;
}
