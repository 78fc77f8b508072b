/*
 * Reads the fixed fields at their byte offsets, then walks the arrays of parameter sets, checking
 * the remaining length before each read. The stored copy of the record is edited during the walk,
 * so it is complete only when parse succeeds.
 */
#include "media/smartcut/HevcConfig.h"

namespace media::smartcut {
namespace {

constexpr size_t kHeaderSize = 23;  // the fixed fields and the count of arrays

}  // namespace

std::optional<HevcConfig> HevcConfig::parse(const std::vector<uint8_t>& record) {
    if (record.size() < kHeaderSize || record[0] != 1) {
        return std::nullopt;
    }
    HevcConfig config;
    config.profileIdc = record[1] & 0x1f;
    config.levelIdc = record[12];
    config.chromaFormat = record[16] & 3;
    // Depths are stored less 8, so a stored 2 means 10 bits; the length size below is stored less
    // 1, so 3 means 4 bytes.
    config.bitDepthLuma = (record[17] & 7) + 8;
    config.bitDepthChroma = (record[18] & 7) + 8;
    config.lengthSize = (record[21] & 3) + 1;
    config.record = record;
    size_t at = kHeaderSize;
    for (int array = 0; array < record[22]; ++array) {
        if (at + 3 > record.size()) {
            return std::nullopt;
        }
        config.record[at] &= 0x7f;  // array_completeness: the stream may bring more sets
        // Counts and lengths are two bytes, high byte first: 01 02 is 258.
        const size_t count = (static_cast<size_t>(record[at + 1]) << 8) | record[at + 2];
        at += 3;
        for (size_t i = 0; i < count; ++i) {
            if (at + 2 > record.size()) {
                return std::nullopt;
            }
            const size_t length = (static_cast<size_t>(record[at]) << 8) | record[at + 1];
            at += 2;
            if (length == 0 || at + length > record.size()) {
                return std::nullopt;
            }
            config.parameterSets.emplace_back(record.begin() + static_cast<long>(at),
                                              record.begin() + static_cast<long>(at + length));
            at += length;
        }
    }
    // A record may be well formed and list no sets, but a splice has to write them ahead of the
    // copied pictures, so it is refused.
    if (config.parameterSets.empty()) {
        return std::nullopt;
    }
    return config;
}

}  // namespace media::smartcut
