/*
 * Changes how long a track claims to be by overwriting one length field in the file's headers,
 * while the sound and picture data stay as they were. Each call loads the whole file, finds the
 * field by searching for a byte pattern instead of parsing the container, patches it and writes
 * everything back. The patch is as wide as the old value, so sizes and offsets elsewhere still
 * hold. When the pattern is absent the call throws before writing.
 */
#include "LyingLengths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace velora::footage {
namespace {

std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

size_t find(const std::vector<char>& bytes, const std::string& what, size_t from) {
    auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                          what.begin(), what.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

uint32_t littleEndian(const std::vector<char>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

}  // namespace

void declareAviSoundSeconds(const std::string& path, double seconds) {
    std::vector<char> bytes = readAll(path);
    // A stream header: "strh", its size, then type, handler, flags, priority, language, initial
    // frames, scale, rate, start and length (in scale / rate units).
    for (size_t at = find(bytes, "strh", 0); at != std::string::npos;
         at = find(bytes, "strh", at + 4)) {
        // The type follows the four-byte tag and four-byte size. Headers of other streams, such as
        // pictures, are passed over.
        if (std::memcmp(&bytes[at + 8], "auds", 4) != 0) {
            continue;
        }
        const double scale = littleEndian(bytes, at + 28);
        const double rate = littleEndian(bytes, at + 32);
        // With scale 1 and rate 44100, 10 seconds give 441000. The floor of 1 avoids dividing by a
        // zero scale, and the cap keeps the result within 32 bits.
        const auto length = static_cast<uint32_t>(
            std::min(4294967295.0, std::round(seconds * rate / std::max(1.0, scale))));
        for (size_t i = 0; i < 4; ++i) {
            bytes[at + 40 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
        }
        writeAll(path, bytes);
        return;
    }
    throw std::runtime_error(path + " has no sound stream header");
}

void declareMatroskaSeconds(const std::string& path, double seconds) {
    std::vector<char> bytes = readAll(path);
    // The Duration element (ID 0x4489) as an 8-byte float, in the default 1 ms time scale.
    const size_t at = find(bytes, "\x44\x89\x88", 0);
    if (at == std::string::npos) {
        throw std::runtime_error(path + " declares no 8-byte duration");
    }
    const double milliseconds = seconds * 1000.0;
    uint64_t raw = 0;
    std::memcpy(&raw, &milliseconds, sizeof raw);
    // Matroska stores floats high byte first, after two ID bytes and one size byte. 2 seconds is
    // 2000.0, written as 40 9F 40 and five zero bytes.
    for (size_t i = 0; i < 8; ++i) {
        bytes[at + 3 + i] = static_cast<char>((raw >> (8 * (7 - i))) & 0xff);
    }
    writeAll(path, bytes);
}

}  // namespace velora::footage
