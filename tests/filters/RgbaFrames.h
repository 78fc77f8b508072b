// Reads a movie's pictures back as RGBA, as stored (no turn applied), in the colours a player
// shows (the matrix and range of the picture's tags), as the export hands frames to its
// per-frame handler; and the checks the filter tests make on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "imaging/Image.h"
#include "imaging/Plane.h"

namespace velora::test {

// Every picture of the first picture track, in presentation order. Throws std::runtime_error
// when the file cannot be decoded.
std::vector<imaging::Image> readRgbaFrames(const std::string& path);

// A 4:2:0 picture that owns its planes (Y, then Cb and Cr at half the size, rounded up).
struct Yuv420Frame {
    int width = 0;
    int height = 0;
    imaging::SampleRange range = imaging::SampleRange::video;
    imaging::YuvMatrix matrix;
    std::vector<uint8_t> planes[imaging::kPlaneCount];

    Yuv420Frame(int w, int h);
    int planeWidth(int plane) const { return plane == 0 ? width : (width + 1) / 2; }
    int planeHeight(int plane) const { return plane == 0 ? height : (height + 1) / 2; }
    imaging::Planes420 view();
    imaging::ConstPlanes420 constView() const;
};

// Every picture of the first picture track as its 4:2:0 planes, as the export's planes handler
// sees them. Throws std::runtime_error when the file cannot be decoded or is not 4:2:0.
std::vector<Yuv420Frame> readYuv420Frames(const std::string& path);

// Mean over all samples of all planes of |a − b|; the pictures must have one size.
double meanSampleDifference(const Yuv420Frame& a, const Yuv420Frame& b);

// Mean over all pixels and the three colour channels of |a − b|; the pictures must have one size.
double meanColourDifference(imaging::ConstImageView a, imaging::ConstImageView b);

// The largest difference of any colour channel of any pixel; the pictures must have one size.
int largestDifference(imaging::ConstImageView a, imaging::ConstImageView b);

// `source` turned clockwise by 90, 180 or 270 degrees.
imaging::Image turnedClockwise(imaging::ConstImageView source, int degrees);

// Whether `text` is a version 4 UUID in upper case: 8-4-4-4-12 hexadecimal digits, the version
// digit 4, the variant digit 8, 9, A or B.
bool isUpperCaseUuid(std::string_view text);
// Whether `fileName` is "EffectVideo" + such a UUID + ".m4v".
bool isEffectVideoName(std::string_view fileName);

// The first four bytes of the file's type box ("qt  " for a QuickTime movie, "isom" …).
std::string majorBrand(const std::string& path);

}  // namespace velora::test
