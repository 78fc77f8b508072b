// HDR phone footage (10-bit HEVC, HLG or PQ over BT.2020) in the editor's own pictures: the stills
// and the preview show it tone-mapped to SDR BT.709 as the ffmpeg command line does with the same
// filters, close to the SDR pictures it was made from, where a plain conversion (what GStreamer,
// Qt's player and ffplay show here) is dark or washed out. Prints the measure for each.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>

#include "FootageClips.h"
#include "media/Asset.h"
#include "media/ImageGenerator.h"
#include "support/ClipReader.h"

using namespace velora::footage;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The first picture of `path` through `filters` as 8-bit RGB, the way ffmpeg shows it.
std::vector<uint8_t> ffmpegRgb(const std::string& path, const std::string& filters) {
    const std::string raw = path + ".rgb";
    runCommand("ffmpeg -nostdin -v error -y -i '" + path + "' -frames:v 1 -vf '" + filters +
               (filters.empty() ? "" : ",") + "format=rgb24' -f rawvideo '" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Mean difference between two RGB pictures, in levels of 255.
double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) {
        return 255;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

std::vector<uint8_t> rgbOf(const media::StillImage& image) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        rgb.insert(rgb.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   image.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    return rgb;
}

// The same tone-mapping through the ffmpeg command line.
const char* kReferenceChain =
    "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=mobius:param=0.8:desat=0,"
    "zscale=t=bt709:m=bt709:r=tv";

}  // namespace

TEST(HdrPreview, StillsShowHdrFootageAsTheSdrItWasMadeFrom) {
    velora::fixtures::ScratchDir scratch;
    const std::string sdr = scratch.file("sdr.mp4");
    runCommand("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::to_string(kWidth) +
               "x" + std::to_string(kHeight) +
               ":rate=25:duration=0.2 -pix_fmt yuv444p -colorspace bt709 -color_primaries bt709 "
               "-color_trc bt709 -c:v libx264 -qp 0 '" +
               sdr + "'");
    const std::vector<uint8_t> truth = ffmpegRgb(sdr, "");
    for (const char* transfer : {"arib-std-b67", "smpte2084"}) {
        SCOPED_TRACE(transfer);
        // As a phone writes it: the same scene in HDR, 10-bit HEVC with its tags.
        const std::string hdr = scratch.file(std::string(transfer) + ".mp4");
        runCommand(std::string("ffmpeg -nostdin -v error -y -i '") + sdr +
                   "' -vf 'zscale=tin=bt709:pin=bt709:min=bt709:t=" + transfer +
                   ":p=bt2020:m=bt2020nc:r=tv:npl=100,format=yuv444p10le' -c:v libx265 "
                   "-preset superfast -x265-params log-level=error:lossless=1:colorprim=bt2020:"
                   "transfer=" +
                   transfer + ":colormatrix=bt2020nc -color_primaries bt2020 -color_trc " +
                   transfer + " -colorspace bt2020nc -tag:v hvc1 '" + hdr + "'");
        const std::vector<uint8_t> reference = ffmpegRgb(hdr, kReferenceChain);
        const std::vector<uint8_t> plain = ffmpegRgb(hdr, "");

        media::MediaError error;
        auto asset = media::Asset::open(hdr, &error);
        ASSERT_TRUE(asset) << error.localizedDescription;
        media::ImageGenerator generator(asset);
        const auto still = generator.copyImageAtTime(media::kCMTimeZero, &error);
        ASSERT_TRUE(still) << error.localizedDescription;
        ASSERT_EQ(still->width, kWidth);
        ASSERT_EQ(still->height, kHeight);
        const std::vector<uint8_t> shown = rgbOf(*still);

        const double stillToReference = meanDifference(shown, reference);
        const double stillToTruth = meanDifference(shown, truth);
        const double plainToTruth = meanDifference(plain, truth);
        std::cout << transfer << ": mean difference from the SDR it was made from, in levels: "
                  << "plain conversion (players here) " << plainToTruth << ", Velora's still "
                  << stillToTruth << " (" << stillToReference
                  << " from ffmpeg's tone-mapping chain)\n";
        EXPECT_LT(stillToReference, 4.0);
        EXPECT_LT(stillToTruth, 10.0);
        EXPECT_LT(stillToTruth, plainToTruth / 4);
    }
}
