/*
 * Edits MP4 files in memory: each public function reads the whole file, walks the nested boxes
 * down to the picture track, overwrites big-endian fields at fixed offsets from a box's start, and
 * writes everything back as its last step. A layout it cannot handle throws before that write, so
 * the file on disk stays as it was. Boxes are remembered as offsets into the byte vector, which an
 * insertion leaves right only for boxes that start ahead of it.
 */
#include "Mp4Rewrites.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velora::footage {
namespace {

using Bytes = std::vector<char>;

struct Box {
    size_t at = 0;  // where its header starts
    size_t size = 0;
};

uint32_t be32(const Bytes& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bytes; 00
        // 00 01 02 reads as 258.
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    }
    return value;
}

void putBe32(Bytes& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<char>((value >> (8 * (3 - i))) & 0xff);
    }
}

bool isType(const Bytes& bytes, const Box& box, const char* type) {
    return std::memcmp(&bytes.at(box.at + 4), type, 4) == 0;
}

// The boxes of `type` directly inside [from, end).
std::vector<Box> boxesOf(const Bytes& bytes, size_t from, size_t end, const char* type) {
    std::vector<Box> found;
    for (size_t at = from; at + 8 <= end;) {
        const Box box{at, be32(bytes, at)};
        // A size under 8 would stall or misplace the walk, so the special sizes 0 (to the end) and
        // 1 (a 64-bit size follows) are refused too.
        if (box.size < 8 || at + box.size > end) {
            throw std::runtime_error("an MP4 box runs past its parent");
        }
        if (isType(bytes, box, type)) {
            found.push_back(box);
        }
        at += box.size;
    }
    return found;
}

Box child(const Bytes& bytes, const Box& parent, const char* type) {
    // Skips only the plain eight-byte header, so the parent must be a box without version and
    // flags ahead of its children.
    const std::vector<Box> found = boxesOf(bytes, parent.at + 8, parent.at + parent.size, type);
    if (found.empty()) {
        throw std::runtime_error(std::string("an MP4 box holds no ") + type);
    }
    return found.front();
}

struct PictureTrack {
    Box moov;
    Box trak;
};

PictureTrack pictureTrack(const Bytes& bytes) {
    const std::vector<Box> moovs = boxesOf(bytes, 0, bytes.size(), "moov");
    if (moovs.empty()) {
        throw std::runtime_error("no moov box");
    }
    for (const Box& trak : boxesOf(bytes, moovs[0].at + 8, moovs[0].at + moovs[0].size, "trak")) {
        const Box handler = child(bytes, child(bytes, trak, "mdia"), "hdlr");
        // The handler type follows the header, version and flags, and one 32-bit field: 8 + 4 + 4
        // = 16.
        if (std::memcmp(&bytes.at(handler.at + 16), "vide", 4) == 0) {
            return {moovs[0], trak};
        }
    }
    throw std::runtime_error("no picture track");
}

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The full box's version (0: 32-bit times, 1: 64-bit).
int versionOf(const Bytes& bytes, const Box& box) {
    return bytes.at(box.at + 8);
}

// Version 1 widens the times to 64 bits and moves the fields behind them, so the fixed offsets in
// claimMp4LastSampleSeconds hold only for version 0.
void requireVersion0(const Bytes& bytes, const Box& box) {
    if (versionOf(bytes, box) != 0) {
        throw std::runtime_error("a 64-bit MP4 header is not rewritten here");
    }
}

}  // namespace

void setMp4DisplayMatrix(const std::string& path, const std::array<int32_t, 9>& matrix) {
    Bytes bytes = readAll(path);
    const Box header = child(bytes, pictureTrack(bytes).trak, "tkhd");
    // After version and flags: three times, the track's number, a reserved word, then (after
    // 8 reserved bytes) layer, group, volume and a reserved half word.
    const size_t at = header.at + (versionOf(bytes, header) == 1 ? 60 : 48);
    // Nine words of four bytes, at 48 to 83 in a version 0 box. Nothing moves, so the order of
    // index and data does not matter here.
    for (size_t i = 0; i < matrix.size(); ++i) {
        putBe32(bytes, at + 4 * i, static_cast<uint32_t>(matrix[i]));
    }
    writeAll(path, bytes);
}

