// Every tool of velora-cli over clips that other programs made (the ffmpeg command line with
// settings unlike our own, GStreamer's encoders and muxers): every picture that ffmpeg decodes
// from the clip is in each result exactly once, in its order, at its time, with the clip's colour;
// a tool that cannot take a clip says why in one line. The pictures carry their index in their
// pixels, so each result can be read back picture by picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>

#include "CliProcess.h"
#include "FootageClips.h"
#include "Mp4Rewrites.h"
#include "ReorderDepth.h"
#include "support/ClipReader.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/log.h>
}

namespace fs = std::filesystem;
using namespace velora::footage;
using velora::fixtures::ScratchDir;

namespace {

constexpr double kTrimStart = 0.5;
constexpr double kTrimEnd = 1.5;

// A clip made by another program from raw pictures {pictures} ({size} at {rate} per second,
// {seconds} long) into {output}.
struct FootageFile {
    const char* name;  // its extension picks the container
    std::string command;
    int frameRate = 25;
    int width = 160;
    int height = 120;
    double seconds = 2.0;
    bool hasSound = true;
    std::function<void(const std::string& path)> afterwards = nullptr;
    double soundSeconds = 0;     // {soundSeconds}: as long as the pictures when 0
    bool checksLengths = false;  // each result track as long as the clip's, scaled by the tool
    bool decodeTimes = false;    // its packets carry decode times as presentation times
    bool atDoubleSpeed = false;  // also through the tools that only some clips need
    bool trims = true;           // false: its trim is held to account by its own rows
};

const std::string kFfmpeg =
    "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt yuv420p -s {size} -r {rate} -i {pictures} ";
const std::string kSine =
    "-f lavfi -i sine=frequency=440:sample_rate=48000:duration={soundSeconds} ";
const std::string kGstPictures =
    "gst-launch-1.0 -q -e filesrc location={pictures} ! rawvideoparse width={width} "
    "height={height} format=i420 framerate={rate}/1 ! ";
const std::string kGstSound =
    " audiotestsrc freq=440 samplesperbuffer=480 num-buffers={soundBuffers} ! "
    "audio/x-raw,rate=48000,channels=2 ! audioconvert ! ";

// A clip of `seconds` whose display matrix the recorder set to `matrix`.
FootageFile turnedClip(const char* name, std::array<int32_t, 9> matrix) {
    FootageFile file{name, kFfmpeg + kSine + "-c:v libx264 -preset veryfast -c:a aac {output}"};
    file.seconds = 1.0;
    file.afterwards = [matrix](const std::string& path) { setMp4DisplayMatrix(path, matrix); };
    file.checksLengths = true;
    return file;
}

std::array<int32_t, 9> turnMatrix(int clockwiseDegrees, bool mirrored) {
    std::array<int32_t, 9> matrix{};
    av_display_rotation_set(matrix.data(), clockwiseDegrees);
    if (mirrored) {
        av_display_matrix_flip(matrix.data(), 1, 0);
    }
    return matrix;
}

// A clip of odd length: `seconds` of pictures and `soundSeconds` of sound.
FootageFile shortClip(const char* name, double seconds, double soundSeconds,
                      const std::string& pictureOptions = "") {
    FootageFile file{name, kFfmpeg + kSine + pictureOptions +
                               " -c:v libx264 -preset veryfast -c:a aac {output}"};
    file.seconds = seconds;
    file.soundSeconds = soundSeconds;
    file.checksLengths = true;
    return file;
}

// A second of pictures of an odd size, which 4:2:0 H.264 cannot hold: encoded as other programs
// write such clips (4:4:4 H.264, MPEG-4 Part 2, Motion JPEG).
FootageFile oddSizedClip(const char* name, int width, int height, const std::string& encoding) {
    FootageFile file{name, kFfmpeg + kSine + encoding + " {output}"};
    file.width = width;
    file.height = height;
    file.seconds = 1.0;
    file.checksLengths = true;
    return file;
}

const std::string kH264FourFourFour = "-pix_fmt yuv444p -c:v libx264 -preset veryfast -c:a aac";

FootageFile oddSizedTurnedClip() {
    FootageFile file = oddSizedClip("odd-size-turned-90.mp4", 157, 117, kH264FourFourFour);
    file.afterwards = [](const std::string& path) {
        setMp4DisplayMatrix(path, turnMatrix(90, false));
    };
    return file;
}

// 30 pictures a second in a container that rounds their times (Matroska's milliseconds, 90 kHz
// ticks made from them), also at twice the speed, where they come 16.5 and 17 ms apart.
FootageFile roundedTimesClip(const char* name, const std::string& command, double seconds = 3.0) {
    FootageFile file{name, command, 30};
    file.seconds = seconds;
    file.atDoubleSpeed = true;
    return file;
}

// GStreamer's x264 pictures in Matroska, remuxed into MPEG-TS by the ffmpeg command line: 90 kHz
// times 2970 and 3060 ticks apart.
std::string jitteryTransportCommand(int keyInterval) {
    return kGstPictures + "x264enc bframes=2 key-int-max=" + std::to_string(keyInterval) +
           " speed-preset=veryfast ! matroskamux name=mux ! filesink location={output}.mkv" +
           kGstSound +
           "avenc_aac ! aacparse ! mux. && ffmpeg -nostdin -v error -y -i {output}.mkv -c copy "
           "-f mpegts {output}";
}

FootageFile jitteryTransportStream(const char* name, int keyInterval, double seconds) {
    FootageFile file = roundedTimesClip(name, jitteryTransportCommand(keyInterval), seconds);
    // Trims of H.264 in MPEG-TS have rows of their own (h264-one-key-aac.ts and the next): at
    // these millisecond-made times a picture falls on the trim's end to the tick.
    file.trims = false;
    return file;
}

// An H.264 MP4 with B-pictures whose packets carry their decode times as presentation times, as
// OpenCV's writer makes them.
FootageFile decodeTimesClip() {
    FootageFile file{"h264-bframes-decode-times.mp4",
                     kFfmpeg + kSine +
                         "-c:v libx264 -x264-params b-adapt=0:bframes=2 -c:a aac {output}.mp4 && "
                         "ffmpeg -nostdin -v error -y -i {output}.mp4 -c copy -bsf:v "
                         "setts=pts=DTS-STARTDTS:dts=DTS-STARTDTS -use_editlist 0 {output}",
                     30};
    file.decodeTimes = true;
    return file;
}

// A phone's clip: H.264 at an uneven rhythm on a 90 kHz clock, turned 90°, whose last picture
// lasts nothing (the track ends where that picture starts).
FootageFile phoneClip() {
    FootageFile file{"phone-uneven-turned-90.mp4",
                     kFfmpeg + kSine +
                         "-vf \"settb=1/90000,setpts='(N/30+0.003*sin(N*1.7))/TB'\" -fps_mode vfr "
                         "-enc_time_base 1/90000 -video_track_timescale 90000 -c:v libx264 "
                         "-preset veryfast -c:a aac {output}",
                     30};
    file.seconds = 110 / 30.0;
    file.checksLengths = true;
    file.afterwards = [](const std::string& path) {
        setMp4DisplayMatrix(path, turnMatrix(90, false));
        claimMp4LastSampleSeconds(path, 0);
    };
    return file;
}

std::vector<FootageFile> footageFiles() {
    return {
        {"xvid-packed-bframes-ac3.avi",
         kFfmpeg + kSine + "-c:v libxvid -bf 2 -q:v 3 -c:a ac3 -b:a 96k {output}"},
        {"mpeg4-bframes-mp3.avi",
         kFfmpeg + kSine + "-c:v mpeg4 -bf 2 -q:v 3 -vtag DX50 -c:a libmp3lame -b:a 96k {output}"},
        {"msmpeg4-mp2.avi", kFfmpeg + kSine + "-c:v msmpeg4 -q:v 2 -c:a mp2 {output}", 25, 320,
         240},
        {"mjpeg-pcm.avi", kFfmpeg + kSine + "-c:v mjpeg -q:v 3 -c:a pcm_s16le {output}"},
        {"cinepak-pcm-u8.avi", kFfmpeg + kSine + "-c:v cinepak -c:a pcm_u8 {output}"},
        {"mpeg2-mp2.ts",
         kFfmpeg + kSine + "-c:v mpeg2video -bf 2 -q:v 3 -c:a mp2 -f mpegts {output}"},
        {"mpeg2-ac3.mpg",
         kFfmpeg + kSine + "-c:v mpeg2video -bf 2 -q:v 3 -c:a ac3 -f vob {output}"},
        {"h264-open-gop-eac3.mkv",
         kFfmpeg + kSine +
             "-c:v libx264 -preset veryfast -x264-params open-gop=1:keyint=20:bframes=3 "
             "-c:a eac3 {output}"},
        {"h264-full-range.mp4",
         kFfmpeg + kSine +
             "-vf scale=in_range=tv:out_range=pc,format=yuv420p -color_range pc "
             "-colorspace bt709 -color_primaries bt709 -color_trc bt709 -c:v libx264 "
             "-preset veryfast -c:a aac {output}"},
        {"hevc-hlg-10bit.mp4",
         kFfmpeg + kSine +
             "-vf format=yuv420p10le -c:v libx265 -preset superfast -x265-params "
             "log-level=error:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc "
             "-color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -tag:v hvc1 "
             "-c:a aac {output}",
         30},
        {"hevc-pq-10bit.mp4",
         kFfmpeg + kSine +
             "-vf format=yuv420p10le -c:v libx265 -preset superfast -x265-params "
             "log-level=error:colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc "
             "-color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc -tag:v hvc1 "
             "-c:a aac {output}",
         30, 160, 120, 1.0},
        // The decoder hands pictures back as soon as they are decoded, out of time order.
        {"hevc-under-declared-reorder.mp4",
         kFfmpeg + kSine +
             "-c:v libx265 -preset superfast -x265-params "
             "log-level=error:bframes=4:b-pyramid=1:b-adapt=0:keyint=30 -tag:v hvc1 -c:a aac "
             "{output}",
         30, 160, 120, 2.0, true,
         [](const std::string& path) { declareHevcReorderDepth(path, 0); }},
        {"dv-pal.avi",
         kFfmpeg + kSine +
             "-c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ar 48000 -ac 2 -t {seconds} {output}",
         25, 720, 576, 0.8},
        {"gst-x264-aac.mp4",
         kGstPictures +
             "x264enc bframes=2 key-int-max=25 speed-preset=veryfast ! mp4mux name=mux "
             "! filesink location={output}" +
             kGstSound + "avenc_aac ! aacparse ! mux."},
        // H.264 in MPEG-TS seeks by timestamps alone, landing between key pictures: one key
        // picture in all, and one a second.
        {"h264-one-key-aac.ts",
         kFfmpeg + kSine +
             "-c:v libx264 -preset veryfast -x264-params keyint=infinite:scenecut=0 -c:a aac "
             "-f mpegts {output}",
         30},
        {"h264-key-each-second-aac.ts",
         kFfmpeg + kSine +
             "-c:v libx264 -preset veryfast -x264-params keyint=30:min-keyint=30:scenecut=0 "
             "-c:a aac -f mpegts {output}",
         30},
        {"gst-jpeg-pcm.avi", kGstPictures +
                                 "jpegenc ! avimux name=mux ! filesink location={output}" +
                                 kGstSound + "audio/x-raw,format=S16LE ! mux."},
        {"gst-vp8-vorbis.mkv",
         kGstPictures + "vp8enc deadline=1 ! matroskamux name=mux ! filesink location={output}" +
             kGstSound + "vorbisenc ! mux."},
        // Odd shapes: phones turn (and front cameras mirror) by the display matrix; stretched
        // pixels; odd sizes; a single picture, a blink; sound far longer or shorter.
        turnedClip("turned-90.mp4", turnMatrix(90, false)),
        turnedClip("turned-180.mp4", turnMatrix(180, false)),
        turnedClip("turned-270.mp4", turnMatrix(270, false)),
        turnedClip("mirrored.mp4", turnMatrix(0, true)),
        turnedClip("mirrored-turned-90.mp4", turnMatrix(90, true)),
        shortClip("stretched-pixels.mp4", 1.0, 1.0, "-vf setsar=4/3"),
        shortClip("unaligned-size.mp4", 1.0, 1.0, "-vf scale=150:106,setsar=1"),
        oddSizedClip("odd-size-h264-444.mp4", 157, 117, kH264FourFourFour),
        oddSizedClip("odd-size-mpeg4-mp3.avi", 161, 91,
                     "-c:v mpeg4 -q:v 3 -c:a libmp3lame -b:a 96k"),
        oddSizedClip("odd-size-mjpeg-422.avi", 161, 91,
                     "-pix_fmt yuvj422p -c:v mjpeg -q:v 3 -c:a pcm_s16le"),
        oddSizedTurnedClip(),
        shortClip("one-picture.mp4", 0.04, 0.04),
        shortClip("blink.mp4", 0.4, 0.4),
        shortClip("sound-3s-longer.mp4", 1.0, 4.0),
        shortClip("sound-2s-shorter.mp4", 2.5, 0.5),
        decodeTimesClip(),
        roundedTimesClip("gst-vp8-vorbis-30fps.webm",
                         kGstPictures +
                             "vp8enc deadline=1 ! webmmux name=mux ! filesink location={output}" +
                             kGstSound + "vorbisenc ! mux."),
        roundedTimesClip("gst-vp8-vorbis-30fps.mkv",
                         kGstPictures +
                             "vp8enc deadline=1 ! matroskamux name=mux ! filesink "
                             "location={output}" +
                             kGstSound + "vorbisenc ! mux."),
        jitteryTransportStream("gst-x264-aac-jitter.ts", 30, 3.0),
        jitteryTransportStream("gst-x264-aac-20s.ts", 300, 20.0),
        phoneClip(),
    };
}

// What a tool is run with, and what its result must show of the clip's pictures.
enum class Expect { everyPicture, reversed, trimmed, none };

struct Tool {
    const char* name;
    std::function<std::vector<std::string>(const std::string& in, const std::string& out,
                                           const std::string& music)>
        arguments;
    Expect pictures;
    double timeScale;                // result time per clip time
    bool keepsLevels = true;         // false for a colour filter, which changes them on purpose
    bool onlyAtDoubleSpeed = false;  // run on the clips that ask for it (atDoubleSpeed)
};

const std::vector<Tool>& tools() {
    static const std::vector<Tool> all = {
        {"probe",
         [](const std::string& in, const std::string&, const std::string&) {
             return std::vector<std::string>{"probe", in};
         },
         Expect::none, 1},
        {"speed",
         [](const std::string& in, const std::string& out, const std::string&) {
             return std::vector<std::string>{"speed", "0.5", in, "-o", out};
         },
         Expect::everyPicture, 2},
        {"speed-2",
         [](const std::string& in, const std::string& out, const std::string&) {
             return std::vector<std::string>{"speed", "2", in, "-o", out};
         },
         Expect::everyPicture, 0.5, true, true},
        {"reverse",
         [](const std::string& in, const std::string& out, const std::string&) {
             return std::vector<std::string>{"reverse", in, "-o", out};
         },
         Expect::reversed, 1},
        {"trim",
         [](const std::string& in, const std::string& out, const std::string&) {
             std::vector<std::string> words = velora::hostile::trimWords(in, "0.5", "1.5");
             words.insert(words.end(), {"-o", out});
             return words;
         },
         Expect::trimmed, 1},
        {"filter",
         [](const std::string& in, const std::string& out, const std::string&) {
             return std::vector<std::string>{"filter", "Noir", in, "-o", out};
         },
         Expect::everyPicture, 1, false},
        {"music",
         [](const std::string& in, const std::string& out, const std::string& music) {
             return std::vector<std::string>{"music", in, "--track", music, "-o", out};
         },
         Expect::everyPicture, 1},
    };
    return all;
}

// The clip as ffmpeg decodes it: its pictures in presentation order.
struct Source {
    std::vector<Picture> pictures;
    double originSeconds = 0;  // the clip's zero in file time: where its earliest track starts
    int ffmpegCount = 0;
    ColourTags colour;
    PictureLevels levels;
    Shape shape;
    TrackLengths lengths;
    double soundSpan = 0;  // from the sound's first loud sample to its last, as ffmpeg decodes it
};

// The seconds from a file's first loud sound sample to its last (the sines are loud throughout),
// as the ffmpeg command line decodes its first sound track; 0 without a loud one.
double soundSpanOf(const std::string& path) {
    const std::string raw = runCommand("ffmpeg -nostdin -v quiet -i '" + path +
                                       "' -map 0:a:0 -ac 1 -ar 48000 -f f32le -");
    constexpr float kLoud = 0.05f;
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    auto loud = [](float sample) { return std::abs(sample) > kLoud; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end()) {
        return 0;
    }
    return static_cast<double>((samples.rend() - last) - (first - samples.begin())) / 48000.0;
}

struct Cell {
    std::string summary;
    std::vector<std::string> faults;
};

std::string describe(const std::vector<int>& indices) {
    std::ostringstream text;
    for (size_t i = 0; i < indices.size(); ++i) {
        text << (i ? " " : "") << indices[i];
    }
    return text.str();
}

std::vector<int> indicesOf(const std::vector<Picture>& pictures) {
    std::vector<int> indices;
    for (const Picture& picture : pictures) {
        indices.push_back(picture.index);
    }
    return indices;
}

void checkPictures(const Source& source, const Tool& tool, const std::vector<Picture>& result,
                   Cell& cell) {
    std::vector<Picture> expected = source.pictures;
    if (tool.pictures == Expect::reversed) {
        std::reverse(expected.begin(), expected.end());
    }
    const std::vector<int> got = indicesOf(result);
    std::vector<int> want = indicesOf(expected);
    if (tool.pictures == Expect::trimmed) {
        // The pictures from the one on screen at the start (or the next) to the last before the
        // end, each once.
        const double origin = source.originSeconds;
        auto at = [&](const Picture& picture) { return picture.seconds - origin; };
        auto first = std::find_if(expected.begin(), expected.end(),
                                  [&](const Picture& p) { return at(p) > kTrimStart + 1e-6; });
        auto end = std::find_if(expected.begin(), expected.end(),
                                [&](const Picture& p) { return at(p) >= kTrimEnd - 1e-6; });
        if (first != expected.begin() && !got.empty() && got.front() == (first - 1)->index) {
            --first;
        }
        expected.assign(first, end);
        want = indicesOf(expected);
    }
    if (got != want) {
        cell.faults.push_back("pictures " + describe(got) + ", not " + describe(want));
        return;
    }
    // Times: each picture where the clip shows it, scaled by the tool, within half a picture. A
    // reversal keeps the clip's sequence of picture times and runs the pictures backwards through
    // it, so an uneven rhythm (a picture held longer) stays where the clip has it.
    const std::vector<Picture>& slots =
        tool.pictures == Expect::reversed ? source.pictures : expected;
    const double tolerance = 0.5 * tool.timeScale *
                             (source.pictures.back().seconds - source.pictures.front().seconds) /
                             std::max<double>(1, static_cast<double>(source.pictures.size() - 1));
    for (size_t k = 1; k < result.size(); ++k) {
        const double step = result[k].seconds - result[0].seconds;
        const double wantStep = std::abs(slots[k].seconds - slots[0].seconds) * tool.timeScale;
        if (std::abs(step - wantStep) > tolerance) {
            cell.faults.push_back("picture " + std::to_string(got[k]) + " at " +
                                  std::to_string(step) + " s after the first, not " +
                                  std::to_string(wantStep));
            return;
        }
    }
}

void checkColour(const Source& source, const Tool& tool, const std::string& output, Cell& cell) {
    const ColourTags tags = readColourTags(output);
    auto same = [&](const char* what, const std::string& from, const std::string& to) {
        if (from != "unknown" && from != to) {
            cell.faults.push_back(std::string(what) + " " + to + ", the clip's " + from);
        }
    };
    same("primaries", source.colour.primaries, tags.primaries);
    same("transfer", source.colour.transfer, tags.transfer);
    same("matrix", source.colour.matrix, tags.matrix);
    const PictureLevels levels = readLevels(output);
    if (tool.keepsLevels && (std::abs(levels.white - source.levels.white) > 0.05 ||
                             std::abs(levels.black - source.levels.black) > 0.05)) {
        std::ostringstream text;
        text << std::setprecision(3) << "levels white " << levels.white << " black " << levels.black
             << ", the clip's " << source.levels.white << " " << source.levels.black;
        cell.faults.push_back(text.str());
    }
}

// Shown the way the clip is: turned, mirrored and as wide as it (within 1 %: an odd side is
// encoded one pixel longer).
void checkShape(const Source& source, const std::string& output, Cell& cell) {
    const Shape shape = readShape(output);
    if (shape.clockwiseDegrees != source.shape.clockwiseDegrees ||
        shape.mirrored != source.shape.mirrored ||
        std::abs(shape.displayAspect / source.shape.displayAspect - 1) > 0.01) {
        std::ostringstream text;
        text << std::setprecision(3) << "shown turned " << shape.clockwiseDegrees
             << (shape.mirrored ? " mirrored" : "") << " at " << shape.displayAspect
             << ":1, the clip " << source.shape.clockwiseDegrees
             << (source.shape.mirrored ? " mirrored" : "") << " at " << source.shape.displayAspect
             << ":1";
        cell.faults.push_back(text.str());
    }
}

// Each track at least as long as the clip's own, scaled by the tool, and no longer than the clip
// (a track shorter than the other is held or filled to the clip's end); the music tool's sound as
// long as its pictures, the reversed sound no longer than the pictures.
void checkLengths(const Source& source, const Tool& tool, const std::string& output, Cell& cell) {
    if (tool.pictures == Expect::trimmed) {
        return;
    }
    const TrackLengths lengths = readTrackLengths(output);
    const double clip = std::max(source.lengths.pictureSeconds, source.lengths.soundSeconds);
    const double tolerance = 0.1 * tool.timeScale;
    auto within = [&](double seconds, double least, double most) {
        return seconds > least * tool.timeScale - tolerance &&
               seconds < most * tool.timeScale + tolerance;
    };
    const std::string name = tool.name;
    const double pictures = source.lengths.pictureSeconds;
    const double sound = source.lengths.soundSeconds;
    const bool soundRight =
        name == "music"     ? std::abs(lengths.soundSeconds - lengths.pictureSeconds) < tolerance
        : name == "reverse" ? within(lengths.soundSeconds, std::min(sound, pictures), clip)
                            : within(lengths.soundSeconds, sound, clip);
    if (!within(lengths.pictureSeconds, pictures, clip) || !soundRight) {
        std::ostringstream text;
        text << std::setprecision(3) << "pictures " << lengths.pictureSeconds << " s, sound "
             << lengths.soundSeconds << " s, of the clip's " << pictures << " and " << sound;
        cell.faults.push_back(text.str());
    }
}

// The reversed sound holds all of the clip's that ffmpeg decodes, as far as the pictures go,
// within one sound frame.
void checkReversedSound(const Source& source, const std::string& output, Cell& cell) {
    constexpr double kFrameSeconds = 0.03;
    // The pictures' span: from the first to the end of the last, one interval on.
    const std::vector<Picture>& pictures = source.pictures;
    const double interval = (pictures.back().seconds - pictures.front().seconds) /
                            std::max<double>(1, static_cast<double>(pictures.size() - 1));
    const double want = std::min(
        source.soundSpan, std::max(source.lengths.pictureSeconds,
                                   pictures.back().seconds - pictures.front().seconds + interval));
    const double got = soundSpanOf(output);
    if (std::abs(got - want) > kFrameSeconds) {
        std::ostringstream text;
        text << std::setprecision(3) << "reversed sound of " << got << " s, of the clip's " << want;
        cell.faults.push_back(text.str());
    }
}

Cell judge(const FootageFile& file, const Source& source, const Tool& tool,
           const velora::hostile::CliOutcome& run, const std::string& output) {
    Cell cell;
    if (run.timedOut || run.signal != 0) {
        cell.summary = run.timedOut ? "HANG" : "CRASH";
        cell.faults.push_back(cell.summary);
        return cell;
    }
    std::string line = run.err;
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    // A trim whose range starts after the clip has ended has nothing to keep: it says so, in
    // one line.
    const bool nothingToTrim = tool.pictures == Expect::trimmed && file.seconds <= kTrimStart &&
                               (file.soundSeconds <= 0 || file.soundSeconds <= kTrimStart);
    if (run.exitStatus != 0) {
        cell.summary = "refused: " + line;
        if (!nothingToTrim || line.empty() || line.find('\n') != std::string::npos) {
            cell.faults.push_back(cell.summary);
        }
        return cell;
    }
    if (nothingToTrim) {
        cell.faults.push_back("a trim past the clip's end gave a result");
    }
    if (tool.pictures == Expect::none) {
        cell.summary = "ok";
        return cell;
    }
    try {
        const std::vector<Picture> result = readPictures(output);
        checkPictures(source, tool, result, cell);
        checkColour(source, tool, output, cell);
        checkShape(source, output, cell);
        if (file.checksLengths) {
            checkLengths(source, tool, output, cell);
        }
        if (file.hasSound) {
            const auto sound = velora::fixtures::readAudio(output);
            if (sound.samples.empty() || sound.samples[0].empty()) {
                cell.faults.push_back("no sound");
            } else if (tool.pictures == Expect::reversed) {
                checkReversedSound(source, output, cell);
            }
        }
        cell.summary = "ok " + std::to_string(result.size()) + " pictures";
    } catch (const std::exception& error) {
        cell.faults.push_back(std::string("the result does not read: ") + error.what());
    }
    if (!cell.faults.empty()) {
        cell.summary = "FAIL " + cell.faults.front();
    }
    return cell;
}

Source readSource(const std::string& path, bool decodeTimes, bool hasSound) {
    Source source;
    source.pictures = readPictures(path, decodeTimes);
    const std::string start =
        runCommand("ffprobe -v error -show_entries format=start_time -of csv=p=0 '" + path + "'");
    source.originSeconds = start.rfind("N/A", 0) == 0 ? 0.0 : std::max(0.0, std::stod(start));
    source.ffmpegCount = ffmpegPictureCount(path);
    source.colour = readColourTags(path);
    source.levels = readLevels(path);
    source.shape = readShape(path);
    source.lengths = readTrackLengths(path);
    source.soundSpan = hasSound ? soundSpanOf(path) : 0;
    return source;
}

}  // namespace

