/*
 * Writes numbered pictures as raw 4:2:0, runs command line tools, and reads clips back as values a
 * test can compare. Reading is layered: probePictures opens the file and finds its picture stream,
 * openPictures adds a decoder, and decodePictures feeds it packets and passes each picture to a
 * callback that can stop early. Colour tags and shape come from the stream's description without
 * decoding pictures here. Picture counts and track lengths are asked of ffprobe through
 * runCommand, which throws when a command fails.
 */
#include "FootageClips.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "support/ClipReader.h"
#include "support/FFmpegHandles.h"
#include "support/FrameCode.h"
#include "support/PictureConverter.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace velora::footage {
namespace {

using fixtures::check;

// Tool output ends in a line break, which would get in the way of comparing or parsing it. Only
// the end is trimmed.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// FFmpeg's name lookups give null for values they do not know, and a std::string must not be built
// from null.
std::string nameOr(const char* name) {
    return name != nullptr ? name : "unknown";
}

}  // namespace

// Pictures follow one another with no header, each as Y, Cb, Cr, so whoever reads the file must be
// told size and format. A 5 x 3 picture takes 15 + 6 + 6 = 27 bytes. Painting happens in 4:4:4,
// and the chroma is thinned out while writing.
void writeRawPictures(const std::string& path, int count, int width, int height) {
    fixtures::FramePtr canvas = fixtures::allocFrame();
    canvas->format = AV_PIX_FMT_YUV444P;
    canvas->width = width;
    canvas->height = height;
    check(av_frame_get_buffer(canvas.get(), 0), "cannot allocate a picture");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // 4:2:0 chroma planes cover odd sides with a last half-used sample: (width + 1) / 2 of them.
    const int chromaWidth = (width + 1) / 2;
    std::vector<char> chroma(static_cast<size_t>(chromaWidth));
    for (int i = 0; i < count; ++i) {
        // One canvas serves all pictures, so its buffers must be writable again before each
        // painting.
        check(av_frame_make_writable(canvas.get()), "cannot write a picture");
        fixtures::paintFrame(*canvas, i, 0);
        for (int y = 0; y < height; ++y) {
            // Only `width` bytes of each row go out; the padding up to linesize would shift
            // everything after it.
            out.write(reinterpret_cast<const char*>(canvas->data[0] + y * canvas->linesize[0]),
                      width);
        }
        // 4:2:0 chroma: the top-left sample of each 2 x 2 block (the painting is smooth there).
        for (int plane = 1; plane <= 2; ++plane) {
            for (int y = 0; y < height; y += 2) {
                const uint8_t* row = canvas->data[plane] + y * canvas->linesize[plane];
                for (int x = 0; x < chromaWidth; ++x) {
                    // 2 * x stays inside the row for odd widths too: at width 5 there are 3 chroma
                    // samples, read from columns 0, 2 and 4.
                    chroma[static_cast<size_t>(x)] = static_cast<char>(row[2 * x]);
                }
                out.write(chroma.data(), static_cast<std::streamsize>(chroma.size()));
            }
        }
    }
    // Stream errors stick, so this one test also catches a file that could not be opened.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// The command goes through the shell, so callers quote their arguments. Error output is merged
// into the result, which puts a tool's complaint into the exception text.
std::string runCommand(const std::string& command) {
    // The deleter closes the pipe if collecting the output throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) {
        throw std::runtime_error("cannot run: " + command);
    }
    std::string output;
    std::array<char, 4096> buffer{};
    while (size_t read = fread(buffer.data(), 1, buffer.size(), pipe.get())) {
        output.append(buffer.data(), read);
    }
    // release() gives up ownership first, so the pipe is closed once and its exit status can be
    // read. A command ended by a signal fails WIFEXITED and counts as failed.
    const int status = pclose(pipe.release());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("failed: " + command + "\n" + output);
    }
    return output;
}

