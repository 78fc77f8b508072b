#pragma once
// The highest-quality preset's encoder settings, in one place. The benchmark (bench/speed)
// hands the same values to the ffmpeg command line so that the two are compared like for like.
namespace media {

// Chosen by measurement (see README): the fastest libx264 preset whose output keeps SSIM at
// or above 0.98 against the source frames at this quality.
inline constexpr const char* kX264Preset = "veryfast";
inline constexpr int kX264Crf = 18;
inline constexpr int kAacBitRate = 192000;
// Output plays at this rate at most; faster material drops frames evenly.
inline constexpr int kMaxOutputFrameRate = 60;
// Video packet times are kept in this scale (the MPEG clock): fine enough for any frame time.
inline constexpr int kVideoTimeScale = 90000;

}  // namespace media
