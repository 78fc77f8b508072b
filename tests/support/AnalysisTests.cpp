// The readers' measurements on pictures and sound made in memory, and the scratch directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

#include "ClipReader.h"
#include "FFmpegHandles.h"
#include "FrameCode.h"

namespace velora::fixtures {
namespace {

// An 8-bit plane without row padding.
struct Plane {
    // Rows follow each other directly, so the width is also the stride and pixel (x, y) is at y *
    // width + x.
    int width, height;
    std::vector<uint8_t> pixels;
    int read() const { return readFrameIndex(pixels.data(), width, width, height); }
};

// Paints one frame in memory, with no encoder or file involved. In 4:4:4 the colour planes are as
// large as the luma plane, which lets planeOf use the frame's width and height for any of the
// three.
FramePtr paintedFrame(int frameIndex, int track, int width = 320, int height = 240) {
    FramePtr frame = allocFrame();
    frame->format = AV_PIX_FMT_YUV444P;
    frame->width = width;
    frame->height = height;
    // The format and size must be set before this call, since FFmpeg works out the plane sizes
    // from them.
    check(av_frame_get_buffer(frame.get(), 0), "buffer");
    paintFrame(*frame, frameIndex, track);
    return frame;
}

Plane planeOf(const AVFrame& frame, int plane) {
    Plane result{frame.width, frame.height, {}};
    for (int y = 0; y < frame.height; ++y) {
        // FFmpeg may pad rows for alignment, so linesize can exceed the width; stepping by it and
        // copying just width bytes drops the padding.
        const uint8_t* row = frame.data[plane] + static_cast<ptrdiff_t>(y) * frame.linesize[plane];
        result.pixels.insert(result.pixels.end(), row, row + frame.width);
    }
    return result;
}

// Resamples a plane as grey, so the scaler's filter acts on the code's luma with no colour
// conversion in between. The flags choose the filter.
Plane scaled(const Plane& source, int width, int height, int flags) {
    ScalerPtr scaler(sws_getContext(source.width, source.height, AV_PIX_FMT_GRAY8, width, height,
                                    AV_PIX_FMT_GRAY8, flags, nullptr, nullptr, nullptr));
    Plane result{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height))};
    const uint8_t* sourceData[] = {source.pixels.data()};
    const int sourceStride[] = {source.width};
    uint8_t* resultData[] = {result.pixels.data()};
    const int resultStride[] = {width};
    sws_scale(scaler.get(), sourceData, sourceStride, 0, source.height, resultData, resultStride);
    return result;
}

// Applies change to every pixel of its own copy, so the caller's plane stays as it was. Results
// are clamped to 0..255 before narrowing; otherwise 275 would wrap round to 19 instead of clipping
// to white.
template <typename Change>
Plane mapped(Plane plane, Change change) {
    for (uint8_t& pixel : plane.pixels) {
        pixel = static_cast<uint8_t>(std::clamp(change(pixel), 0, 255));
    }
    return plane;
}

TEST(FrameCode, ReadsBackThroughScalingAndToneChanges) {
    for (const auto& [frameIndex, track] :
         {std::pair{0, 0}, {1, 0}, {37, 0}, {1234, 0}, {2047, 0}, {5, 1}, {2047, 1}}) {
        SCOPED_TRACE(testing::Message() << "frame " << frameIndex << " of track " << track);
        // The track sits above the 11 bits of the frame index: frame 5 of track 1 reads as 2053,
        // and 2047 is the highest index that does not run into the next track.
        const int code = track * 2048 + frameIndex;
        const Plane luma = planeOf(*paintedFrame(frameIndex, track), 0);
        EXPECT_EQ(luma.read(), code);
        EXPECT_EQ(scaled(luma, 160, 120, SWS_BILINEAR).read(), code);
        EXPECT_EQ(scaled(luma, 80, 60, SWS_AREA).read(), code);
        EXPECT_EQ(scaled(luma, 161, 91, SWS_BICUBIC).read(), code);  // odd size, other aspect
        EXPECT_EQ(scaled(luma, 640, 480, SWS_BICUBIC).read(), code);
        EXPECT_EQ(mapped(luma, [](int y) { return 255 - y; }).read(), code);  // inverted
        // Squeezes the contrast to two fifths and lifts the blacks: 16 becomes 90 and 235 becomes
        // 177, so reading cannot depend on fixed black and white levels.
        EXPECT_EQ(mapped(luma, [](int y) { return 90 + (y - 16) * 2 / 5; }).read(), code);
        EXPECT_EQ(mapped(luma, [](int y) { return y + 40; }).read(), code);  // brighter, clipped
    }
}

