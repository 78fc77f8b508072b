// velora-fuzz-seeds OUTPUT_DIR: writes the fuzz targets' starting inputs. Small clips of every
// container and codec the app meets (media/), rating service bodies (rating_json/), project files
// (project_file/) and command lines (command_line/, arguments separated by zero bytes). Made fresh
// at test time, never kept.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/ClipMaker.h"

extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

namespace fs = std::filesystem;
using namespace velora::fixtures;

namespace {

// One clip to make: its file name under media/ and what it should contain. The name is a bare
// pointer, so it has to outlive the seed, as the string literals in clipSeeds() do.
struct ClipSeed {
    const char* name;
    ClipSpec spec;
};

// Tiny pictures, short and few frames: the fuzzer mutates every byte, so small files go far.
ClipSpec tiny(Container container, VideoCodec video, AudioCodec audio) {
    ClipSpec spec;
    spec.width = 32;
    spec.height = 32;
    // 10 frames per second over 0.3 s comes to three frames, and 8000 Hz in one channel to 2400
    // sound samples.
    spec.frameRate = 10;
    spec.durationSeconds = 0.3;
    spec.keyframeInterval = 2;
    spec.sampleRate = 8000;
    spec.channels = 1;
    spec.container = container;
    spec.videoCodec = video;
    spec.audioCodec = audio;
    return spec;
}

// The first five seeds pair containers with codecs; the later ones start from tiny() and change a
// trait or two, so that each reaches a different kind of input. Names must differ, since each
// becomes a file in the same folder.
std::vector<ClipSeed> clipSeeds() {
    std::vector<ClipSeed> seeds;
    // Takes the spec by value, so a caller can go on changing its own and add it again, as
    // soundOnly does below.
    auto add = [&](const char* name, ClipSpec spec) { seeds.push_back({name, spec}); };
    add("h264-aac.mp4", tiny(Container::Mp4, VideoCodec::H264, AudioCodec::Aac));
    add("hevc-aac.mp4", tiny(Container::Mp4, VideoCodec::Hevc, AudioCodec::Aac));
    add("mpeg4-mp3.mkv", tiny(Container::Mkv, VideoCodec::Mpeg4, AudioCodec::Mp3));
    add("vp9-opus.webm", tiny(Container::WebM, VideoCodec::Vp9, AudioCodec::Opus));
    add("h264-pcm.mov", tiny(Container::Mov, VideoCodec::H264, AudioCodec::Pcm16));

    ClipSpec rotated = tiny(Container::Mov, VideoCodec::H264, AudioCodec::Aac);
    rotated.rotationDegrees = 90;
    // 48 by 32 instead of square, so that a quarter turn really swaps unequal sides.
    rotated.width = 48;
    add("rotated.mov", rotated);

    ClipSpec variable = tiny(Container::Mp4, VideoCodec::H264, AudioCodec::Aac);
    variable.variableFrameRate = true;
    // Turns the sound off although tiny() was given a sound codec; the codec chosen there then
    // does not matter.
    variable.withAudio = false;
    add("variable-rate.mp4", variable);

    ClipSpec late = tiny(Container::Mp4, VideoCodec::H264, AudioCodec::Aac);
    // 0.1 s is the length of one frame at this frame rate.
    late.audioStartSeconds = 0.1;
    late.startOffsetSeconds = 0.1;
    add("late-sound.mp4", late);

    ClipSpec twoPictures = tiny(Container::Mp4, VideoCodec::H264, AudioCodec::Aac);
    twoPictures.videoTrackCount = 2;
    twoPictures.withAudio = false;
    add("two-pictures.mp4", twoPictures);

    ClipSpec tenBit = tiny(Container::Mkv, VideoCodec::Hevc, AudioCodec::Opus);
    // Ten bits a sample take two bytes each, unlike the eight-bit layouts.
    tenBit.pixelFormat = AV_PIX_FMT_YUV420P10LE;
    tenBit.withAudio = false;
    add("hevc-10bit.mkv", tenBit);

    ClipSpec fullChroma = tiny(Container::Mp4, VideoCodec::H264, AudioCodec::Aac);
    // Colour planes are as large as the brightness plane here, 32 by 32, where 4:2:0 would have 16
    // by 16.
    fullChroma.pixelFormat = AV_PIX_FMT_YUV444P;
    fullChroma.withAudio = false;
    add("h264-444.mp4", fullChroma);

    ClipSpec soundOnly = tiny(Container::Mp4, VideoCodec::H264, AudioCodec::Aac);
    // Stays off for all three sound-only seeds, because the same spec is altered and added again.
    // Container and sound codec are changed together to keep each pair one the container can hold.
    soundOnly.withVideo = false;
    add("sound-only.m4a", soundOnly);
    soundOnly.container = Container::WebM;
    soundOnly.audioCodec = AudioCodec::Opus;
    add("sound-only.webm", soundOnly);
    soundOnly.container = Container::Mkv;
    soundOnly.audioCodec = AudioCodec::Mp3;
    add("sound-only.mkv", soundOnly);
    return seeds;
}

// In order: a plain match, several entries with an unknown field, an empty array, an object in
// place of the array, a fractional number, and escapes with a surrogate pair beside
// -9007199254740992, which is minus 2 to the 53rd, the edge of the range where a double holds each
// integer exactly.
const char* const kRatingBodies[] = {
    R"([{"appName":"Velora","accountName":"QZ","isCheck":1}])",
    R"([{"appName":"Velora","accountName":"QZ","isCheck":0},{"appName":"x","accountName":"y","isCheck":1,"extra":[1,2]}])",
    R"([])",
    R"({"appName":"Velora"})",
    R"([{"appName":"Velora","accountName":"QZ","isCheck":1.5}])",
    R"([{"appName":"\u00e9\ud83d\ude00","accountName":"QZ","isCheck":-9007199254740992}])",
};

// Project files over the folder's clip.mp4 (4 s) and song.mp3.
const char* const kProjects[] = {
    R"({"velora": 1, "source": "clip.mp4", "edits": []})",
    R"({"velora": 1, "source": "clip.mp4",
        "edits": [{"speed": 0.5}, {"speed": 0.25, "smooth": true}, {"filter": "Noir"},
                  {"trim": {"start": 1.5, "end": 4.0}}, {"reverse": true},
                  {"curve": {"preset": "flash-in"}}, {"music": {"track": "Golden Hour"}},
                  {"music": {"track": "song.mp3"}}]})",
    R"({"velora": 1, "source": "clip.mp4",
        "edits": [{"curve": {"points": [[0, 1], [1.5, 0.25], [4, 2]], "smooth": true}}]})",
    R"({"velora": 1, "source": "clip.mp4", "edits": [{"speed": 2.0}, {"trim": {"start": 1, "end": 3}}]})",
    R"({"velora": 2, "source": "gone.mp4", "edits": {}})",
};

