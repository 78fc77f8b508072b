#pragma once
// The largest pictures the media layer takes: a file that declares or decodes to more is broken or
// hostile, and turning it into RGBA would take gigabytes. Any thread.
#include <cstdint>

namespace media {

inline constexpr int kMaxPictureDimension = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{8192} * 8192;  // 256 MiB as RGBA
// More pictures a second than any camera records: a damaged header's rate (an AVI whose 30
// pictures a second became 21000 puts a second's pictures within 1.4 ms).
inline constexpr double kMaxPlausibleFrameRate = 1000;

// True for a picture of width × height pixels that the media layer will hold.
constexpr bool isSanePictureSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureDimension &&
           height <= kMaxPictureDimension && width * height <= kMaxPicturePixels;
}

}  // namespace media