TEST(FootageTable, EveryToolKeepsEveryPictureOfClipsOtherProgramsMade) {
    av_log_set_level(AV_LOG_FATAL);  // the clips are odd on purpose: the libraries say so
    ScratchDir scratch;
    const std::string music = scratch.file("music.mp3");
    runCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=660:duration=5 '" + music +
               "'");
    const std::vector<FootageFile> files = footageFiles();
    std::vector<Source> sources;
    for (const FootageFile& file : files) {
        const int pictures = static_cast<int>(std::lround(file.seconds * file.frameRate));
        const std::string raw =
            scratch.file(std::to_string(file.width) + "x" + std::to_string(file.height) + "-" +
                         std::to_string(pictures) + ".yuv");
        if (!fs::exists(raw)) {
            writeRawPictures(raw, pictures, file.width, file.height);
        }
        const std::string path = scratch.file(file.name);
        std::ostringstream seconds;
        seconds << file.seconds;
        const double soundSeconds = file.soundSeconds > 0 ? file.soundSeconds : file.seconds;
        runCommand(
            fillIn(file.command,
                   {{"pictures", "'" + raw + "'"},
                    {"output", "'" + path + "'"},
                    {"size", std::to_string(file.width) + "x" + std::to_string(file.height)},
                    {"width", std::to_string(file.width)},
                    {"height", std::to_string(file.height)},
                    {"rate", std::to_string(file.frameRate)},
                    {"seconds", seconds.str()},
                    {"soundSeconds", std::to_string(soundSeconds)},
                    {"soundBuffers", std::to_string(static_cast<int>(soundSeconds * 100))}}));
        if (file.afterwards) {
            file.afterwards(path);
        }
        sources.push_back(readSource(path, file.decodeTimes, file.hasSound));
        const Source& source = sources.back();
        // The clips are what they claim: pictures in order, each readable, none twice.
        EXPECT_EQ(static_cast<int>(source.pictures.size()), source.ffmpegCount) << file.name;
        std::vector<int> indices = indicesOf(source.pictures);
        EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()) &&
                    std::adjacent_find(indices.begin(), indices.end()) == indices.end() &&
                    indices.front() >= 0)
            << file.name << ": " << describe(indices);
    }

    struct Job {
        size_t file;
        const Tool* tool;
        Cell cell;
        bool skipped = false;
    };
    std::vector<Job> jobs;
    for (size_t f = 0; f < files.size(); ++f) {
        for (const Tool& tool : tools()) {
            const bool skipped = (tool.onlyAtDoubleSpeed && !files[f].atDoubleSpeed) ||
                                 (tool.pictures == Expect::trimmed && !files[f].trims);
            jobs.push_back({f, &tool, {"-", {}}, skipped});
        }
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& job = jobs[i];
            if (job.skipped) {
                continue;
            }
            const FootageFile& file = files[job.file];
            const std::string folder =
                scratch.file(std::string("run-") + file.name + "-" + job.tool->name);
            fs::create_directories(folder + "/tmp");
            const std::string output = folder + "/result.mp4";
            velora::hostile::CliCall call{
                job.tool->arguments(scratch.file(file.name), output, music),
                {{"XDG_DATA_HOME", folder + "/data"}, {"TMPDIR", folder + "/tmp"}},
                folder};
            const auto run =
                velora::hostile::runBounded(VELORA_CLI, call, std::chrono::seconds(60));
            job.cell = judge(file, sources[job.file], *job.tool, run, output);
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    std::cout << "\nfile (pictures ffmpeg decodes)";
    for (const Tool& tool : tools()) {
        std::cout << " | " << tool.name;
    }
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (i % tools().size() == 0) {
            std::cout << "\n"
                      << files[jobs[i].file].name << " (" << sources[jobs[i].file].ffmpegCount
                      << ")";
        }
        std::string summary = jobs[i].cell.summary;
        for (size_t at; (at = summary.find(scratch.path() + "/")) != std::string::npos;) {
            summary.erase(at, scratch.path().size() + 1);
        }
        std::cout << " | " << summary.substr(0, 90);
    }
    std::cout << "\n";
    for (const Job& job : jobs) {
        for (const std::string& fault : job.cell.faults) {
            ADD_FAILURE() << files[job.file].name << " x " << job.tool->name << ": " << fault;
        }
    }
}