// Replaces each {name} by its value, pair after pair; names without a pair stay as they are. A
// later pair also fills placeholders that an earlier value brought in.
std::string fillIn(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        const std::string key = "{" + name + "}";
        // The search resumes behind the inserted value, so a value containing its own {name}
        // cannot loop forever.
        for (size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// Has ffprobe decode the whole track and count, instead of relying on a count stored in the file.
// std::stoi throws if the answer holds no number.
int ffmpegPictureCount(const std::string& path) {
    return std::stoi(trimmed(runCommand(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames "
        "-of csv=p=0 '" +
        path + "'")));
}

namespace {

// The file opened for its description, with its first picture track's index.
struct ProbedFile {
    fixtures::InputPtr input;
    int index = -1;
};

ProbedFile probePictures(const std::string& path) {
    // avformat_open_input needs a plain pointer to fill in; the owning handle takes it over once
    // the call has succeeded.
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "cannot open " + path);
    fixtures::InputPtr input(opened);
    // Reads ahead in the file where the header alone does not describe the streams fully.
    check(avformat_find_stream_info(input.get(), nullptr), "cannot read " + path);
    const int index =
        check(av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0),
              "no picture in " + path);
    return {std::move(input), index};
}

// The file and the decoder for one of its streams travel together, since decodePictures reads from
// the first and feeds the second.
struct OpenTrack {
    fixtures::InputPtr input;
    int index = -1;
    fixtures::CodecContextPtr decoder;
};

OpenTrack openPictures(const std::string& path) {
    ProbedFile probed = probePictures(path);
    OpenTrack track{std::move(probed.input), probed.index, nullptr};
    const AVStream& stream = *track.input->streams[track.index];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    track.decoder.reset(avcodec_alloc_context3(codec));
    // The decoder needs the stream's parameters, including its setup data, before it is opened.
    check(avcodec_parameters_to_context(track.decoder.get(), stream.codecpar),
          "cannot set up decoding");
    // Tells the decoder the unit of the packets' timestamps.
    track.decoder->pkt_timebase = stream.time_base;
    check(avcodec_open2(track.decoder.get(), codec, nullptr), "cannot open the decoder");
    return track;
}

// Hands every decoded picture to `onPicture` until it gives false.
template <typename OnPicture>
void decodePictures(OpenTrack& track, OnPicture onPicture) {
    fixtures::PacketPtr packet = fixtures::allocPacket();
    fixtures::FramePtr frame = fixtures::allocFrame();
    bool more = true;
    // One packet may yield no picture or several, because decoders hold pictures back for
    // reordering. Taking all that are ready makes room for the next packet; a nonzero result means
    // more input is needed or the end is reached.
    auto drain = [&] {
        while (more && avcodec_receive_frame(track.decoder.get(), frame.get()) == 0) {
            more = onPicture(*frame);
            // The picture is released right after the callback, which must therefore copy what it
            // wants to keep.
            av_frame_unref(frame.get());
        }
    };
    while (more && av_read_frame(track.input.get(), packet.get()) >= 0) {
        if (packet->stream_index == track.index) {
            avcodec_send_packet(track.decoder.get(), packet.get());
            drain();
        }
        av_packet_unref(packet.get());
    }
    // A null packet marks the end of input and makes the decoder hand out the pictures it still
    // holds; without it the last ones would be lost. If the callback has stopped, drain() does
    // nothing.
    avcodec_send_packet(track.decoder.get(), nullptr);
    drain();
}

// The picture as RGB, the way a player shows it (its range and matrix applied).
const AVFrame& toRgb(fixtures::PictureConverter& converter, const AVFrame& frame) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    // The YUVJ formats mean full range by themselves, even when the range tag is absent.
    const bool full = frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                      format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    // Anything not tagged BT.709, untagged pictures included, uses swscale's default matrix.
    const int* coefficients =
        sws_getCoefficients(frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT);
    return converter.convert(frame, [&](SwsContext& scaler) {
        // The output is full range; 0 and the two 1 << 16 values are neutral brightness, contrast
        // and saturation in 16.16 fixed point.
        sws_setColorspaceDetails(&scaler, coefficients, full ? 1 : 0, coefficients, 1, 0, 1 << 16,
                                 1 << 16);
    });
}

}  // namespace

// Gives each picture's painted index and its time in seconds. Suppose pictures leave the decoder
// with times 0, 0.08, 0.04: normally the last two swap places to follow their times, while with
// `decodeTimes` the pictures keep their order and receive 0, 0.04, 0.08.
std::vector<Picture> readPictures(const std::string& path, bool decodeTimes) {
    OpenTrack track = openPictures(path);
    const AVRational base = track.input->streams[track.index]->time_base;
    fixtures::PictureConverter toLuma(AV_PIX_FMT_GRAY8);
    const AVStream& stream = *track.input->streams[track.index];
    const AVRational rate =
        stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    // The length of one picture in stream ticks: at 25 pictures a second and a time base of
    // 1/12800 it is 512.
    const int64_t frameTicks = av_rescale_q(1, av_inv_q(rate), base);
    int64_t lastTicks = 0;
    std::vector<Picture> pictures;
    decodePictures(track, [&](const AVFrame& frame) {
        const AVFrame& luma = toLuma.convert(frame);
        int64_t ticks = frame.pts != AV_NOPTS_VALUE ? frame.pts : frame.best_effort_timestamp;
        if (ticks == AV_NOPTS_VALUE) {
            ticks = lastTicks + frameTicks;  // ffmpeg's way: after the picture before
        }
        lastTicks = ticks;
        pictures.push_back(
            {fixtures::readFrameIndex(luma.data[0], luma.linesize[0], luma.width, luma.height),
             static_cast<double>(ticks) * av_q2d(base)});
        return true;
    });
    if (decodeTimes) {
        std::vector<double> times;
        for (const Picture& picture : pictures) {
            times.push_back(picture.seconds);
        }
        // Sorts the times apart from the pictures, then deals them out in decoder output order.
        std::sort(times.begin(), times.end());
        for (size_t i = 0; i < pictures.size(); ++i) {
            pictures[i].seconds = times[i];
        }
        return pictures;
    }
    // The stable sort keeps pictures with equal times in the order they were decoded.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const Picture& a, const Picture& b) { return a.seconds < b.seconds; });
    return pictures;
}