void claimMp4LastSampleSeconds(const std::string& path, double seconds) {
    Bytes bytes = readAll(path);
    const PictureTrack track = pictureTrack(bytes);
    const std::vector<Box> data = boxesOf(bytes, 0, bytes.size(), "mdat");
    // Chunk offsets count from the start of the file; with the data in front, eight more bytes in
    // moov leave them valid.
    if (data.empty() || data[0].at > track.moov.at) {
        throw std::runtime_error("the index comes before the data: offsets would move");
    }
    const Box mdia = child(bytes, track.trak, "mdia");
    const Box mdhd = child(bytes, mdia, "mdhd");
    const Box minf = child(bytes, mdia, "minf");
    const Box stbl = child(bytes, minf, "stbl");
    const Box stts = child(bytes, stbl, "stts");
    const Box tkhd = child(bytes, track.trak, "tkhd");
    const Box mvhd = child(bytes, track.moov, "mvhd");
    // Before the sample table, so that they stay in place when it grows.
    const std::vector<Box> edits =
        boxesOf(bytes, track.trak.at + 8, track.trak.at + track.trak.size, "edts");
    for (const Box& box : {mdhd, tkhd, mvhd}) {
        requireVersion0(bytes, box);
    }
    const uint32_t mediaScale = be32(bytes, mdhd.at + 20);
    const uint32_t movieScale = be32(bytes, mvhd.at + 20);

    // The last run of equal sample durations gives up its last sample to a run of its own.
    const uint32_t entries = be32(bytes, stts.at + 12);
    // Entries are eight bytes, count then duration, behind a 16-byte head: of three, the last
    // starts at 32.
    const size_t last = stts.at + 16 + 8 * (entries - 1);
    const uint32_t count = be32(bytes, last);
    const uint32_t delta = be32(bytes, last + 4);
    // As long as a 32-bit duration holds, with room for the track's own length.
    const auto claimed =
        static_cast<uint32_t>(std::min<double>(std::llround(seconds * mediaScale), 4000000000.0));
    // A run of 250 samples of 512 becomes 249 of 512 and one of claimed; a lone sample needs no
    // split, and the file keeps its length.
    if (count > 1) {
        putBe32(bytes, last, count - 1);
        Bytes entry(8);
        putBe32(entry, 0, 1);
        putBe32(entry, 4, claimed);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(last + 8), entry.begin(),
                     entry.end());
        putBe32(bytes, stts.at + 12, entries + 1);
        // Each box around the new entry grows by its eight bytes; the sizes kept in Box are still
        // the old ones.
        for (const Box& holder : {stts, stbl, minf, mdia, track.trak, track.moov}) {
            putBe32(bytes, holder.at, static_cast<uint32_t>(holder.size + 8));
        }
    } else {
        putBe32(bytes, last + 4, claimed);
    }
    // Signed: a last sample may also be made shorter (down to nothing).
    const int64_t growth = static_cast<int64_t>(claimed) - delta;
    putBe32(bytes, mdhd.at + 24, static_cast<uint32_t>(be32(bytes, mdhd.at + 24) + growth));
    // The track and movie headers count in the movie's scale: a growth of 12800 at a media scale
    // of 12800 becomes 1000 at a movie scale of 1000.
    const auto movieGrowth =
        static_cast<int64_t>(std::llround(static_cast<double>(growth) * movieScale / mediaScale));
    putBe32(bytes, tkhd.at + 28, static_cast<uint32_t>(be32(bytes, tkhd.at + 28) + movieGrowth));
    // Growing reads the track length just written, so tkhd must be patched first; a movie already
    // longer than the track keeps its length.
    putBe32(bytes, mvhd.at + 24,
            growth > 0 ? std::max(be32(bytes, mvhd.at + 24), be32(bytes, tkhd.at + 28))
                       : static_cast<uint32_t>(be32(bytes, mvhd.at + 24) + movieGrowth));
    // The edit that shows the track grows with it.
    if (!edits.empty()) {
        const Box elst = child(bytes, edits[0], "elst");
        requireVersion0(bytes, elst);
        putBe32(bytes, elst.at + 16,
                static_cast<uint32_t>(be32(bytes, elst.at + 16) + movieGrowth));
    }
    writeAll(path, bytes);
}

}  // namespace velora::footage
