// velora-smooth-bench WIDTH HEIGHT KEEP IN.yuv OUT.yuv
// Reads raw 8-bit 4:2:0 pictures, and between each two consecutive ones builds KEEP - 1 pictures
// at the times 1/KEEP, 2/KEEP, … (as a render that slows the clip KEEP times would), written in
// order to OUT.yuv. The motion of the next pair is estimated while the current pair's pictures
// are built, as the export does. Prints the pictures built and the seconds it took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <string>
#include <vector>

#include "media/interpolation/FrameInterpolator.h"

using namespace media::interpolation;

namespace {

struct Frame {
    std::vector<uint8_t> bytes;
    PlanarPicture picture;
};

Frame makeFrame(int width, int height) {
    Frame frame;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    frame.bytes.resize(static_cast<size_t>(width * height + 2 * chromaWidth * chromaHeight));
    uint8_t* data = frame.bytes.data();
    frame.picture.planes[0] = {data, width, width, height};
    frame.picture.planes[1] = {data + width * height, chromaWidth, chromaWidth, chromaHeight};
    frame.picture.planes[2] = {data + width * height + chromaWidth * chromaHeight, chromaWidth,
                               chromaWidth, chromaHeight};
    return frame;
}

bool readFrame(std::ifstream& in, Frame& frame) {
    in.read(reinterpret_cast<char*>(frame.bytes.data()),
            static_cast<std::streamsize>(frame.bytes.size()));
    return static_cast<size_t>(in.gcount()) == frame.bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: velora-smooth-bench WIDTH HEIGHT KEEP IN.yuv OUT.yuv\n";
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int keep = std::atoi(argv[3]);
    std::ifstream in(argv[4], std::ios::binary);
    std::ofstream out(argv[5], std::ios::binary);
    if (width <= 0 || height <= 0 || keep < 2 || !in || !out) {
        std::cerr << "velora-smooth-bench: bad arguments\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    FrameInterpolator builder;
    FrameInterpolator analyser;
    std::vector<Frame> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(makeFrame(width, height));
    }
    Frame built = makeFrame(width, height);
    int count = 0;
    // frames[0], frames[1]: the current pair; frames[2]: the next picture, read ahead.
    if (!readFrame(in, frames[0]) || !readFrame(in, frames[1])) {
        std::cerr << "velora-smooth-bench: fewer than two pictures\n";
        return 1;
    }
    auto motion = std::async(
        std::launch::async, [&] { return analyser.analyse(frames[0].picture, frames[1].picture); });
    while (true) {
        std::shared_ptr<const PairMotion> current = motion.get();
        const bool more = readFrame(in, frames[2]);
        if (more) {
            motion = std::async(std::launch::async,
                                [&analyser, a = frames[1].picture, b = frames[2].picture] {
                                    return analyser.analyse(a, b);
                                });
        }
        for (int j = 1; j < keep; ++j) {
            builder.render(frames[0].picture, frames[1].picture, *current,
                           static_cast<double>(j) / keep, built.picture);
            out.write(reinterpret_cast<const char*>(built.bytes.data()),
                      static_cast<std::streamsize>(built.bytes.size()));
            ++count;
        }
        if (!more) {
            break;
        }
        // The pair moves on by one: the old first picture's storage takes the next read (the
        // buffers move with the swaps, so the running analysis keeps reading the same pixels).
        std::swap(frames[0], frames[1]);
        std::swap(frames[1], frames[2]);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.3f\n", count, seconds);
    return 0;
}