ColourTags readColourTags(const std::string& path) {
    const auto [input, index] = probePictures(path);
    // Refers into the file held by `input`; the names are copied into strings before that closes.
    const AVCodecParameters& p = *input->streams[index]->codecpar;
    return {nameOr(av_color_primaries_name(p.color_primaries)),
            nameOr(av_color_transfer_name(p.color_trc)), nameOr(av_color_space_name(p.color_space)),
            nameOr(av_color_range_name(p.color_range))};
}

// Works out how a player would show the picture: turn, mirror and aspect. Without a display
// matrix, turn and mirror keep the defaults of Shape.
Shape readShape(const std::string& path) {
    const auto [input, index] = probePictures(path);
    const AVStream& stream = *input->streams[index];
    Shape shape;
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix != nullptr) {
        // Works on a copy, because the flip below changes the matrix in place.
        int32_t turn[9];
        std::copy(matrix, matrix + 9, turn);
        // A mirror negates the first column (x → −x after the turn).
        shape.mirrored = static_cast<double>(matrix[0]) * matrix[4] -
                             static_cast<double>(matrix[1]) * matrix[3] <
                         0;
        // The mirror is taken out first, so that the angle read next is that of a pure turn.
        if (shape.mirrored) {
            av_display_matrix_flip(turn, 1, 0);
        }
        // FFmpeg gives the angle counterclockwise, hence the minus. The remainder steps bring it
        // into 0 to 359: -90 becomes 270.
        const long degrees = std::lround(-av_display_rotation_get(turn));
        shape.clockwiseDegrees = static_cast<int>(((degrees % 360) + 360) % 360);
    }
    // The container's pixel aspect goes before the codec's; if neither is set, pixels count as
    // square.
    AVRational pixel = stream.sample_aspect_ratio.num > 0 ? stream.sample_aspect_ratio
                                                          : stream.codecpar->sample_aspect_ratio;
    const double pixelAspect = pixel.num > 0 && pixel.den > 0 ? av_q2d(pixel) : 1.0;
    // 1440 x 1080 with 4:3 pixels gives 1440 * 1.333 / 1080 = 1.778. The max avoids dividing by a
    // height of 0.
    shape.displayAspect =
        stream.codecpar->width * pixelAspect / std::max(1, stream.codecpar->height);
    // A quarter turn swaps the sides, so 1.778 becomes 0.5625.
    if (shape.clockwiseDegrees % 180 != 0) {
        shape.displayAspect = 1.0 / shape.displayAspect;
    }
    return shape;
}

TrackLengths readTrackLengths(const std::string& path) {
    auto lengthOf = [&](const char* track) {
        const std::string text =
            trimmed(runCommand(std::string("ffprobe -v error -select_streams ") + track +
                               ":0 -show_entries stream=duration -of csv=p=0 '" + path + "'"));
        // A missing track prints nothing and an unknown duration prints N/A; both give 0.
        return text.empty() || text.rfind("N/A", 0) == 0 ? 0.0 : std::stod(text);
    };
    return {lengthOf("v"), lengthOf("a")};
}

PictureLevels readLevels(const std::string& path) {
    OpenTrack track = openPictures(path);
    PictureLevels levels;
    fixtures::PictureConverter converter(AV_PIX_FMT_RGB24);
    decodePictures(track, [&](const AVFrame& frame) {
        const AVFrame& rgb = toRgb(converter, frame);
        // The green of the middle of the first and the last block of the code band.
        auto levelAt = [&](int block) {
            // The centre of a block, multiplied out before dividing to keep rounding small. With 8
            // blocks on 160 pixels, block 0 would be read at 10 and block 7 at 150.
            const int x = (2 * block + 1) * frame.width / (2 * fixtures::kCodeBlocks);
            return rgb.data[0][static_cast<ptrdiff_t>(frame.height / 2) * rgb.linesize[0] + x * 3 +
                               1] /
                   255.0;
        };
        levels = {levelAt(0), levelAt(fixtures::kCodeBlocks - 1)};
        // The first picture is enough, so decoding stops here. If none decodes, `levels` keeps its
        // defaults.
        return false;
    });
    return levels;
}

}  // namespace velora::footage
