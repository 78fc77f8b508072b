/*
 * Checks a picture size and rate against one table of limits per codec. Both queries bring the
 * size into the table's unit with frameSize() and compare it in holds(). levelHolding() takes the
 * first row that fits, so the rows must stay in rising order for it to be the lowest level;
 * levelHolds() looks at one exact code. The tables are constant, so calls share no changing state.
 */
#include "media/export/CodecLevels.h"

#include <array>
#include <cstdint>
#include <span>

namespace media {
namespace {

struct LevelLimits {
    int code;
    int64_t maxFrameSize;   // H.264: macroblocks; HEVC: luma samples
    int64_t maxSampleRate;  // H.264: macroblocks per second; HEVC: luma samples per second
};

// H.264 table A-1 (level 1b left out: its code is the same as 1.1's in the Main profiles).
constexpr std::array<LevelLimits, 19> kH264{{{10, 99, 1485},
                                             {11, 396, 3000},
                                             {12, 396, 6000},
                                             {13, 396, 11880},
                                             {20, 396, 11880},
                                             {21, 792, 19800},
                                             {22, 1620, 20250},
                                             {30, 1620, 40500},
                                             {31, 3600, 108000},
                                             {32, 5120, 216000},
                                             {40, 8192, 245760},
                                             {41, 8192, 245760},
                                             {42, 8704, 522240},
                                             {50, 22080, 589824},
                                             {51, 36864, 983040},
                                             {52, 36864, 2073600},
                                             {60, 139264, 4177920},
                                             {61, 139264, 8355840},
                                             {62, 139264, 16711680}}};

// HEVC table A.8 (general_level_idc = 30 × the level).
constexpr std::array<LevelLimits, 13> kHevc{{{30, 36864, 552960},
                                             {60, 122880, 3686400},
                                             {63, 245760, 7372800},
                                             {90, 552960, 16588800},
                                             {93, 983040, 33177600},
                                             {120, 2228224, 66846720},
                                             {123, 2228224, 133693440},
                                             {150, 8912896, 267386880},
                                             {153, 8912896, 534773760},
                                             {156, 8912896, 1069547520},
                                             {180, 35651584, 1069547520},
                                             {183, 35651584, 2139095040},
                                             {186, 35651584, 4278190080}}};

// The tables differ in length, so a span gives both one type; it stays valid because the arrays
// live as long as the program.
std::span<const LevelLimits> table(LevelCodec codec) {
    return codec == LevelCodec::h264 ? std::span<const LevelLimits>(kH264)
                                     : std::span<const LevelLimits>(kHevc);
}

// The picture's size in the table's unit.
int64_t frameSize(LevelCodec codec, int width, int height) {
    if (codec == LevelCodec::h264) {
        // A partly covered macroblock counts whole: 1920 × 1080 is 120 × 68 = 8160, as 1080 / 16
        // is 67.5. One side is widened first so the product is computed in 64 bits.
        return static_cast<int64_t>((width + 15) / 16) * ((height + 15) / 16);
    }
    return static_cast<int64_t>(width) * height;
}

bool holds(const LevelLimits& limits, int64_t size, double framesPerSecond) {
    // Both limits are inclusive and both must hold. 8160 macroblocks at 30 pictures a second make
    // 244800, within code 40's 245760; at 60 they make 489600, which needs code 42.
    return size <= limits.maxFrameSize &&
           static_cast<double>(size) * framesPerSecond <= static_cast<double>(limits.maxSampleRate);
}

}  // namespace

std::optional<int> levelHolding(LevelCodec codec, int width, int height, double framesPerSecond,
                                int atLeast) {
    const int64_t size = frameSize(codec, width, height);
    for (const LevelLimits& limits : table(codec)) {
        // `atLeast` only drops lower rows: H.264 at 1920 × 1080 and 30 pictures a second gives 40,
        // or 41 when `atLeast` is 41. HEVC at that size and 60 makes 124416000 luma samples a
        // second, too many for 120, so 123 is given.
        if (limits.code >= atLeast && holds(limits, size, framesPerSecond)) {
            return limits.code;
        }
    }
    // Reached when even the top row is too small, or when `atLeast` is above the table's highest
    // code.
    return std::nullopt;
}

bool levelHolds(LevelCodec codec, int level, int width, int height, double framesPerSecond) {
    const int64_t size = frameSize(codec, width, height);
    for (const LevelLimits& limits : table(codec)) {
        if (limits.code == level) {
            // Codes are unique within a table, so the first match decides, even if a higher level
            // would hold the pictures.
            return holds(limits, size, framesPerSecond);
        }
    }
    return false;  // a level the table does not know: assume it holds nothing
}

}  // namespace media
