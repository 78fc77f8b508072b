/*
 * Turns sound MP4 files into damaged or unusual ones for tests, in three ways: cutting a copy
 * short, remuxing with some or all packets left out, and overwriting header fields in place. The
 * in-place edits share one path: the whole file is read into memory, its box tree is walked, a
 * callback changes the boxes it recognises, and the buffer is written back. They replace
 * fixed-width fields only, so no box moves and offsets stored elsewhere in the file still hold.
 * Failures surface as exceptions.
 */
#include "MovieDamage.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace velora::hostile {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// `count` must not exceed `bytes.size()`, since the write reads straight from the buffer.
void writeAll(const std::string& path, const Bytes& bytes, size_t count) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Big-endian, as MP4 stores its numbers: 00 00 01 40 gives 320. `at()` throws std::out_of_range
// when a field runs past the end of the file.
uint32_t read32(const Bytes& bytes, size_t at) {
    return uint32_t{bytes.at(at)} << 24 | uint32_t{bytes.at(at + 1)} << 16 |
           uint32_t{bytes.at(at + 2)} << 8 | uint32_t{bytes.at(at + 3)};
}

void write32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

void write16(Bytes& bytes, size_t at, uint16_t value) {
    bytes.at(at) = static_cast<uint8_t>(value >> 8);
    bytes.at(at + 1) = static_cast<uint8_t>(value);
}

// One box's payload: where it starts in the file and how long it is.
struct Box {
    std::string type;
    // Counted from the start of the file and past the box header, so patches can add field offsets
    // to it directly.
    size_t payload;
    size_t size;
    int track;  // 0-based index of the enclosing trak, -1 outside one
};

// Calls `visit` for every box inside the movie's containers, depth first.
void walk(const Bytes& bytes, size_t begin, size_t end, int track,
          const std::function<void(const Box&)>& visit) {
    // Boxes whose payload is nothing but child boxes. stsd stays out because a version and an
    // entry count precede its entries; it is visited as a leaf.
    static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "edts"};
    int tracksSeen = 0;
    size_t at = begin;
    while (at + 8 <= end) {
        uint64_t size = read32(bytes, at);
        std::string type(bytes.begin() + static_cast<long>(at) + 4,
                         bytes.begin() + static_cast<long>(at) + 8);
        size_t header = 8;
        if (size == 1) {
            // A 32-bit size of 1 means the real size follows the type as 64 bits, which makes the
            // header 16 bytes long.
            size = uint64_t{read32(bytes, at + 8)} << 32 | read32(bytes, at + 12);
            header = 16;
        } else if (size == 0) {
            // Size 0 means the box runs to the end of the enclosing range.
            size = end - at;
        }
        // A size below the header would make the payload length wrap around.
        if (size < header || at + size > end) {
            throw std::runtime_error("malformed box " + type);
        }
        // The first trak gets 0, the next 1; boxes inside inherit the number through the recursive
        // call.
        const int boxTrack = type == "trak" ? tracksSeen++ : track;
        visit({type, at + header, size - header, boxTrack});
        for (const char* container : kContainers) {
            if (type == container) {
                walk(bytes, at + header, at + size, boxTrack, visit);
            }
        }
        at += size;
    }
}

// Patches the file in place through `patch`, which sees every box.
void patchBoxes(const std::string& path, const std::function<void(Bytes&, const Box&)>& patch) {
    Bytes bytes = readAll(path);
    // The walk reads the same buffer that `patch` changes, so a patch must neither resize it nor
    // touch box headers. If one throws, the file on disk is still untouched.
    walk(bytes, 0, bytes.size(), -1, [&](const Box& box) { patch(bytes, box); });
    writeAll(path, bytes, bytes.size());
}

// Multiplies the duration of a version-0 full box laid out as version and flags, creation and
// modification times, `extraWords` other words, then the duration.
void scaleDuration(Bytes& bytes, const Box& box, int extraWords, uint32_t factor) {
    // Version 1 stores times and duration in 64 bits, so the offset below would be wrong.
    if (bytes.at(box.payload) != 0) {
        throw std::runtime_error(box.type + " version 1 is not handled");
    }
    // With one extra word the duration is at payload + 16, with two at payload + 20.
    const size_t at = box.payload + 4 + 8 + 4 * static_cast<size_t>(extraWords);
    write32(bytes, at, read32(bytes, at) * factor);
}

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const {
        // `pb` is still null if setup failed before the output file was opened.
        if (context->pb) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};

void check(int status, const std::string& what) {
    if (status < 0) {
        throw std::runtime_error(what + " failed");
    }
}

}  // namespace