TEST(FrameCode, RefusesPicturesWithoutAClearCode) {
    // With no contrast at all there is nothing to tell a set bit from a clear one, and the reader
    // has to say so with -1 rather than return code 0, which is a valid frame.
    const Plane flat{160, 120, std::vector<uint8_t>(160 * 120, 128)};
    EXPECT_EQ(flat.read(), -1);

    // A cross-fade of frames 5 and 6 leaves two bits half-way.
    const Plane five = planeOf(*paintedFrame(5, 0), 0);
    // 5 is 101 and 6 is 110 in binary, so they differ in the two lowest bits; averaging the
    // pictures puts those between dark and light.
    const Plane six = planeOf(*paintedFrame(6, 0), 0);
    Plane blend = five;
    for (size_t i = 0; i < blend.pixels.size(); ++i) {
        blend.pixels[i] = static_cast<uint8_t>((five.pixels[i] + six.pixels[i]) / 2);
    }
    EXPECT_EQ(blend.read(), -1);

    // The fixed seed gives the same noise in each run, so the outcome cannot vary by chance.
    std::mt19937 random(7);
    Plane noise{160, 120, std::vector<uint8_t>(160 * 120)};
    for (uint8_t& pixel : noise.pixels) {
        pixel = static_cast<uint8_t>(random() & 0xff);
    }
    EXPECT_EQ(noise.read(), -1);

    EXPECT_EQ(scaled(five, 20, 16, SWS_AREA).read(), -1);  // too small to hold the blocks
    EXPECT_EQ(readFrameIndex(nullptr, 160, 160, 120), -1);
}

// Gives the difference between the brightest and darkest pixel in rows rowBegin up to, but not
// including, rowEnd. The range must hold at least one row, since the extremes of an empty one
// cannot be dereferenced.
double spanOf(const Plane& plane, int rowBegin, int rowEnd) {
    const auto first = plane.pixels.begin() + rowBegin * plane.width;
    const auto last = plane.pixels.begin() + rowEnd * plane.width;
    return *std::max_element(first, last) - *std::min_element(first, last);
}

TEST(FrameCode, PictureIsColourfulAndMoves) {
    // The default height of 240 puts the code band in rows 80 to 159, which the row ranges below
    // rely on.
    const FramePtr frame = paintedFrame(10, 0);
    // Above and below the code band both colour-difference planes sweep most of their range.
    for (const auto& [begin, end] : {std::pair{0, 80}, std::pair{160, 240}}) {
        EXPECT_GE(spanOf(planeOf(*frame, 1), begin, end), 150);
        EXPECT_GE(spanOf(planeOf(*frame, 2), begin, end), 150);
        EXPECT_GE(spanOf(planeOf(*frame, 0), begin, end), 100);
    }
    // The band itself is grey, so colour filters leave the code's luma alone.
    EXPECT_EQ(spanOf(planeOf(*frame, 1), 80, 160), 0);

    // Successive frames must differ in luma, and the two tracks in colour, so that a repeated
    // frame or a mixed-up track shows in the picture as well as in the code.
    const Plane next = planeOf(*paintedFrame(11, 0), 0);
    const Plane otherTrack = planeOf(*paintedFrame(10, 1), 1);
    EXPECT_NE(planeOf(*frame, 0).pixels, next.pixels);
    EXPECT_NE(planeOf(*frame, 1).pixels, otherTrack.pixels);
}

// ---- sound measurements ----

std::vector<float> sine(double frequencyHz, int sampleRate, size_t count, double phase = 0.3,
                        double amplitude = 0.5) {
    // The phase is in radians; its default of 0.3 keeps the signal from starting on a zero
    // crossing.
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        samples[i] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz *
                                                        static_cast<double>(i) / sampleRate +
                                                    phase));
    }
    return samples;
}

TEST(SoundMeasures, DominantFrequencyWithinAThousandth) {
    struct Case {
        double frequencyHz;
        int sampleRate;
        size_t count;
    };
    // The lengths include 2000 and 3000, which are not powers of two and get padded. At 44100 Hz
    // and 4096 samples the bins are 10.8 Hz apart, so for 440 Hz the nearest one is 441.4 Hz:
    // outside the 0.44 Hz allowed, which makes the refinement between bins necessary.
    for (const Case& c : {Case{440, 44100, 4096}, Case{440, 44100, 2000}, Case{880, 48000, 3000},
                          Case{100, 8000, 2048}, Case{1234.5, 44100, 44100},
                          Case{7999, 32000, 4096}, Case{55, 44100, 8192}}) {
        SCOPED_TRACE(testing::Message() << c.frequencyHz << " Hz, " << c.count << " samples");
        const std::vector<float> samples = sine(c.frequencyHz, c.sampleRate, c.count);
        EXPECT_NEAR(dominantFrequencyHz(samples, c.sampleRate), c.frequencyHz,
                    c.frequencyHz * 0.001);
    }
}

