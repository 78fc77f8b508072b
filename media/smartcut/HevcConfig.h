#pragma once
// The HEVC decoder configuration that MP4 and Matroska keep beside a track: its profile, level,
// picture format, NAL length size and parameter sets. A spliced track carries the parameter sets
// of each part in its stream (re-encoded parts bring their own), so the record written out says
// that more may follow in the stream. Any thread.
#include <cstdint>
#include <optional>
#include <vector>

namespace media::smartcut {

struct HevcConfig {
    int lengthSize = 4;
    int profileIdc = 0;
    int levelIdc = 0;  // 30 times the level number
    int chromaFormat = 0;
    int bitDepthLuma = 0;
    int bitDepthChroma = 0;
    std::vector<std::vector<uint8_t>> parameterSets;  // VPS, SPS, PPS as the record lists them
    std::vector<uint8_t> record;  // as read, but not claiming to hold every parameter set

    // Nothing when `record` is not a well-formed configuration record.
    static std::optional<HevcConfig> parse(const std::vector<uint8_t>& record);
};

}  // namespace media::smartcut