// `fraction` must lie between 0 and 1; 0.5 of 1001 bytes keeps 500.
void truncateCopy(const std::string& from, const std::string& to, double fraction) {
    Bytes bytes = readAll(from);
    writeAll(to, bytes, static_cast<size_t>(static_cast<double>(bytes.size()) * fraction));
}

// Copies packets without re-encoding. Every input stream is declared in the output whatever `kept`
// says, so dropped streams remain as tracks without samples, and one stream index serves both
// files.
void remuxMp4(const std::string& from, const std::string& to, KeptSamples kept) {
    AVFormatContext* rawInput = nullptr;
    check(avformat_open_input(&rawInput, from.c_str(), nullptr, nullptr), "open " + from);
    std::unique_ptr<AVFormatContext, InputCloser> input(rawInput);
    check(avformat_find_stream_info(input.get(), nullptr), "probe " + from);
    AVFormatContext* rawOutput = nullptr;
    check(avformat_alloc_output_context2(&rawOutput, nullptr, "mp4", to.c_str()), "mp4 muxer");
    std::unique_ptr<AVFormatContext, OutputCloser> output(rawOutput);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        check(stream ? 0 : -1, "new stream");
        check(avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar), "copy");
        // Zero lets the mp4 muxer pick its own tag; one carried over from another container may be
        // refused.
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[i]->time_base;
    }
    check(avio_open(&output->pb, to.c_str(), AVIO_FLAG_WRITE), "open " + to);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    // The status is kept so that the options are freed before `check` can throw.
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    check(header, "header of " + to);
    AVPacket* packet = av_packet_alloc();
    while (kept != KeptSamples::none && av_read_frame(input.get(), packet) >= 0) {
        if (kept == KeptSamples::pictureOnly &&
            input->streams[packet->stream_index]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            av_packet_unref(packet);
            continue;
        }
        // Writing the header may have changed the output time base, so the timestamps are
        // converted from one to the other.
        av_packet_rescale_ts(packet, input->streams[packet->stream_index]->time_base,
                             output->streams[packet->stream_index]->time_base);
        packet->pos = -1;
        const int written = av_interleaved_write_frame(output.get(), packet);
        av_packet_unref(packet);
        // The packet is a raw pointer, so it has to be freed by hand before throwing.
        if (written < 0) {
            av_packet_free(&packet);
            throw std::runtime_error("writing " + to + " failed");
        }
    }
    av_packet_free(&packet);
    check(av_write_trailer(output.get()), "trailer of " + to);
}

// The sample tables keep their values, so the declared length no longer agrees with them: factor
// 10 makes a 3 second movie claim 30.
void scaleDeclaredDurations(const std::string& path, uint32_t factor) {
    patchBoxes(path, [factor](Bytes& bytes, const Box& box) {
        if (box.type == "mvhd") {
            scaleDuration(bytes, box, 1, factor);  // after the time scale
        } else if (box.type == "tkhd") {
            scaleDuration(bytes, box, 2, factor);  // after the track id and a reserved word
        } else if (box.type == "mdhd") {
            scaleDuration(bytes, box, 1, factor);
        }
    });
}

void overstateSampleSizes(const std::string& path, uint32_t bytesPerSample) {
    patchBoxes(path, [bytesPerSample](Bytes& bytes, const Box& box) {
        if (box.type != "stsz" || box.track != 0) {
            return;
        }
        // The payload holds version and flags, a common size, the count, then one size per sample
        // from byte 12. This relies on the common size being 0, as otherwise no table follows.
        const uint32_t count = read32(bytes, box.payload + 8);
        // Odd indexes only, so the first sample keeps its true size: with 5 samples, entries 1 and
        // 3 change.
        for (uint32_t i = 1; i < count; i += 2) {
            write32(bytes, box.payload + 12 + 4 * size_t{i}, bytesPerSample);
        }
    });
}

// Expects the first track to be the video. Only the container's figures change; the coded frames
// keep their own size.
void declareFrameSize(const std::string& path, uint16_t width, uint16_t height) {
    patchBoxes(path, [width, height](Bytes& bytes, const Box& box) {
        if (box.track != 0) {
            return;
        }
        if (box.type == "tkhd") {  // 16.16 fixed point, the last two words of the box
            write32(bytes, box.payload + box.size - 8, uint32_t{width} << 16);
            write32(bytes, box.payload + box.size - 4, uint32_t{height} << 16);
        } else if (box.type == "stsd") {
            // The first sample entry: size, format, 6 reserved, data reference, 16 pre-defined.
            const size_t entry = box.payload + 8;
            // 4 + 4 + 6 + 2 + 16 bytes come before the width, hence 32.
            write16(bytes, entry + 32, width);
            write16(bytes, entry + 34, height);
        }
    });
}

}  // namespace velora::hostile