TEST(SoundMeasures, DominantFrequencyPicksTheStrongestPartial) {
    // The 440 Hz part has amplitude 0.5 against 0.2 for its third harmonic, so the louder one must
    // win even with noise added.
    std::vector<float> mix = sine(440, 44100, 8192);
    const std::vector<float> weaker = sine(1320, 44100, 8192, 1.0, 0.2);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    for (size_t i = 0; i < mix.size(); ++i) {
        mix[i] += weaker[i] + noise(random) + 0.1f;  // a constant offset does not count either
    }
    EXPECT_NEAR(dominantFrequencyHz(mix, 44100), 440.0, 0.44);
    // Silence has no peak, and 32 samples are fewer than the 64 the measurement needs; both give
    // exactly 0.
    EXPECT_EQ(dominantFrequencyHz(std::vector<float>(4096, 0.0f), 44100), 0.0);
    EXPECT_EQ(dominantFrequencyHz(sine(440, 44100, 32), 44100), 0.0);
}

TEST(SoundMeasures, RmsLevel) {
    // One second holds 440 whole cycles, so the level comes out as amplitude / sqrt(2) whatever
    // the phase.
    EXPECT_NEAR(rmsLevel(sine(440, 44100, 44100)), 0.5 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(rmsLevel(std::vector<float>(100, -0.25f)), 0.25, 1e-7);
    EXPECT_EQ(rmsLevel({}), 0.0);
}

TEST(SoundMeasures, OnsetAndEndOfTheLoudPart) {
    // At 1000 samples per second one sample is one millisecond, and the sound starts at 2.0 s.
    // Sample 250 therefore gives an onset of 2.25, while the end counts the last loud sample in
    // full: 2.0 + 800 / 1000 = 2.8.
    DecodedAudio audio;
    audio.sampleRate = 1000;
    audio.channels = 2;
    audio.startSeconds = 2.0;
    audio.samples = {std::vector<float>(1000, 0.0f), std::vector<float>(1000, 0.0f)};
    audio.samples[1][250] = 0.5f;  // the second channel starts first
    audio.samples[0][300] = -0.5f;
    audio.samples[0][799] = 0.5f;
    audio.samples[1][600] = 0.05f;  // below the threshold
    EXPECT_DOUBLE_EQ(soundOnsetSeconds(audio), 2.25);
    EXPECT_DOUBLE_EQ(soundEndSeconds(audio), 2.8);
    audio.samples = {std::vector<float>(10, 0.0f)};
    // A sound without a loud sample gives NaN, because 0 could be a real time. NaN equals nothing,
    // itself included, hence isnan.
    EXPECT_TRUE(std::isnan(soundOnsetSeconds(audio)));
    EXPECT_TRUE(std::isnan(soundEndSeconds(audio)));
}

// ---- scratch directories ----

TEST(ScratchDirectory, FreshUnderTheTestRootAndRemovedAfterwards) {
    std::string firstPath;
    {
        ScratchDir first;
        ScratchDir second;
        // Kept outside the block because the directory is looked for after its ScratchDir has been
        // destroyed.
        firstPath = first.path();
        EXPECT_NE(first.path(), second.path());
        ASSERT_TRUE(std::filesystem::is_directory(first.path()));
        EXPECT_TRUE(std::filesystem::is_empty(first.path()));
        // An empty variable counts as unset here, so the system's temporary folder is expected in
        // that case too.
        const char* root = std::getenv("VELORA_TEST_TMP");
        const std::filesystem::path expectedRoot = root != nullptr && *root != '\0'
                                                       ? std::filesystem::path(root)
                                                       : std::filesystem::temp_directory_path();
        EXPECT_EQ(std::filesystem::path(first.path()).parent_path(), expectedRoot);
        EXPECT_EQ(first.file("a.mp4"), first.path() + "/a.mp4");
        // A file inside a subfolder makes sure that the removal is recursive; deleting an empty
        // directory would not be enough. The unnamed stream closes at the end of its statement,
        // before the folder goes.
        std::filesystem::create_directory(first.file("inner"));
        std::ofstream(first.file("inner/data.bin")) << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(firstPath));
}

}  // namespace
}  // namespace velora::fixtures
