/*
 * Takes an H.264 decoder configuration record apart into its parameter sets and writes it back
 * with any sets added since. parse keeps the bytes after the picture sets untouched in trailer,
 * and serialize puts them at the end again. addSets merges in the parameter sets found among NAL
 * units, and unusedSetId finds an identifier that is still free. serialize needs at least one
 * sequence set, which parse ensures, and set counts within the limits that addSets checks.
 */
#include "media/smartcut/AvcConfig.h"

#include <algorithm>

namespace media::smartcut {
namespace {

constexpr int kSequenceSetType = 7;
constexpr int kPictureSetType = 8;
constexpr size_t kMaxSequenceSets = 31;  // the record's count has five bits
constexpr size_t kMaxPictureSets = 255;

// Reads `count` sets, each after a 16-bit length; false when the record ends first.
bool readSets(const std::vector<uint8_t>& record, size_t& at, size_t count,
              std::vector<std::vector<uint8_t>>& sets) {
    for (size_t i = 0; i < count; ++i) {
        if (at + 2 > record.size()) {
            return false;
        }
        // The high byte comes first: 0x01 0x02 means 258 bytes.
        const size_t length = (static_cast<size_t>(record[at]) << 8) | record[at + 1];
        at += 2;
        if (length == 0 || at + length > record.size()) {
            return false;
        }
        sets.emplace_back(record.begin() + static_cast<long>(at),
                          record.begin() + static_cast<long>(at + length));
        at += length;
    }
    return true;
}

void writeSets(const std::vector<std::vector<uint8_t>>& sets, std::vector<uint8_t>& out) {
    for (const auto& set : sets) {
        out.push_back(static_cast<uint8_t>(set.size() >> 8));
        out.push_back(static_cast<uint8_t>(set.size()));
        out.insert(out.end(), set.begin(), set.end());
    }
}

// The identifier a set declares: an SPS's follows its profile and level bytes, a PPS's opens it.
std::optional<uint32_t> setId(const std::vector<uint8_t>& set, bool isSequenceSet) {
    // The second argument is a position in bits: the NAL header byte plus three profile and level
    // bytes make 32 for an SPS, the header alone makes 8 for a PPS.
    return readUnsignedExpGolomb(NalUnit(set), isSequenceSet ? 32 : 8);
}

}  // namespace

std::optional<AvcConfig> AvcConfig::parse(const std::vector<uint8_t>& record) {
    // Six fixed bytes and the picture set count are the least a record can hold; the first byte is
    // its version.
    if (record.size() < 7 || record[0] != 1) {
        return std::nullopt;
    }
    AvcConfig config;
    config.profileIdc = record[1];
    config.levelIdc = record[3];
    // The low two bits hold the size less one, so 3 means four-byte lengths.
    config.lengthSize = (record[4] & 3) + 1;
    size_t at = 6;
    // readSets leaves `at` just past the last set, where the picture set count must still follow.
    if (!readSets(record, at, record[5] & 0x1f, config.sequenceSets) || at >= record.size()) {
        return std::nullopt;
    }
    const size_t pictureSetCount = record[at++];
    if (!readSets(record, at, pictureSetCount, config.pictureSets)) {
        return std::nullopt;
    }
    // serialize reads the first sequence set without checking, so a record lacking one is refused
    // here.
    if (config.sequenceSets.empty() || config.pictureSets.empty()) {
        return std::nullopt;
    }
    config.trailer.assign(record.begin() + static_cast<long>(at), record.end());
    return config;
}

std::vector<uint8_t> AvcConfig::serialize() const {
    // Profile, compatibility and level come from the first SPS, as the record requires.
    const std::vector<uint8_t>& first = sequenceSets.front();
    // The unused high bits are written as ones: four-byte lengths give 0xff, and a single sequence
    // set gives 0xe1.
    std::vector<uint8_t> out{1,
                             first.size() > 1 ? first[1] : static_cast<uint8_t>(profileIdc),
                             first.size() > 2 ? first[2] : uint8_t{0},
                             first.size() > 3 ? first[3] : static_cast<uint8_t>(levelIdc),
                             static_cast<uint8_t>(0xfc | (lengthSize - 1)),
                             static_cast<uint8_t>(0xe0 | sequenceSets.size())};
    writeSets(sequenceSets, out);
    out.push_back(static_cast<uint8_t>(pictureSets.size()));
    writeSets(pictureSets, out);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

// The result is free among both kinds of set, so it can serve for a new SPS and a new PPS alike.
// With 0 and 1 in use it gives 2. An unreadable identifier counts as 0, which is never offered.
std::optional<int> AvcConfig::unusedSetId() const {
    std::vector<uint32_t> used;
    for (const auto& set : sequenceSets) {
        used.push_back(setId(set, true).value_or(0));
    }
    for (const auto& set : pictureSets) {
        used.push_back(setId(set, false).value_or(0));
    }
    for (uint32_t id = 1; id < kMaxSequenceSets; ++id) {
        if (std::find(used.begin(), used.end(), id) == used.end()) {
            return static_cast<int>(id);
        }
    }
    return std::nullopt;
}

// Units of other types are passed over, and a set already held byte for byte is not added twice.
// On false, sets added earlier in the call stay in the config.
bool AvcConfig::addSets(const std::vector<NalUnit>& units) {
    for (NalUnit unit : units) {
        const int type = nalType(PictureCodec::h264, unit);
        if (type != kSequenceSetType && type != kPictureSetType) {
            continue;
        }
        const bool isSequenceSet = type == kSequenceSetType;
        std::vector<std::vector<uint8_t>>& sets = isSequenceSet ? sequenceSets : pictureSets;
        const std::vector<uint8_t> added(unit.begin(), unit.end());
        const std::optional<uint32_t> id = setId(added, isSequenceSet);
        bool present = false;
        for (const auto& set : sets) {
            if (set == added) {
                present = true;
            } else if (setId(set, isSequenceSet) == id) {
                return false;  // another set under the same identifier: pictures would mix them up
            }
        }
        if (!present) {
            sets.push_back(added);
        }
    }
    // The counts are checked once at the end, since serialize has only five bits for one and a
    // byte for the other.
    return sequenceSets.size() <= kMaxSequenceSets && pictureSets.size() <= kMaxPictureSets;
}

}  // namespace media::smartcut
