/*
 * Converts between a sample's bytes and its NAL units, and answers questions about the units. The
 * two splitters cut spans out of the caller's buffer without copying, so those bytes must outlive
 * the units; the joiner builds a new buffer. Every type test goes through `nalType`, and the
 * sample-level test splits first, then asks the unit-level one. The Exp-Golomb reader stands apart
 * and works on its own copy of the unit.
 */
#include "media/smartcut/NalUnits.h"

namespace media::smartcut {

std::optional<std::vector<NalUnit>> splitLengthPrefixed(std::span<const uint8_t> sample,
                                                        int lengthSize) {
    std::vector<NalUnit> units;
    size_t at = 0;
    while (at < sample.size()) {
        // Both checks compare with the bytes that remain, so `at` never passes the end and a huge
        // length cannot overflow a sum. An empty sample yields an empty list, not nothing.
        if (sample.size() - at < static_cast<size_t>(lengthSize)) {
            return std::nullopt;
        }
        size_t length = 0;
        for (int i = 0; i < lengthSize; ++i) {
            length = (length << 8) | sample[at + i];
        }
        at += lengthSize;
        if (length == 0 || length > sample.size() - at) {
            return std::nullopt;
        }
        units.push_back(sample.subspan(at, length));
        at += length;
    }
    return units;
}

std::vector<NalUnit> splitStartCodes(std::span<const uint8_t> stream) {
    std::vector<NalUnit> units;
    auto startCodeAt = [&](size_t i) {
        return i + 2 < stream.size() && stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1;
    };
    size_t i = 0;
    while (i < stream.size() && !startCodeAt(i)) {
        ++i;
    }
    while (i < stream.size()) {
        const size_t begin = i + 3;
        size_t end = begin;
        while (end < stream.size() && !startCodeAt(end)) {
            ++end;
        }
        // Set before the trimming below, so the next round starts exactly on the start code, or at
        // the end of the stream.
        i = end;
        // A four-byte start code leaves its first zero at the end of the unit before it.
        while (end > begin && stream[end - 1] == 0) {
            --end;
        }
        if (end > begin) {
            units.push_back(stream.subspan(begin, end - begin));
        }
    }
    return units;
}

std::vector<uint8_t> joinLengthPrefixed(const std::vector<NalUnit>& units, int lengthSize) {
    std::vector<uint8_t> sample;
    for (NalUnit unit : units) {
        const size_t size = unit.size();
        // The highest byte goes first: with `lengthSize` 2, a size of 0x0123 is written as 01 23.
        // Each size must fit in that many bytes.
        for (int shift = 8 * (lengthSize - 1); shift >= 0; shift -= 8) {
            sample.push_back(static_cast<uint8_t>(size >> shift));
        }
        sample.insert(sample.end(), unit.begin(), unit.end());
    }
    return sample;
}

int nalType(PictureCodec codec, NalUnit unit) {
    if (unit.empty()) {
        return -1;
    }
    // An H.264 header of 0x65 gives 5, an HEVC one of 0x26 gives 19.
    return codec == PictureCodec::h264 ? unit[0] & 0x1f : (unit[0] >> 1) & 0x3f;
}

bool startsFreshSequence(PictureCodec codec, const std::vector<NalUnit>& units) {
    for (NalUnit unit : units) {
        const int type = nalType(codec, unit);
        if (codec == PictureCodec::h264 ? type == 5 : type >= 16 && type <= 21) {
            return true;
        }
    }
    return false;
}

bool isUnreferencedPicture(PictureCodec codec, const std::vector<NalUnit>& units) {
    if (codec != PictureCodec::h264) {
        return false;
    }
    constexpr int kSlice = 1, kSupplementalInformation = 6, kDelimiter = 9, kFiller = 12;
    bool slice = false;
    for (NalUnit unit : units) {
        const int type = nalType(codec, unit);
        // A slice with a nonzero nal_ref_idc fails this test and then matches none of the
        // exceptions below, so it ends in false.
        if (type == kSlice && (unit[0] & 0x60) == 0) {  // nal_ref_idc 0
            slice = true;
        } else if (type != kSupplementalInformation && type != kDelimiter && type != kFiller) {
            return false;  // a referenced slice, a partition, an IDR, a parameter set, ...
        }
    }
    // Delimiters or filler alone are no picture.
    return slice;
}

bool isUnreferencedSample(PictureCodec codec, std::span<const uint8_t> sample, int lengthSize) {
    const std::optional<std::vector<NalUnit>> units = splitLengthPrefixed(sample, lengthSize);
    return units && isUnreferencedPicture(codec, *units);
}

std::optional<uint32_t> readUnsignedExpGolomb(NalUnit payload, size_t bitOffset) {
    // Drop the emulation prevention bytes (00 00 03) first: the bits count without them.
    std::vector<uint8_t> bytes;
    int zeros = 0;
    for (uint8_t byte : payload) {
        if (zeros >= 2 && byte == 3) {
            // Counting starts over after a dropped byte, so 00 00 03 00 00 03 loses both 03 bytes.
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        bytes.push_back(byte);
    }
    auto bit = [&](size_t index) -> std::optional<int> {
        if (index / 8 >= bytes.size()) {
            return std::nullopt;
        }
        return (bytes[index / 8] >> (7 - index % 8)) & 1;
    };
    size_t at = bitOffset;
    int leadingZeros = 0;
    while (true) {
        std::optional<int> b = bit(at++);
        if (!b) {
            return std::nullopt;
        }
        if (*b) {
            break;
        }
        // With 31 zeros at most, the value stays below 2^32 and fits the result.
        if (++leadingZeros > 31) {
            return std::nullopt;
        }
    }
    // The bits 00101 have two leading zeros: the value grows from 1 to 2 to 5, and the result is
    // 4.
    uint64_t value = 1;
    for (int i = 0; i < leadingZeros; ++i) {
        std::optional<int> b = bit(at++);
        if (!b) {
            return std::nullopt;
        }
        value = (value << 1) | static_cast<uint64_t>(*b);
    }
    return static_cast<uint32_t>(value - 1);
}

}  // namespace media::smartcut