// Smooth slow motion builds its pictures from the first picture's time, as the plain render
// shows it: in a transport stream the pictures start after the sound (by the encoder's sound
// priming), and a smooth render that built them from zero put its sound that much late.
TEST(FootageTable, SmoothSlowMotionKeepsThePicturesWhereThePlainRenderShowsThem) {
    av_log_set_level(AV_LOG_FATAL);
    ScratchDir scratch;
    const std::string raw = scratch.file("pictures.yuv");
    writeRawPictures(raw, 60, 160, 120);
    for (const std::string name : {"h264-aac.ts", "h264-aac.mp4"}) {
        const std::string clip = scratch.file(name);
        runCommand(fillIn(kFfmpeg + kSine + "-c:v libx264 -preset veryfast -c:a aac {output}",
                          {{"pictures", "'" + raw + "'"},
                           {"output", "'" + clip + "'"},
                           {"size", "160x120"},
                           {"rate", "30"},
                           {"soundSeconds", "2"}}));
        std::vector<std::vector<Picture>> results;
        for (const bool smooth : {false, true}) {
            const std::string output = scratch.file(name + (smooth ? "-smooth.mp4" : "-plain.mp4"));
            std::vector<std::string> words{"speed", "0.5", clip, "-o", output};
            if (smooth) {
                words.push_back("--smooth");
            }
            const auto run = velora::hostile::runBounded(
                VELORA_CLI, {words, {{"XDG_DATA_HOME", scratch.file("data")}}, scratch.path()},
                std::chrono::seconds(60));
            ASSERT_EQ(run.exitStatus, 0) << name << ": " << run.err;
            results.push_back(readPictures(output));
            // Sound from the result's zero in both.
            const std::string soundStart = runCommand(
                "ffprobe -v error -select_streams a -show_entries stream=start_time -of "
                "csv=p=0 '" +
                output + "'");
            EXPECT_NEAR(std::stod(soundStart), 0.0, 1e-3) << name << (smooth ? " smooth" : "");
        }
        ASSERT_FALSE(results[0].empty());
        ASSERT_FALSE(results[1].empty());
        EXPECT_NEAR(results[1].front().seconds, results[0].front().seconds, 1e-3)
            << name << ": the smooth render's first picture against the plain render's";
        EXPECT_EQ(results[1].front().index, results[0].front().index) << name;
    }
}

