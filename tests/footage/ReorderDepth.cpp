/*
 * Makes an HEVC file declare another picture reordering depth without encoding it again. The
 * sequence parameter sets are collected from the hvcC configuration, stripped of their escape
 * bytes, rewritten field by field and escaped again. Since the fields have variable lengths,
 * reader and writer must go through them in the exact order of the syntax. Each result is padded
 * to its old length and put over every copy of the original bytes in the file, so no box size or
 * offset changes. Nothing is written until all sets have been replaced.
 */
#include "ReorderDepth.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace velora::footage {
namespace {

using Bytes = std::vector<uint8_t>;

// Without the emulation-prevention bytes (00 00 03 -> 00 00).
Bytes unescape(const Bytes& nal) {
    Bytes out;
    int zeros = 0;
    for (uint8_t byte : nal) {
        // The zero count starts afresh after a dropped byte, so 00 00 03 00 00 03 loses both of
        // its 03 bytes.
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        out.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

// The reverse of unescape: after two zeros, a byte of 0 to 3 gets a 03 in front, so 00 00 01
// becomes 00 00 03 01. This keeps start codes from appearing inside the payload.
Bytes escape(const Bytes& rbsp) {
    Bytes out;
    int zeros = 0;
    for (uint8_t byte : rbsp) {
        if (zeros >= 2 && byte <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return out;
}

// Reads from the highest bit of each byte down. It keeps a reference, so the bytes must outlive
// the reader.
class BitReader {
  public:
    explicit BitReader(const Bytes& bytes) : bytes_(bytes) {}
    uint32_t bits(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++position_) {
            if (position_ / 8 >= bytes_.size()) {
                throw std::runtime_error("the parameter set ends early");
            }
            value = (value << 1) | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1);
        }
        return value;
    }
    // The loop also consumes the 1 that ends the zeros. For 00101 it counts two zeros, then 3 plus
    // the bits 01 gives 4. Without zeros the result is 0 and no more bits are read.
    uint32_t unsignedGolomb() {
        int zeros = 0;
        while (bits(1) == 0) {
            ++zeros;
        }
        return (1u << zeros) - 1 + bits(zeros);
    }
    size_t position() const { return position_; }

  private:
    const Bytes& bytes_;
    size_t position_ = 0;
};

class BitWriter {
  public:
    void bits(int count, uint32_t value) {
        for (int i = count - 1; i >= 0; --i) {
            bits_.push_back(((value >> i) & 1) != 0);
        }
    }
    // The mirror of the reader: 4 is coded as 5, binary 101, with two zeros in front, giving
    // 00101.
    void unsignedGolomb(uint32_t value) {
        const uint32_t coded = value + 1;
        int length = 0;
        while ((coded >> length) > 1) {
            ++length;
        }
        bits(length, 0);
        bits(length + 1, coded);
    }
    // With the stop bit and the alignment zeros.
    Bytes finish() {
        // The stop bit is added even when the bits already fill whole bytes, which then costs one
        // more byte, 0x80.
        bits_.push_back(true);
        while (bits_.size() % 8 != 0) {
            bits_.push_back(false);
        }
        Bytes out(bits_.size() / 8, 0);
        for (size_t i = 0; i < bits_.size(); ++i) {
            out[i / 8] = static_cast<uint8_t>(out[i / 8] | (bits_[i] ? 0x80 >> (i % 8) : 0));
        }
        return out;
    }

  private:
    std::vector<bool> bits_;
};

// The sequence parameter set's payload (after the two-byte NAL header) with `depth` as its
// reordering; everything after the sub-layer ordering fields is copied bit for bit.
Bytes rewritePayload(const Bytes& rbsp, int depth) {
    BitReader in(rbsp);
    BitWriter out;
    auto copy = [&](int count) { out.bits(count, in.bits(count)); };
    auto copyGolomb = [&] {
        uint32_t value = in.unsignedGolomb();
        out.unsignedGolomb(value);
        return value;
    };
    copy(4);  // video parameter set id
    const uint32_t subLayers = in.bits(3);
    // More sub-layers would bring extra profile fields and could repeat the ordering values, which
    // the fixed sequence below does not follow.
    if (subLayers != 0) {
        throw std::runtime_error("only single-layer streams are rewritten");
    }
    out.bits(3, subLayers);
    copy(1);
    copy(32);  // profile space, tier, profile, then the compatibility flags
    copy(32);
    copy(32);      // constraint flags, then the level
    copyGolomb();  // sequence parameter set id
    // Chroma format 3 is 4:4:4, and only there does a flag for separate colour planes follow.
    if (copyGolomb() == 3) {
        copy(1);
    }
    copyGolomb();  // width
    copyGolomb();  // height
    const uint32_t cropped = in.bits(1);
    out.bits(1, cropped);
    if (cropped != 0) {
        for (int i = 0; i < 4; ++i) {
            copyGolomb();
        }
    }
    copyGolomb();  // bit depths
    copyGolomb();
    copyGolomb();  // picture order count bits
    // With a single sub-layer, one set of ordering values follows whatever this flag says.
    copy(1);       // sub-layer ordering info present
    copyGolomb();  // decoded picture buffer size
    // The old value is read only to move past it. The new code may differ in length (0 takes one
    // bit, 2 takes three), which shifts all later bits and rules out patching in place.
    in.unsignedGolomb();
    out.unsignedGolomb(static_cast<uint32_t>(depth));
    in.unsignedGolomb();
    out.unsignedGolomb(0);  // no latency limit, which would otherwise bound the reordering
    // The rest, up to the stop bit.
    size_t end = rbsp.size() * 8;
    // Ends just behind the last 1, which is the stop bit. The copy below leaves that bit out
    // because finish() writes its own.
    while (end > 0 && ((rbsp[(end - 1) / 8] >> (7 - (end - 1) % 8)) & 1) == 0) {
        --end;
    }
    while (in.position() + 1 < end) {
        copy(1);
    }
    return out.finish();
}

}  // namespace

void declareHevcReorderDepth(const std::string& path, int depth) {
    Bytes file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    const Bytes tag{'h', 'v', 'c', 'C'};
    auto box = std::search(file.begin(), file.end(), tag.begin(), tag.end());
    if (box == file.end()) {
        throw std::runtime_error(path + " holds no HEVC configuration");
    }
    // Skips the tag and the 22 fixed bytes of the configuration, which puts the position on the
    // number of arrays.
    size_t at = static_cast<size_t>(box - file.begin()) + 4 + 22;
    auto byteAt = [&](size_t i) -> size_t {
        if (i >= file.size()) {
            throw std::runtime_error(path + ": the HEVC configuration ends early");
        }
        return file[i];
    };
    const size_t arrays = byteAt(at++);
    std::vector<Bytes> parameterSets;
    for (size_t a = 0; a < arrays; ++a) {
        const size_t type = byteAt(at) & 0x3f;
        const size_t count = byteAt(at + 1) << 8 | byteAt(at + 2);
        at += 3;
        for (size_t n = 0; n < count; ++n) {
            const size_t length = byteAt(at) << 8 | byteAt(at + 1);
            // Called for its bounds check alone, so that the range copied below lies inside the
            // file.
            byteAt(at + 2 + length - 1);
            // 33 is the HEVC unit type of a sequence parameter set.
            if (type == 33) {
                parameterSets.emplace_back(
                    file.begin() + static_cast<std::ptrdiff_t>(at + 2),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
            }
            at += 2 + length;
        }
    }
    if (parameterSets.empty()) {
        throw std::runtime_error(path + " holds no HEVC sequence parameter set");
    }
    for (const Bytes& original : parameterSets) {
        // The two-byte unit header is no part of the bit syntax. It is held back here and put in
        // front again unchanged.
        Bytes payload = unescape(Bytes(original.begin() + 2, original.end()));
        Bytes rewritten{original[0], original[1]};
        Bytes escaped = escape(rewritePayload(payload, depth));
        rewritten.insert(rewritten.end(), escaped.begin(), escaped.end());
        if (rewritten.size() > original.size()) {
            throw std::runtime_error("the rewritten parameter set does not fit in place");
        }
        // Zeros after the stop bit carry no data, so they can fill the space left over. The stored
        // unit length stays true.
        rewritten.resize(original.size(), 0);
        // The whole file is searched, so copies repeated among the pictures change along with the
        // one in the configuration.
        for (auto found = std::search(file.begin(), file.end(), original.begin(), original.end());
             found != file.end();
             found = std::search(found + 1, file.end(), original.begin(), original.end())) {
            std::copy(rewritten.begin(), rewritten.end(), found);
        }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

}  // namespace velora::footage
