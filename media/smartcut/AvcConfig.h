#pragma once
// The H.264 decoder configuration that MP4 and Matroska keep beside a track (its parameter sets
// and NAL length size): read, and extended with the parameter sets of pictures re-encoded into
// the same track under identifiers of their own. Any thread.
#include <cstdint>
#include <optional>
#include <vector>

#include "media/smartcut/NalUnits.h"

namespace media::smartcut {

struct AvcConfig {
    int lengthSize = 4;
    int profileIdc = 0;
    int levelIdc = 0;
    std::vector<std::vector<uint8_t>> sequenceSets;
    std::vector<std::vector<uint8_t>> pictureSets;
    std::vector<uint8_t> trailer;  // the High profiles' chroma and bit-depth fields, kept as read

    // Nothing when `record` is not a well-formed configuration record.
    static std::optional<AvcConfig> parse(const std::vector<uint8_t>& record);
    std::vector<uint8_t> serialize() const;

    // The smallest identifier, 1 and up, that none of the sets uses; nothing when all are taken.
    std::optional<int> unusedSetId() const;
    // Adds the SPS and PPS units among `units` that it does not hold yet (other units are
    // ignored). False when the record cannot take them, or holds other sets under their
    // identifiers.
    bool addSets(const std::vector<NalUnit>& units);
};

}  // namespace media::smartcut