// Faster renders of AVI clips, whose times count in whole pictures (1/25 s): every picture that
// ffmpeg decodes at its time divided by the speed, the last one too. The render's length in the
// clip's own coarse scale rounded a picture's worth and stretched every time by (N + 1) / N.
TEST(FootageTable, FasterRendersOfAviClipsKeepEveryPictureAtItsScaledTime) {
    av_log_set_level(AV_LOG_FATAL);
    ScratchDir scratch;
    for (const auto& [rate, seconds] :
         {std::pair{25, 2.0}, std::pair{30, 2.0}, std::pair{25, 1.8}}) {
        const int count = static_cast<int>(std::lround(rate * seconds));
        const std::string raw = scratch.file("pictures-" + std::to_string(count) + ".yuv");
        writeRawPictures(raw, count, 160, 120);
        const std::string clip =
            scratch.file("mpeg4-" + std::to_string(rate) + "-" + std::to_string(count) + ".avi");
        runCommand(fillIn(kFfmpeg + kSine + "-c:v mpeg4 -q:v 3 -c:a libmp3lame {output}",
                          {{"pictures", "'" + raw + "'"},
                           {"output", "'" + clip + "'"},
                           {"size", "160x120"},
                           {"rate", std::to_string(rate)},
                           {"soundSeconds", std::to_string(seconds)}}));
        const std::vector<Picture> source = readPictures(clip);
        ASSERT_FALSE(source.empty());
        for (const double factor : {1.5, 2.0}) {
            SCOPED_TRACE(clip + " at " + std::to_string(factor));
            const std::string output = scratch.file("fast.mp4");
            const auto run =
                velora::hostile::runBounded(VELORA_CLI,
                                            {{"speed", std::to_string(factor), clip, "-o", output},
                                             {{"XDG_DATA_HOME", scratch.file("data")}},
                                             scratch.path()},
                                            std::chrono::seconds(60));
            ASSERT_EQ(run.exitStatus, 0) << run.err;
            const std::vector<Picture> result = readPictures(output);
            ASSERT_EQ(indicesOf(result), indicesOf(source));
            // On the output's own grid of pictures, which the scaled times fall on exactly.
            constexpr double kWithin = 0.002;
            for (size_t k = 0; k < result.size(); ++k) {
                EXPECT_NEAR(result[k].seconds, source[k].seconds / factor, kWithin)
                    << "picture " << result[k].index;
            }
        }
    }
}