// The program's own name is left out, because the command line fuzz target puts it in front
// itself. Each entry needs at least one word, as main() removes the last byte of the joined text.
const std::vector<std::vector<std::string>> kCommandLines = {
    {"probe", "clip.mp4"},
    {"speed", "0.5", "clip.mp4", "-o", "out.mp4", "--json"},
    {"speed", "--help"},
    {"reverse", "clip.mov", "--output=out.mov"},
    {"trim", "clip.mp4", "--start", "0.5", "--end", "1.25"},
    {"merge", "movie.mp4,start=1,volume=0.5", "a.m4a,duration=2.5", "b.mp3", "-o", "out.mp4"},
    {"music", "clip.mp4", "--track", "Sunny Day", "--json"},
    {"filters", "--json"},
    {"filter", "Noir", "clip.mp4", "-o", "out.mp4"},
};

// Binary mode and the string's own length keep zero bytes and line ends as they are. One test
// after writing is enough to notice a failed open too, since that leaves the stream in a failed
// state.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, a failure while writing with 1.
    if (argc != 2) {
        std::cerr << "usage: velora-fuzz-seeds OUTPUT_DIR\n";
        return 2;
    }
    const fs::path root = argv[1];
    av_log_set_level(AV_LOG_ERROR);  // the encoders' reports are not news here
    try {
        // The folders come first because an output stream does not create them; ones that already
        // exist are no error, so a second run writes over the same names.
        for (const char* folder : {"media", "rating_json", "command_line", "project_file"}) {
            fs::create_directories(root / folder);
        }
        for (const ClipSeed& seed : clipSeeds()) {
            makeClip((root / "media" / seed.name).string(), seed.spec);
        }
        int index = 0;
        for (const char* body : kRatingBodies) {
            write(root / "rating_json" / ("body-" + std::to_string(index++) + ".json"), body);
        }
        index = 0;
        for (const char* project : kProjects) {
            write(root / "project_file" / ("project-" + std::to_string(index++) + ".velora"),
                  project);
        }
        index = 0;
        for (const std::vector<std::string>& words : kCommandLines) {
            // Each word gets a zero byte after it and the last one is taken off again, so zeros
            // only separate: "speed" and "--help" become 5 + 1 + 6 = 12 bytes. The fuzz target
            // splits at the zeros and picks up the unterminated last word after its loop.
            std::string joined;
            for (const std::string& word : words) {
                joined += word;
                joined.push_back('\0');
            }
            joined.pop_back();
            write(root / "command_line" / ("args-" + std::to_string(index++)), joined);
        }
    } catch (const std::exception& e) {
        std::cerr << "velora-fuzz-seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
