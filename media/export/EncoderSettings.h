#pragma once
// The highest-quality preset's encoder settings, in one place. The benchmark (bench/speed)
// hands the same values to the ffmpeg command line so that the two are compared like for like.
namespace media {

// Chosen by measurement (bench/encoder-choice, README): at CRF 18 every preset keeps SSIM at
// about 0.98 against the source frames; superfast is the fastest but one, and its files are a
// third smaller than ultrafast's, which gives up CABAC and B-frames for little time.
inline constexpr const char* kX264Preset = "superfast";
inline constexpr int kX264Crf = 18;
inline constexpr int kAacBitRate = 192000;
// Output plays at this rate at most; faster material drops frames evenly.
inline constexpr int kMaxOutputFrameRate = 60;
// Video packet times are kept in this scale (the MPEG clock): fine enough for any frame time.
inline constexpr int kVideoTimeScale = 90000;

}  // namespace media
